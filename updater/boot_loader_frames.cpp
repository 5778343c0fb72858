/*
 * Builds the four requests the updater sends to the boot loader, cuts the image into blocks,
 * estimates line time and turns the boot loader's result code into text. Each request comes from a
 * ModbusRtu::Request factory with addresses from the gateway's register map. The functions keep no
 * state, so they may be called in any order.
 */
#include "updater/boot_loader_frames.h"

#include "gateway/register_map.h"
#include "link/modbus_rtu.h"

#include <cmath>
#include <vector>

namespace BootLoaderFrames {

using namespace GatewayMap;

ModbusRtu::Request ReadRequest() {
    return ModbusRtu::Request::Read(Updater::ReadStart, Updater::ReadLength);
}

ModbusRtu::Request EraseRequest() {
    return ModbusRtu::Request::WriteMany(Updater::EraseRegister, {Updater::EraseValue});
}

// The block's number, the image's length as two words, high word first, then the
// image's bytes two to a word, the earlier byte high.
ModbusRtu::Request BlockRequest(int number, const QByteArray& image) {
    const auto length = static_cast<quint32>(image.size());
    std::vector<quint16> words{static_cast<quint16>(number), static_cast<quint16>(length >> 16),
                               static_cast<quint16>(length & 0xFFFF)};
    // The offset is computed in qsizetype, so the product of block number and block size is not
    // formed in int.
    const qsizetype from = qsizetype{number} * BlockImageBytes;
    QByteArray block = image.mid(from, BlockImageBytes);
    // A short last block is padded with 0xFF: with a 300-byte image, block 1 takes bytes 216 to
    // 299 and gets 132 bytes of 0xFF.
    block.append(BlockImageBytes - block.size(), static_cast<char>(0xFF));
    // The block always holds BlockImageBytes bytes, an even 216, so block[at + 1] is always in
    // range.
    for (qsizetype at = 0; at < block.size(); at += 2)
        words.push_back(static_cast<quint16>(quint8(block[at]) << 8 | quint8(block[at + 1])));
    return ModbusRtu::Request::WriteMany(Updater::BlockRegister, std::move(words));
}

ModbusRtu::Request ResetRequest() {
    return ModbusRtu::Request::WriteOne(Service::Command, CommandRestart);
}

// A 300-byte image needs 2 blocks; a 432-byte image needs 3, and the third is all 0xFF.
int BlockCount(qint64 imageLength) { return static_cast<int>(imageLength / BlockImageBytes) + 1; }

std::chrono::milliseconds WireTime(int requestBytes, int replyBytes, quint32 baudRate,
                                   TParity parity, TStopBits stopBits) {
    // A zero rate returns 0 ms, so the division below never divides by zero.
    if (baudRate == 0) return std::chrono::milliseconds(0);
    const double bits = 1 + 8 + (parity == TParity::None ? 0 : 1) +
                        (stopBits == TStopBits::Two          ? 2
                         : stopBits == TStopBits::OneAndHalf ? 1.5
                                                             : 1);
    // With even parity and one stop bit a character is 11 bits, so 28 bytes at 115200 baud take
    // about 2.67 ms, rounded up to 3 ms.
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
        case Updater::BootStartedUnprogrammed: return {false, failed, line("no action")};
        case Updater::BootCrcError: return {false, failed, line("CRC error")};
        case Updater::BootSameProgram: return {true, completed, line("programs are the same")};
        case Updater::BootReprogrammed: return {true, completed, line("OK - reprogrammed")};
        // Any code not listed still counts as completed, marked "undefined result code".
        default: return {true, completed, line("undefined result code")};
    }
}

}  // namespace BootLoaderFrames
