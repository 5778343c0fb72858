#include "updater/boot_loader_frames.h"

#include "link/crc16.h"

#include <cmath>

namespace BootLoaderFrames {

namespace {

QByteArray WithCrc(QByteArray frame) {
    const quint16 crc = Crc16Modbus(std::span(reinterpret_cast<const quint8*>(frame.constData()),
                                              static_cast<size_t>(frame.size())));
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
    return frame;
}

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int value : values)
        bytes.append(static_cast<char>(value));
    return bytes;
}

}  // namespace

QByteArray ReadRequest(quint8 slave) {
    return WithCrc(Bytes({slave, 0x03, 0x03, 0xE8, 0x00, 0x78}));
}

QByteArray EraseRequest(quint8 slave) {
    return WithCrc(Bytes({slave, 0x10, 0x05, 0x60, 0x00, 0x01, 0x02, 0x00, 0x20}));
}

QByteArray BlockRequest(quint8 slave, int number, const QByteArray& image) {
    const auto length = static_cast<quint32>(image.size());
    QByteArray frame =
        Bytes({slave, 0x10, 0x05, 0x5F, 0x00, 0x6F, 0xDE, (number >> 8) & 0xFF, number & 0xFF,
               static_cast<int>(length >> 24), static_cast<int>((length >> 16) & 0xFF),
               static_cast<int>((length >> 8) & 0xFF), static_cast<int>(length & 0xFF)});
    const qsizetype from = qsizetype{number} * BlockImageBytes;
    QByteArray block = image.mid(from, BlockImageBytes);
    block.append(BlockImageBytes - block.size(), static_cast<char>(0xFF));
    return WithCrc(frame + block);
}

QByteArray ResetRequest(quint8 slave) {
    return WithCrc(Bytes({slave, 0x06, 0x03, 0xF2, 0x11, 0xAA}));
}

int BlockCount(qint64 imageLength) { return static_cast<int>(imageLength / BlockImageBytes) + 1; }

std::chrono::milliseconds WireTime(int requestBytes, int replyBytes, quint32 baudRate,
                                   TParity parity, TStopBits stopBits) {
    if (baudRate == 0) return std::chrono::milliseconds(0);
    const double bits = 1 + 8 + (parity == TParity::None ? 0 : 1) +
                        (stopBits == TStopBits::Two          ? 2
                         : stopBits == TStopBits::OneAndHalf ? 1.5
                                                             : 1);
    const double seconds = (requestBytes + replyBytes) * bits / baudRate;
    return std::chrono::milliseconds(static_cast<qint64>(std::ceil(seconds * 1000)));
}

BootResult ResultOfCode(quint16 code) {
    const QString hex = QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
    auto line = [&](const char* meaning) {
        return QStringLiteral("Operation result: 0x%1 (%2).").arg(hex, QLatin1String(meaning));
    };
    const QString failed = QStringLiteral("Firmware update failed.");
    const QString completed = QStringLiteral("Firmware update completed.");
    switch (code) {
        case 0x1100: return {false, failed, line("no action")};
        case 0x1101: return {false, failed, line("CRC error")};
        case 0x1102: return {true, completed, line("programs are the same")};
        case 0x1103: return {true, completed, line("OK - reprogrammed")};
        default: return {true, completed, line("undefined result code")};
    }
}

}  // namespace BootLoaderFrames
