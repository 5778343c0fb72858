/*
 * Tests the serial communicator TKomunikator over an in-memory FakeSerialPort. The covered
 * behaviour is how settings reach the port, how opening and closing set the counters and status
 * text, and how a sent request is judged. A request may be answered in pieces, overlong, with
 * bytes missing, or not at all. Each test gets a fresh communicator owning a fresh port, and the
 * tests script failures, deliveries and announcements on that port. Results are read back through
 * Counts() and ExpectedLength().
 */
#include "link/komunikator.h"
#include "tests/support/fake_serial_port.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// Copies the bytes into the start of Data and sets Length to their count: the six bytes of
// 010300000001 give Length 6.
TCommFrame FrameOf(const QByteArray& bytes) {
    TCommFrame frame;
    std::copy(bytes.begin(), bytes.end(), frame.Data.begin());
    frame.Length = static_cast<quint16>(bytes.size());
    return frame;
}

// The serial communicator over the in-memory port, opened.
class KomunikatorTest : public ::testing::Test {
protected:
    // The raw port pointer is taken before ownership moves into the communicator, so tests can
    // still drive the port; it stays valid while link lives.
    KomunikatorTest() {
        auto owned = std::make_unique<FakeSerialPort>();
        port = owned.get();
        link = std::make_unique<TKomunikator>(std::move(owned));
    }

    void OpenLink() { link->Open(); }
    // Always sends the same six-byte request; expected is the reply length the link will then
    // await.
    void Send(int expected) {
        link->SendFrame(FrameOf(QByteArray::fromHex("010300000001")), expected);
    }
    const TPocitadloCounts& Counts() const { return link->Counts(); }

    FakeSerialPort* port;
    std::unique_ptr<TKomunikator> link;
};

// Although br9600 is chosen, a set UserBaudRate makes the port and the stored settings use brUser
// at 19200, and data bits come out as eight without being set.
TEST_F(KomunikatorTest, SettingsReachThePortWithTheUserDefinedSpeed) {
    TCommSettings settings;
    settings.PortName = "/dev/ttyUSB3";
    settings.BaudRate = TBaudRateCode::br9600;
    settings.Parity = TParity::Even;
    settings.Stopbits = TStopBits::Two;
    settings.UserBaudRate = 19200;
    link->SetSettings(settings);

    EXPECT_EQ(port->portName, "/dev/ttyUSB3");
    EXPECT_EQ(port->baudRateCode, TBaudRateCode::brUser);
    EXPECT_EQ(port->userBaudRate, 19200u);
    EXPECT_EQ(port->parity, TParity::Even);
    EXPECT_EQ(port->dataBits, TDataBits::Eight);
    EXPECT_EQ(port->stopBits, TStopBits::Two);
    EXPECT_EQ(link->GetSettings().BaudRate, TBaudRateCode::brUser);
    EXPECT_EQ(link->GetSettings().UserBaudRate, 19200u);
}

// Only an open from the closed state resets: Tx stays 2 across the second open, but after Close
// the next open zeroes Tx and Err and clears the awaited length.
TEST_F(KomunikatorTest, OpenResetsTheCountersOnceAndReportsConnected) {
    OpenLink();
    Send(7);
    Send(7);
    OpenLink();  // already open: nothing is reset
    EXPECT_EQ(Counts().Tx, 2u);
    EXPECT_TRUE(link->Active());

    link->Close();
    EXPECT_EQ(Counts().StatusText, "Disconnected");
    OpenLink();
    EXPECT_EQ(Counts().Tx, 0u);
    EXPECT_EQ(Counts().Err, 0u);
    EXPECT_EQ(Counts().StatusText, "Connected");
    EXPECT_EQ(link->ExpectedLength(), 0);
}

// The port's failure reason is passed on unchanged as the exception text, and the link records a
// communication error instead of staying plainly disconnected.
TEST_F(KomunikatorTest, FailedOpenPassesTheReasonOnAndReportsTheError) {
    port->openFailure = "No such file or directory";
    try {
        OpenLink();
        FAIL() << "open should have failed";
    } catch (const ESerialPortError& e) {
        EXPECT_STREQ(e.what(), "No such file or directory");
    }
    EXPECT_FALSE(link->Active());
    EXPECT_EQ(Counts().Status, StatusCommunicationError);
    EXPECT_EQ(Counts().StatusText, "Disconnected - communication error");
}

// Closing a link that never opened does not overwrite the error status with plain "Disconnected".
TEST_F(KomunikatorTest, CloseOnAClosedLinkKeepsTheStatus) {
    port->openFailure = "Permission denied";
    EXPECT_THROW(OpenLink(), ESerialPortError);
    link->Close();
    EXPECT_EQ(Counts().StatusText, "Disconnected - communication error");
}

// The refusal comes before anything is counted, awaited or written.
TEST_F(KomunikatorTest, SendingOnAClosedLinkIsRefused) {
    try {
        Send(7);
        FAIL() << "send should have been refused";
    } catch (const ECommError& e) {
        EXPECT_STREQ(e.what(), "Communication port is inactive.");
    }
    EXPECT_EQ(Counts().Tx, 0u);
    EXPECT_EQ(link->ExpectedLength(), 0);
    EXPECT_TRUE(port->written.isEmpty());
}

