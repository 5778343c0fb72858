/*
 * Checks the choice lists offered for each port kind and how the communicator turns a list
 * position into a bit rate, parity or stop-bits value and back. PortPositions drives a real
 * communicator over a fake serial port.
 */
#include "app/port_choices.h"
#include "gateway/gwy_komunikator.h"
#include "tests/support/fake_serial_port.h"

#include <gtest/gtest.h>

#include <optional>

using namespace PortChoices;

namespace {

// The PC port's settings as the communicator takes them by list position and shows
// them as one. A position the lists lack leaves the setting before it, a value no
// list offers, and so reads as none.
class PortPositions {
public:
    // Positions need an exact match: a rate near a listed one still gives -1.
    int PositionOfBitRate(quint32 bitsPerSecond) {
        link.SetBitRate(bitsPerSecond);
        return link.BaudIndex();
    }
    std::optional<quint32> BitRateAt(int position) {
        // Set first so that a position outside the list shows up as this unchanged rate.
        link.SetBitRate(NoListedBitRate);
        link.SetBaudIndex(position);
        return Unless(link.GetBaudRate(), NoListedBitRate);
    }
    int PositionOfParity(TParity parity) {
        link.SetParity(parity);
        return link.ParityIndex();
    }
    std::optional<TParity> ParityAt(int position) {
        // Mark serves the same purpose for parity, as it sits in no list.
        link.SetParity(TParity::Mark);
        link.SetParityIndex(position);
        return Unless(link.GetSettings().Parity, TParity::Mark);
    }
    int PositionOfStopBits(TStopBits stopBits) {
        link.SetStopBits(stopBits);
        return link.StopbitsIndex();
    }
    std::optional<TStopBits> StopBitsAt(int position) {
        link.SetStopBits(TStopBits::OneAndHalf);
        link.SetStopbitsIndex(position);
        return Unless(link.GetSettings().Stopbits, TStopBits::OneAndHalf);
    }

private:
    static constexpr quint32 NoListedBitRate = 250000;

    template <typename T>
    static std::optional<T> Unless(T value, T none) {
        return value == none ? std::nullopt : std::optional(value);
    }

    // The communicator owns its fake port for the object's whole life.
    TGWYKomunikator link{std::make_unique<FakeSerialPort>()};
};

}  // namespace

TEST(PortChoices, ListsOfEachPort) {
    EXPECT_EQ(Addresses(2), QStringList{"1"});
    // Port kind 0 offers 247 addresses, kind 2 a single one, and kind 3 no rates or parities at
    // all.
    EXPECT_EQ(Addresses(0).size(), 247);
    EXPECT_EQ(BaudRates(1).size(), 16);
    EXPECT_EQ(BaudRates(1)[13], "115.2 kBd");
    EXPECT_TRUE(BaudRates(3).isEmpty());
    EXPECT_TRUE(Parities(3).isEmpty());
    EXPECT_EQ(Parities(2) + StopBits(2), (QStringList{"NONE", "ODD", "EVEN", "One", "Two"}));
}

TEST(PortChoices, ValuesBehindPositions) {
    PortPositions p;
    EXPECT_EQ(p.PositionOfBitRate(9600), 5);
    EXPECT_EQ(p.PositionOfBitRate(10000), -1);
    EXPECT_EQ(p.PositionOfBitRate(9650), -1);
    EXPECT_EQ(p.BitRateAt(13), 115200u);
    // The list has 16 entries, so 16 is one past the end and, like -1, reads as no rate.
    EXPECT_EQ(p.BitRateAt(16), std::nullopt);
    EXPECT_EQ(p.BitRateAt(-1), std::nullopt);
    EXPECT_EQ(p.ParityAt(2), TParity::Even);
    EXPECT_EQ(p.ParityAt(3), std::nullopt);
    EXPECT_EQ(p.PositionOfParity(TParity::Odd), 1);
    EXPECT_EQ(p.PositionOfParity(TParity::Mark), -1);
    EXPECT_EQ(p.StopBitsAt(1), TStopBits::Two);
    EXPECT_EQ(p.PositionOfStopBits(TStopBits::OneAndHalf), -1);
}
