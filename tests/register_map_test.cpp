/*
 * Checks the gateway register map with fixed inputs: the request each builder returns, how a block
 * splits into per-channel word groups, which area an address falls in, and the command, baud and
 * send-option encodings. It calls GatewayMap functions and constants and two TGWYKomunikator
 * members taken by address, so no port or gateway is involved. Only the locale test touches shared
 * state, the default QLocale, and it restores it.
 */
#include "gateway/register_map.h"
#include "gateway/gwy_komunikator.h"
#include "tests/support/qt_printers.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace GatewayMap;

namespace {

// Reads carry 3 in the first field, multi-word writes 16 and one-word writes 6. Block n starts 100
// words into its area, so RxIdRead(3) is 400 + 3*100 = 700. One Rx channel spans 10 words and one
// Tx channel 20, so RxIdWrite(12) is 400 + 120 = 520 and TxWrite(39) is 5000 + 780 = 5780.
TEST(RegisterMap, RequestsFollowTheGatewaysTable) {
    struct Case {
        const char* name;
        Request built;
        Request expected;
    };
    const Case cases[] = {
        {"Rx data block 0", RxDataRead(0), {3, 0, 100}},
        {"Rx data block 3", RxDataRead(3), {3, 300, 100}},
        {"Rx ID block 0", RxIdRead(0), {3, 400, 100}},
        {"Rx ID block 3", RxIdRead(3), {3, 700, 100}},
        {"current changes", CurrentChangesRead(), {3, 900, 100}},
        {"service block", ServiceRead(), {3, 1000, 70}},
        {"Rx RAW block 0", RxRawRead(0), {3, 2000, 100}},
        {"Rx RAW block 3", RxRawRead(3), {3, 2300, 100}},
        {"Tx block 0", TxRead(0), {3, 5000, 100}},
        {"Tx block 7", TxRead(7), {3, 5700, 100}},
        {"one Rx ID", RxIdWrite(12), {16, 520, 10}},
        {"ten Rx IDs", RxIdBlockWrite(2), {16, 600, 100}},
        {"Rx FUNC", RxFuncWrite(12), {6, 525, 1}},
        {"Rx TYPE", RxTypeWrite(12), {6, 526, 1}},
        {"command", CommandWrite(), {6, 1010, 1}},
        {"repeater", ServiceSettingWrite(Service::RepeaterLevel), {6, 1060, 1}},
        {"one Tx channel", TxWrite(39), {16, 5780, 20}},
        {"five Tx channels", TxBlockWrite(7), {16, 5700, 100}},
        {"Tx learn", TxLearnWrite(0), {6, 5018, 1}},
        {"Tx send option", TxSendOptionWrite(39), {6, 5799, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.built, c.expected) << c.name;
    }
}

// Groups are 10 words in the Rx areas and 20 in Tx, and each names its channel and its offset in
// the block: 5700 is Tx channel (5700 - 5000) / 20 = 35, and 100 words hold five such groups.
TEST(RegisterMap, BlocksSplitIntoWholeChannelGroups) {
    const auto rxIds = ChannelGroups(400, 100);
    ASSERT_EQ(rxIds.size(), 10u);
    EXPECT_EQ(rxIds.front(), (ChannelGroup{0, 0, 10}));
    EXPECT_EQ(rxIds.back(), (ChannelGroup{9, 90, 10}));

    const auto raw = ChannelGroups(2300, 100);
    EXPECT_EQ(raw.front().Channel, 30);
    EXPECT_EQ(raw.back().Channel, 39);

    const auto tx = ChannelGroups(5700, 100);
    ASSERT_EQ(tx.size(), 5u);
    EXPECT_EQ(tx.front(), (ChannelGroup{35, 0, 20}));
    EXPECT_EQ(tx.back(), (ChannelGroup{39, 80, 20}));

    EXPECT_EQ(ChannelGroups(100, 95).size(), 9u);  // a partial group is left out
    // Areas without a per-channel layout give no groups.
    EXPECT_TRUE(ChannelGroups(900, 100).empty());
    EXPECT_TRUE(ChannelGroups(1000, 70).empty());
    EXPECT_TRUE(ChannelGroups(405, 100).empty());  // not on a channel's first word
}

// These probe the first and last addresses of each area: the service block ends at 1000 + 70 - 1 =
// 1069, and 800 falls between Rx ID and current changes, in Other.
TEST(RegisterMap, AreasAndChannelAddresses) {
    EXPECT_EQ(AreaOf(399), Area::RxData);
    EXPECT_EQ(AreaOf(400), Area::RxId);
    EXPECT_EQ(AreaOf(800), Area::Other);
    EXPECT_EQ(AreaOf(999), Area::CurrentChanges);
    EXPECT_EQ(AreaOf(1069), Area::Service);
    EXPECT_EQ(AreaOf(2399), Area::RxRaw);
    EXPECT_EQ(AreaOf(5799), Area::Tx);
    EXPECT_EQ(AreaOf(5800), Area::Other);
    EXPECT_EQ(TxAddress(39), 5780);
    EXPECT_EQ(TxAddress(39) + TxWord::SendOption, 5799);
    EXPECT_EQ(RxRawAddress(7), 2070);
    EXPECT_EQ(RxDataAddress(7), 70);
}

TEST(RegisterMap, CommandValues) {
    // The channel goes in the low byte: 39 is 0x27.
    EXPECT_EQ(DeleteRxCommand(39), 0x0F27);
    EXPECT_EQ(StoreTeachInCommand(0), 0x0900);
    EXPECT_EQ(CommandRestart, 0x11AA);
}

TEST(RegisterMap, ServiceSettingsAreTheWritableRegisters) {
    for (quint16 address : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1053, 1054, 1060}) {
        EXPECT_TRUE(Service::IsSetting(address)) << address;
    }
    for (quint16 address : {1000, 1009, 1010, 1011, 1021, 1052, 1055}) {
        EXPECT_FALSE(Service::IsSetting(address)) << address;
    }
    EXPECT_EQ(Service::WordOf(Service::TeachInCounter), 21);
}

// Codes are tenths of kBd, as BaudCodeText shows. An unknown code gives index -1, and an index out
// of range gives code 0.
TEST(RegisterMap, BaudCodes) {
    const auto IndexOfBaudRate = &TGWYKomunikator::IndexOfBaudRate;
    const auto BaudRateOfIndex = &TGWYKomunikator::BaudRateOfIndex;
    EXPECT_EQ(IndexOfBaudRate(1152), 13);
    EXPECT_EQ(BitRateOfCode(BaudRateOfIndex(UsbBaudPosition)), 115200u);
    EXPECT_EQ(IndexOfBaudRate(96), 5);
    EXPECT_EQ(IndexOfBaudRate(100), -1);
    EXPECT_EQ(BaudRateOfIndex(16), 0);
    EXPECT_EQ(BaudRateOfIndex(-1), 0);
}

TEST(RegisterMap, BaudTextsUseTheLocalesDecimalSeparator) {
    // Keeps the default locale that was in force before the test, so the last line can put it back
    // for later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(BaudCodeText(12), "1.2 kBd");
    EXPECT_EQ(BaudCodeText(560), "56 kBd");
    EXPECT_EQ(BaudCodeText(2304), "230.4 kBd");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(BaudCodeText(1152), "115,2 kBd");
    EXPECT_EQ(BaudCodeText(1280), "128 kBd");
    QLocale::setDefault(saved);
}

TEST(RegisterMap, SendOptionsAndRawLengths) {
    EXPECT_FALSE(SendOption::IsChain(SendOption::AnswerEvery));
    // Only 101 to 111 are chains; the delay goes from 100 at the first to 600 at the last.
    EXPECT_TRUE(SendOption::IsChain(101));
    EXPECT_TRUE(SendOption::IsChain(111));
    EXPECT_FALSE(SendOption::IsChain(112));
    EXPECT_EQ(SendOption::ChainDelay(101).count(), 100);
    EXPECT_EQ(SendOption::ChainDelay(111).count(), 600);

    EXPECT_EQ(RawDataByteCount(0xF6, 0x02, 0x01), 1);
    EXPECT_EQ(RawDataByteCount(0xD5, 0x00, 0x01), 1);
    EXPECT_EQ(RawDataByteCount(0xA5, 0x02, 0x05), 4);
    // For D2-32 the count follows TYPE: 3, 4 or 6 bytes.
    EXPECT_EQ(RawDataByteCount(0xD2, 0x32, 0x00), 3);
    EXPECT_EQ(RawDataByteCount(0xD2, 0x32, 0x01), 4);
    EXPECT_EQ(RawDataByteCount(0xD2, 0x32, 0x02), 6);
    EXPECT_EQ(RawDataByteCount(0xD2, 0x01, 0x12), 14);
    EXPECT_EQ(RawDataByteCount(0xD4, 0x00, 0x00), 14);
}

}  // namespace
