// Modbus TCP framing: RTU frames out as MBAP frames, replies back as RTU frames, and
// only the reply to the request last sent.
#include "link/modbus_tcp_framing.h"
#include "link/modbus_rtu.h"
#include "tests/support/qt_printers.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

QByteArray WithCrc(QByteArray frame) {
    ModbusRtu::AppendCrc(frame);
    return frame;
}

// A reply to transaction `id` from unit 1: function 3, one word 0xFFFF.
QByteArray ReadReply(int id) { return Bytes({id >> 8, id & 0xFF, 0, 0, 0, 5, 1, 3, 2, 255, 255}); }

TEST(ModbusTcpFraming, ARequestGoesOutUnderANewTransactionWithoutItsCrc) {
    ModbusTcpFraming framing;
    const QByteArray read = ModbusRtu::ReadRequest(7, 0x03E8, 100);
    EXPECT_EQ(framing.Wrap(read), Bytes({0, 1, 0, 0, 0, 6, 7, 3, 0x03, 0xE8, 0, 100}));
    EXPECT_EQ(framing.Wrap(read).left(2), Bytes({0, 2}));
    EXPECT_TRUE(framing.Wrap(Bytes({7, 3, 0})).isEmpty());  // no function code left
}

TEST(ModbusTcpFraming, OnlyTheAwaitedReplyComesUpWholeWhateverThePieces) {
    ModbusTcpFraming framing;
    framing.Wrap(ModbusRtu::ReadRequest(1, 0, 1));  // transaction 1, given up
    framing.Wrap(ModbusRtu::ReadRequest(1, 0, 1));  // transaction 2
    const QByteArray wire = ReadReply(1) + ReadReply(2) + ReadReply(2);
    QByteArray up;
    for (char byte : wire)
        up += framing.Unwrap(QByteArray(1, byte));
    // The late reply and the repeated one are dropped; the awaited one has its CRC.
    EXPECT_EQ(up, WithCrc(Bytes({1, 3, 2, 255, 255})));
    EXPECT_EQ(framing.Dropped(), 2);
}

// Bytes that are no Modbus TCP leave no boundary to find: what is pending goes, and
// the next reply after them is read again.
TEST(ModbusTcpFraming, BytesThatAreNoModbusTcpAreDropped) {
    struct Case {
        const char* name;
        QByteArray wire;
    };
    const Case cases[] = {
        {"another protocol", Bytes({0, 1, 0, 9, 0, 5, 1, 3, 2, 0, 0})},
        {"a length too short", Bytes({0, 1, 0, 0, 0, 1, 1})},
        {"a length too long", Bytes({0, 1, 0, 0, 1, 0, 1})},
    };
    for (const Case& c : cases) {
        ModbusTcpFraming framing;
        framing.Wrap(ModbusRtu::ReadRequest(1, 0, 1));
        EXPECT_TRUE(framing.Unwrap(c.wire).isEmpty()) << c.name;
        EXPECT_EQ(framing.Dropped(), 1) << c.name;
        EXPECT_EQ(framing.Unwrap(ReadReply(1)), WithCrc(Bytes({1, 3, 2, 255, 255}))) << c.name;
    }
}

QStringList warnings;

void KeepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) warnings << text;
}

// 10 MB of garbage in chunks cost the log a line for the first and one for the rest when
// the connection ends, not a line per chunk.
TEST(ModbusTcpFraming, GarbageIsLoggedOnceNotPerChunk) {
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepWarnings);
    ModbusTcpFraming framing;
    framing.Wrap(ModbusRtu::ReadRequest(1, 0, 1));
    for (int i = 0; i < 160; ++i)
        framing.Unwrap(QByteArray(65536, 'x'));
    framing.Reset();
    qInstallMessageHandler(previous);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0], "Modbus TCP: dropped 65536 bytes of no frame");
    EXPECT_TRUE(
        warnings[1].startsWith("Modbus TCP: dropped 10420224 bytes of no frame in the last"))
        << warnings[1].toStdString();
}

TEST(ModbusTcpFraming, TheTransactionNumberWrapsAround) {
    ModbusTcpFraming framing;
    for (int i = 0; i < 0xFFFF; ++i)
        framing.Wrap(ModbusRtu::ReadRequest(1, 0, 1));
    EXPECT_EQ(framing.Wrap(ModbusRtu::ReadRequest(1, 0, 1)).left(2), Bytes({0, 0}));
    EXPECT_FALSE(framing.Unwrap(ReadReply(0)).isEmpty());
}

}  // namespace