// Stale input is discarded exactly once before the write, and the awaited length becomes the
// caller's 7.
TEST_F(KomunikatorTest, SendDiscardsStaleInputThenWritesAndCounts) {
    OpenLink();
    port->input = "stale";
    Send(7);
    EXPECT_TRUE(port->input.isEmpty());
    EXPECT_EQ(port->discards, 1);
    ASSERT_EQ(port->written.size(), 1);
    EXPECT_EQ(port->written[0], QByteArray::fromHex("010300000001"));
    EXPECT_EQ(Counts().Tx, 1u);
    EXPECT_EQ(link->ExpectedLength(), 7);
}

// The first request is never answered, so the second Send settles it: Tx 2, Err 1, status Timeout.
TEST_F(KomunikatorTest, TimeoutIsCountedAtTheNextSend) {
    OpenLink();
    Send(7);
    EXPECT_EQ(Counts().Err, 0u);
    Send(7);
    EXPECT_EQ(Counts().Tx, 2u);
    EXPECT_EQ(Counts().Err, 1u);
    EXPECT_EQ(Counts().StatusText, "Timeout");
}

// After 3 of the 7 bytes nothing is read or counted; the next 4 complete the reply, which is
// counted once and clears the awaited length.
TEST_F(KomunikatorTest, ReplyInTwoPiecesIsJudgedOnce) {
    OpenLink();
    Send(7);
    port->Deliver(QByteArray::fromHex("010302"));
    EXPECT_EQ(Counts().Rx, 0u);
    EXPECT_EQ(port->input.size(), 3);
    port->Deliver(QByteArray::fromHex("0005ABCD"));
    EXPECT_EQ(Counts().Rx, 1u);
    EXPECT_EQ(Counts().Err, 0u);
    EXPECT_EQ(link->ExpectedLength(), 0);
    port->Announce(0);  // a later empty event changes nothing
    EXPECT_EQ(Counts().Rx, 1u);
}

// Nine bytes exceed the seven awaited, so they are thrown away but the request stays awaited, and
// the next Send counts it as a timeout.
TEST_F(KomunikatorTest, OverlongReplyIsDroppedAndCountedAsTimeoutLater) {
    OpenLink();
    Send(7);
    port->Deliver(QByteArray(9, '\x11'));
    EXPECT_EQ(Counts().Rx, 0u);
    EXPECT_EQ(Counts().Err, 0u);
    EXPECT_TRUE(port->input.isEmpty());
    EXPECT_EQ(link->ExpectedLength(), 7);
    Send(7);
    EXPECT_EQ(Counts().Err, 1u);
    EXPECT_EQ(Counts().StatusText, "Timeout");
}

TEST_F(KomunikatorTest, BytesWhileNothingIsAwaitedAreDropped) {
    OpenLink();
    port->Deliver("\x01\x02\x03");
    EXPECT_TRUE(port->input.isEmpty());
    EXPECT_EQ(Counts().Rx + Counts().Err, 0u);
}

// The final Err of 2 comes from each Send settling the request before it: Send(205) settles 1005,
// and Send(7) settles 205.
TEST_F(KomunikatorTest, NothingIsReadPastTheBuffer) {
    OpenLink();
    // A reply longer than the buffer, even of exactly the awaited length, is dropped unread.
    Send(1005);
    port->Deliver(QByteArray(1005, '\x22'));
    EXPECT_TRUE(port->input.isEmpty());
    EXPECT_EQ(Counts().Rx + Counts().Err, 0u);
    // A flood while a short reply is awaited goes the same way.
    Send(205);
    port->Deliver(QByteArray(4000, '\x33'));
    EXPECT_TRUE(port->input.isEmpty());
    Send(7);
    EXPECT_EQ(Counts().Err, 2u);  // both unanswered requests
}

// An announcement of bytes that cannot be read ends the request as an error at once instead of
// waiting for a timeout.
TEST_F(KomunikatorTest, VanishedBytesAreReportedAsMissing) {
    OpenLink();
    Send(7);
    port->Announce(7);  // the event announced 7 bytes, but none are there to read
    EXPECT_EQ(Counts().StatusText, "Bytes missing");
    EXPECT_EQ(Counts().Err, 1u);
    EXPECT_EQ(link->ExpectedLength(), 0);
}

// A failed write is not counted as Tx, but the request still counts as awaited, so the next Send
// counts it as a timeout: Err 1, Tx 1.
TEST_F(KomunikatorTest, RefusedWriteIsPassedOnAndTheRequestTimesOutLater) {
    OpenLink();
    port->writeFailure = "Resource temporarily unavailable";
    EXPECT_THROW(Send(7), ESerialPortError);
    EXPECT_EQ(Counts().Tx, 0u);
    EXPECT_EQ(link->ExpectedLength(), 7);
    port->writeFailure.reset();
    Send(7);
    EXPECT_EQ(Counts().Err, 1u);
    EXPECT_EQ(Counts().Tx, 1u);
}

// Settling counts the pending request as a timeout and clears the awaited length, so a second call
// finds nothing to count.
TEST_F(KomunikatorTest, AnUnansweredRequestCanBeSettledWithoutSending) {
    OpenLink();
    Send(7);
    link->SettleUnansweredRequest();
    link->SettleUnansweredRequest();  // only once
    EXPECT_EQ(Counts().Err, 1u);
    EXPECT_EQ(Counts().StatusText, "Timeout");
    EXPECT_EQ(link->ExpectedLength(), 0);
}

}  // namespace
