/*
 * Checks the Modbus master's traffic tap, the frame text it feeds and the ring that keeps frames.
 * Each fixture test runs requests through the in-memory port and moves a test clock between steps.
 * It records every frame the handler gets as its direction, reply time, decoded text, bytes and
 * error flag. A reply line is settled by the bytes that come back, or by the next request, which
 * closes any reply still awaited. The ring tests add frames directly and check frame and error
 * numbering, how room is made for long frames, and how the pieces of a burst join one frame.
 */
#include "link/bus_frame_text.h"
#include "link/bus_traffic_ring.h"
#include "link/modbus_komunikator.h"
#include "tests/support/fake_gateway.h"
#include "tests/support/fake_serial_port.h"
#include "tests/support/qt_printers.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

// A frame as the traffic handler saw it, its bytes copied.
struct Seen {
    QString direction;
    QString replyTime;
    QString decoded;
    // The frame's Bytes is a std::span, a view that owns nothing, so the bytes are copied here to
    // be compared after the handler has returned.
    QByteArray bytes;
    bool error;
};

// The Modbus master over the in-memory port with the traffic handler on and a
// clock that the test moves.
class TrafficTest : public ::testing::Test {
protected:
    TrafficTest() {
        // The raw pointer is taken before ownership moves into the master, so the test can still
        // deliver bytes and read what was written.
        auto owned = std::make_unique<FakeSerialPort>();
        port = owned.get();
        modbus = std::make_unique<TModbusKomunikator>(std::move(owned));
        // The clock reads the fixture's now at each call, so moving now between steps sets the
        // reply times the tests expect.
        modbus->SetTrafficClock([this] { return now; });
        modbus->SetTrafficHandler([this](const TBusFrame& frame) {
            seen.push_back({BusFrameText::Direction(frame), BusFrameText::ReplyTime(frame),
                            BusFrameText::Decoded(frame),
                            QByteArray(reinterpret_cast<const char*>(frame.Bytes.data()),
                                       static_cast<qsizetype>(frame.Bytes.size())),
                            BusFrameText::IsError(frame)});
        });
        modbus->Open();
    }

    FakeSerialPort* port;
    std::unique_ptr<TModbusKomunikator> modbus;
    // Expected reply times are differences from this value, so no expected text depends on where
    // it starts.
    qint64 now = 1'000'000;
    std::vector<Seen> seen;
};

// Two registers from 1000: the gateway's answer carries 4 data bytes.
const QByteArray GoodReply = WithModbusCrc(Hex("010304000a0014"));

// One reply case: the gateway's action runs 23 ms after the request, and the case gives the
// expected reply line, bytes and error count.
struct LineCase {
    const char* name;
    std::function<void(FakeSerialPort&)> gateway;  // what comes back, if anything
    const char* decoded;                           // the reply line's text
    QByteArray bytes;
    quint32 errors;  // the link's own error count: the tap changes no judgement
};

class TrafficLineTest : public TrafficTest, public ::testing::WithParamInterface<LineCase> {};

// Each case is a request, the gateway's answer after 23 ms, and a second request 977 ms later.
// That request settles any reply still awaited at 1000 ms, so a silent gateway gives a 1000 ms
// timeout while every case with bytes is timed at 23 ms.
TEST_P(TrafficLineTest, TheReplyLineTellsWhatCameBack) {
    const LineCase& c = GetParam();
    modbus->ReadRegisters(1000, 2);
    now += 23;
    c.gateway(*port);
    now += 977;
    modbus->ReadRegisters(1000, 2);  // settles anything still awaited

    // The first frames must be the request, then the reply line, and the last must be the closing
    // request, so any frames in between do not break the test.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0].direction, "TX");
    EXPECT_EQ(seen[0].decoded, "Read holding registers, start 1000, count 2");
    EXPECT_EQ(seen[0].bytes, port->written[0]);
    EXPECT_FALSE(seen[0].error);
    const Seen& reply = seen[1];
    EXPECT_EQ(reply.direction, "RX");
    EXPECT_EQ(reply.decoded, c.decoded);
    EXPECT_EQ(reply.bytes, c.bytes);
    // timed by the bytes' arrival, not by when a short reply was given up
    EXPECT_EQ(reply.replyTime, c.bytes.isEmpty() ? "1000 ms" : "23 ms");
    // Only the good reply is not an error; every other case marks its reply line as an error.
    EXPECT_EQ(reply.error, QString(c.decoded) != "Read holding registers, 2 registers");
    EXPECT_EQ(seen.back().direction, "TX");
    // Each bad case adds one to the link's error count, and the good one adds none.
    EXPECT_EQ(modbus->Counts().Err, c.errors);
}

// Flips one bit of byte 4, the first register's low byte, and leaves the CRC as it was, so the CRC
// no longer matches.
const QByteArray Corrupted = [] {
    QByteArray bytes = GoodReply;
    bytes[4] = static_cast<char>(bytes[4] ^ 0x40);
    return bytes;
}();

