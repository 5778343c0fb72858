/*
 * Tests a SystemSerialPort opened on the slave side of a pseudo terminal, so the test can play the
 * device by writing to and reading from the line's master side. The port announces input through a
 * data-arrival handler that is passed the count of bytes waiting. It repeats that while bytes
 * wait, and it holds announcements back until a threshold set by WakeAfter is reached. Failures to
 * open surface as ESerialPortError. A lost line is reported as a text reason through a separate
 * handler.
 */
#include "link/system_serial_port.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/qt_printers.h"

#include <QElapsedTimer>
#include "tests/support/wait.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Fixture that opens the port on a fresh pseudo terminal; arrivals keeps, in order, every count
// handed to the arrival handler after opening.
struct OpenPort {
    PseudoTerminal line;
    SystemSerialPort port;
    std::vector<int> arrivals;

    OpenPort() {
        port.SetPortName(line.SlavePath());
        port.SetUserBaudRate(115200);
        port.SetDataArrivalHandler([this](int n) { arrivals.push_back(n); });
        port.Open();
    }
};

TEST(SystemSerialPort, MissingPortCannotBeOpened) {
    SystemSerialPort port;
    port.SetPortName("/dev/veltrosa-no-such-port");
    port.SetUserBaudRate(115200);
    try {
        port.Open();
        FAIL() << "opened a missing port";
    } catch (const ESerialPortError& e) {
        // Only a non-empty message is required here.
        EXPECT_STRNE(e.what(), "");
    }
    EXPECT_FALSE(port.IsOpen());
}

// A port another program holds (here a second port on the same line, whose lock is
// taken) says so, not that permission was refused.
TEST(SystemSerialPort, APortInUseSaysSo) {
    OpenPort holder;
    SystemSerialPort port;
    port.SetPortName(holder.line.SlavePath());
    try {
        port.Open();
        FAIL() << "opened a port in use";
    } catch (const ESerialPortError& e) {
        EXPECT_STREQ(e.what(), "The port is in use by another program.");
        // The in-use error comes with an empty hint.
        EXPECT_TRUE(e.Hint().isEmpty());
    }
    EXPECT_FALSE(port.IsOpen());
}

TEST(SystemSerialPort, WritesReachTheLineAndRepliesAreAnnounced) {
    OpenPort p;
    const quint8 request[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
    p.port.Write(request, sizeof request);
    QByteArray seen;
    // ReadFor(0ms) takes whatever has come so far, so the pieces are gathered until all six
    // request bytes have arrived.
    ASSERT_TRUE(WaitUntil([&] {
        seen += p.line.ReadFor(0ms);
        return seen.size() >= 6;
    }));
    EXPECT_EQ(seen, QByteArray::fromHex("010300000001"));

    p.line.Write(QByteArray::fromHex("01030200"));
    // The announced count is the number waiting, so 4 means the whole four-byte reply has come.
    ASSERT_TRUE(WaitUntil([&] { return !p.arrivals.empty() && p.arrivals.back() == 4; }));
    quint8 got[4] = {};
    EXPECT_EQ(p.port.Read(got, 4), 4);
    EXPECT_EQ(got[3], 0x00);
    EXPECT_EQ(p.port.BytesWaiting(), 0);
}

TEST(SystemSerialPort, WaitingBytesAreAnnouncedAgainUntilRead) {
    OpenPort p;
    p.line.Write(QByteArray::fromHex("0103"));
    ASSERT_TRUE(WaitUntil([&] { return !p.arrivals.empty(); }));
    // No new byte comes, yet the event repeats while the two bytes wait.
    const size_t before = p.arrivals.size();
    // With no new input, 450 ms must still bring at least two more announcements, the last still
    // reporting the same 2 bytes.
    QTest::qWait(450);
    EXPECT_GE(p.arrivals.size(), before + 2);
    EXPECT_EQ(p.arrivals.back(), 2);

    p.port.DiscardInput();
    EXPECT_EQ(p.port.BytesWaiting(), 0);
    const size_t afterDiscard = p.arrivals.size();
    QTest::qWait(250);
    EXPECT_EQ(p.arrivals.size(), afterDiscard);
}

// A reader that needs ten bytes hears of none short of them, unless it gathers
// what came; one byte restores the event for every byte.
TEST(SystemSerialPort, WakesOnceTheBytesAskedForHaveCome) {
    OpenPort p;
    p.port.WakeAfter(10);
    p.line.Write(QByteArray::fromHex("0103140000"));
    // Five bytes are short of the ten asked for, so no announcement comes; Gather then takes them
    // into the port, where BytesWaiting counts them without any announcement.
    QTest::qWait(300);
    EXPECT_TRUE(p.arrivals.empty());
    p.port.Gather();
    EXPECT_EQ(p.port.BytesWaiting(), 5);
    EXPECT_TRUE(p.arrivals.empty());

    p.port.WakeAfter(5);
    p.line.Write(QByteArray::fromHex("0000000000"));
    // The count reports the five gathered bytes plus the five new ones.
    ASSERT_TRUE(WaitUntil([&] { return !p.arrivals.empty() && p.arrivals.back() == 10; }));
    p.port.DiscardInput();

    p.port.WakeAfter(1);
    p.line.Write(QByteArray::fromHex("01"));
    // After the discard, threshold 1 lets a single byte be announced by itself.
    ASSERT_TRUE(WaitUntil([&] { return p.arrivals.back() == 1; }));
}

TEST(SystemSerialPort, ALineWhoseOtherSideClosedIsLostAsGone) {
    OpenPort p;
    QStringList reasons;
    p.port.SetLineLostHandler([&](const QString& reason) { reasons << reason; });
    // Closing the master ends the line from the far side, which must reach the line-lost handler
    // as this reason.
    p.line.CloseMaster();
    ASSERT_TRUE(WaitUntil([&] { return !reasons.isEmpty(); }));
    EXPECT_EQ(reasons.first(), "The serial device went away.");
}

TEST(SystemSerialPort, ClosesAndReopensWithTheSameSettings) {
    OpenPort p;
    p.port.Close();
    EXPECT_FALSE(p.port.IsOpen());
    // No name or baud rate is set again before this Open.
    p.port.Open();  // reopens with the same settings
    EXPECT_TRUE(p.port.IsOpen());
}

}  // namespace
