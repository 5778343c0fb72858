#include "app/port_choices.h"

#include <gtest/gtest.h>

using namespace PortChoices;

TEST(PortChoices, ListsOfEachPort) {
    EXPECT_EQ(Addresses(2), QStringList{"1"});
    EXPECT_EQ(Addresses(0).size(), 247);
    EXPECT_EQ(BaudRates(1).size(), 16);
    EXPECT_EQ(BaudRates(1)[13], "115.2 kBd");
    EXPECT_TRUE(BaudRates(3).isEmpty());
    EXPECT_TRUE(Parities(3).isEmpty());
    EXPECT_EQ(Parities(2) + StopBits(2), (QStringList{"NONE", "ODD", "EVEN", "One", "Two"}));
}

TEST(PortChoices, ValuesBehindPositions) {
    EXPECT_EQ(PositionOfBitRate(9600), 5);
    EXPECT_EQ(PositionOfBitRate(10000), -1);
    EXPECT_EQ(PositionOfBitRate(9650), -1);
    EXPECT_EQ(BitRateAt(13), 115200u);
    EXPECT_EQ(BitRateAt(16), std::nullopt);
    EXPECT_EQ(BitRateAt(-1), std::nullopt);
    EXPECT_EQ(ParityAt(2), TParity::Even);
    EXPECT_EQ(ParityAt(3), std::nullopt);
    EXPECT_EQ(PositionOfParity(TParity::Odd), 1);
    EXPECT_EQ(PositionOfParity(TParity::Mark), -1);
    EXPECT_EQ(StopBitsAt(1), TStopBits::Two);
    EXPECT_EQ(PositionOfStopBits(TStopBits::OneAndHalf), -1);
}