INSTANTIATE_TEST_SUITE_P(
    Replies, TrafficLineTest,
    ::testing::Values(LineCase{"Good", [](FakeSerialPort& p) { p.Deliver(GoodReply); },
                               "Read holding registers, 2 registers", GoodReply, 0},
                      LineCase{"Corrupted", [](FakeSerialPort& p) { p.Deliver(Corrupted); },
                               "CRC error", Corrupted, 1},
                      LineCase{"Silent", [](FakeSerialPort&) {}, "Timeout", {}, 1},
                      LineCase{"Cut", [](FakeSerialPort& p) { p.Deliver(GoodReply.left(4)); },
                               "Bytes missing (4 of 9)", GoodReply.left(4), 1},
                      LineCase{"Busy",
                               [](FakeSerialPort& p) { p.Deliver(WithModbusCrc(Hex("018306"))); },
                               "Exception 6 to Read holding registers: Slave device busy",
                               WithModbusCrc(Hex("018306")), 1},
                      LineCase{"Overlong",
                               [](FakeSerialPort& p) { p.Deliver(GoodReply + Hex("00")); },
                               "Unexpected bytes (10, 9 expected)", GoodReply + Hex("00"), 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The first request is answered after 23 ms. The second, sent 500 ms later, is never answered and
// is settled by the third, 1000 ms after it. Its timeout therefore counts from its own request,
// not from the first, which would give 1523 ms.
TEST_F(TrafficTest, ReplyTimesRunFromTheRequest) {
    modbus->ReadRegisters(1000, 2);
    now += 23;
    port->Deliver(GoodReply);
    now += 500;
    modbus->ReadRegisters(1000, 2);
    now += 1000;
    modbus->ReadRegisters(1000, 2);

    ASSERT_EQ(seen.size(), 5u);
    // A request has no reply time, so its column is empty.
    EXPECT_EQ(seen[0].replyTime, "");
    EXPECT_EQ(seen[1].replyTime, "23 ms");
    EXPECT_EQ(seen[3].decoded, "Timeout");
    EXPECT_EQ(seen[3].replyTime, "1000 ms");
}

// Bytes arriving with no request pending make a single unexpected frame with no reply time, marked
// as an error.
TEST_F(TrafficTest, BytesWithNothingAwaitedAreShownAsUnexpected) {
    port->Deliver(Hex("ff00"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].decoded, "Unexpected bytes (2)");
    EXPECT_EQ(seen[0].replyTime, "");
    EXPECT_TRUE(seen[0].error);
}

TEST_F(TrafficTest, WritesAreDecodedWithTheirRegisterAndValueOrCount) {
    modbus->WriteRegister(1001, 0x0102);
    // Delivering the written request back answers a single-register write with its echo.
    port->Deliver(port->written.back());  // a write is answered by its echo
    const quint16 words[] = {1, 2, 3};
    modbus->WriteRegisters(5000, words);
    // The reply to the multiple write holds 0x1388, which is 5000, and a count of 3; fromHex skips
    // the space.
    port->Deliver(WithModbusCrc(Hex("0110138800 03")));

    ASSERT_EQ(seen.size(), 4u);
    // 0x0102 is 258, shown both ways, and the echo decodes the same as the request.
    EXPECT_EQ(seen[0].decoded, "Write single register, address 1001, value 258 (0x0102)");
    EXPECT_EQ(seen[1].decoded, "Write single register, address 1001, value 258 (0x0102)");
    EXPECT_EQ(seen[2].decoded, "Write multiple registers, start 5000, count 3");
    EXPECT_EQ(seen[3].decoded, "Write multiple registers, start 5000, count 3");
    EXPECT_FALSE(seen[3].error);
}

TEST(BusFrameText, LineHoldsTheColumnsInOrder) {
    const QByteArray reply = GoodReply;
    // The frame is built by hand, and its span points into reply, which must stay alive while the
    // frame is read.
    TBusFrame frame;
    frame.kind = TBusFrame::Kind::Reply;
    // Only the time of day, with milliseconds, is written at the line's start, here 10:20:30.045.
    frame.TimeMs = QDateTime(QDate(2026, 12, 13), QTime(10, 20, 30, 45)).toMSecsSinceEpoch();
    frame.ReplyMs = 23;
    // With 9 bytes expected and 9 given, the reply is complete, so it decodes as the good read.
    frame.Expected = 9;
    frame.Bytes = std::span(reinterpret_cast<const quint8*>(reply.constData()), 9);
    // The columns are the time, the direction, the reply time right-aligned, the decoded text and
    // the hex bytes, parted by spaces.
    EXPECT_EQ(BusFrameText::Line(frame),
              "10:20:30.045 RX    23 ms  Read holding registers, 2 registers  " +
                  BusFrameText::Hex(frame.Bytes));
    // Bytes are upper-case hex pairs with one space between them.
    EXPECT_EQ(BusFrameText::Hex(frame.Bytes).left(14), "01 03 04 00 0A");
}

// The span views the caller's array. The long-frame test refills its array after each Add and
// still reads each frame's own bytes back, so Add copies them.
TBusFrame Frame(TBusFrame::Kind kind, const QByteArray& bytes, qint64 time) {
    TBusFrame frame;
    frame.kind = kind;
    frame.TimeMs = time;
    frame.Bytes = std::span(reinterpret_cast<const quint8*>(bytes.constData()),
                            static_cast<size_t>(bytes.size()));
    return frame;
}

TEST(BusTrafficRing, KeepsTheNewestFramesAndTheirErrors) {
    // Capacity of 4 frames, numbered from 0 in the order added; First and End bound the kept
    // numbers, with End excluded.
    BusTrafficRing ring(4);
    const QByteArray request = Hex("0103000000024409");
    for (int i = 0; i < 7; ++i) {
        // every third frame is a timeout
        const auto kind = i % 3 == 0 ? TBusFrame::Kind::Unanswered : TBusFrame::Kind::Request;
        ring.Add(Frame(kind, i % 3 == 0 ? QByteArray() : request, i));
    }
    // Of frames 0 to 6, the newest 4, numbers 3 to 6, remain.
    EXPECT_EQ(ring.First(), 3);
    EXPECT_EQ(ring.End(), 7);
    EXPECT_EQ(ring.At(5).TimeMs, 5);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(ring.At(5).Bytes.data()), 8), request);
    // errors at frames 0, 3 and 6; frame 0 has gone
    EXPECT_EQ(ring.ErrorFirst(), 1);
    EXPECT_EQ(ring.ErrorEnd(), 3);
    // ErrorFrame maps an error number back to its frame number.
    EXPECT_EQ(ring.ErrorFrame(1), 3);
    EXPECT_EQ(ring.ErrorFrame(2), 6);

    // Clear empties both lists but keeps the numbering, so the next frame added is number 7.
    ring.Clear();
    EXPECT_EQ(ring.First(), ring.End());
    EXPECT_EQ(ring.ErrorFirst(), ring.ErrorEnd());
    ring.Add(Frame(TBusFrame::Kind::Request, request, 9));
    EXPECT_EQ(ring.At(7).TimeMs, 9);
}

TEST(BusTrafficRing, LongFramesMakeRoomByDroppingTheOldestAndStayWhole) {
    BusTrafficRing ring(4);  // room for 4 x 256 bytes
    QByteArray big(300, '\0');
    // Each frame is filled with its own number, so a frame read back whole shows that number at
    // both ends.
    for (int i = 0; i < 12; ++i) {
        big.fill(static_cast<char>(i));
        ring.Add(Frame(TBusFrame::Kind::Unexpected, big, i));
        const TBusFrame newest = ring.At(ring.End() - 1);
        ASSERT_EQ(newest.Bytes.size(), 300u);
        EXPECT_EQ(newest.Bytes.front(), i);
        EXPECT_EQ(newest.Bytes.back(), i);
    }
    // three 300-byte frames fit in 1024 bytes when none wraps round the end
    EXPECT_LE(ring.End() - ring.First(), 3);
    // Frames are numbered from 0 and frame n was filled with n, so every kept frame must still
    // hold its own bytes.
    for (qint64 n = ring.First(); n < ring.End(); ++n) {
        const TBusFrame frame = ring.At(n);
        EXPECT_EQ(frame.Bytes.front(), n);
        EXPECT_EQ(frame.Bytes.back(), n);
    }
}

// A burst's pieces join its frame while they fit without wrapping round the byte
// ring; then the next piece starts a frame of its own, and every frame stays whole.
TEST(BusTrafficRing, ABurstJoinsItsFrameWhileItFits) {
    BusTrafficRing ring(4);  // room for 4 x 256 bytes
    // An 8-byte request comes first, so the garbage that follows begins a burst of its own.
    ring.Add(Frame(TBusFrame::Kind::Request, Hex("0103000000024409"), 0));
    const QByteArray garbage(300, '\x5a');
    TBusFrame piece = Frame(TBusFrame::Kind::Unexpected, garbage, 1);
    for (int i = 0; i < 3; ++i) {
        // Add returns true when the piece starts a frame and false when it joins the last one.
        piece.ContinuesBurst = i > 0;
        EXPECT_EQ(ring.Add(piece), i == 0) << i;
    }
    ASSERT_EQ(ring.End(), 2);
    // The three pieces made 900 bytes in one frame, which keeps the time of its first piece.
    EXPECT_EQ(ring.At(1).Bytes.size(), 900u);
    EXPECT_EQ(ring.At(1).TimeMs, 1);
    EXPECT_TRUE(ring.Add(piece));  // 1200 bytes would wrap
    EXPECT_EQ(ring.End(), 3);
    EXPECT_EQ(ring.First(), 2);  // the room went to the newest frame
    EXPECT_EQ(ring.At(2).Bytes.size(), 300u);

    piece.ContinuesBurst = true;  // a frame that is not unexpected bytes takes none
    ring.Add(Frame(TBusFrame::Kind::Request, Hex("0103000000024409"), 2));
    EXPECT_TRUE(ring.Add(piece));
}

}  // namespace
