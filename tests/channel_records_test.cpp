/*
 * Checks how channel records decode gateway register blocks through RegisterCodec::LoadBlock, turn
 * back into words, round-trip through XML and behave inside a TSensorList. Every fixture pins the
 * record clock to a fixed noon and the locale to C, so times derived from delay registers and
 * decimal texts come out the same on any machine. Receive, teach-in and transmit records are fed
 * crafted word vectors, and the tests assert the parsed IDs, profiles, value texts, signal,
 * counters and Free flag, and when the OnTelegram and OnChange callbacks fire.
 */
#include "channels/new_rx_sensor.h"
#include "channels/record_clock.h"
#include "channels/rx_sensor.h"
#include "channels/sensor_list.h"
#include "channels/strings_formatting.h"
#include "channels/tx_sensor.h"
#include "gateway/register_codec.h"
#include "tests/support/qt_printers.h"

#include <QDomDocument>
#include <QLocale>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The fixed instant each fixture returns as the current time; telegram times are asserted as
// offsets from it, such as Noon.addSecs(-120) for a Delay_s of 120.
const QDateTime Noon(QDate(2026, 12, 12), QTime(12, 0, 0));

// Records read a fixed clock and the C locale in these tests.
class RecordTest : public ::testing::Test {
protected:
    // Setting the clock and locale in the constructor puts them in place before any record in the
    // test body reads them; texts such as 23.5°C depend on the C locale's decimal point.
    RecordTest() {
        RecordClock::Set([] { return Noon; });
        QLocale::setDefault(QLocale::c());
    }
    // Clearing the clock after each test keeps the fixed time from reaching tests that do not use
    // this fixture.
    ~RecordTest() override {
        RecordClock::Set(nullptr);
        QLocale::setDefault(QLocale());
    }
};

using RxRecord = RecordTest;
using TeachInRecord = RecordTest;
using TxRecord = RecordTest;
using RecordXml = RecordTest;
using RecordList = RecordTest;

// Builds a 100-word change block of zeros with the Rx channel number in word 0 and the Tx channel
// number in word 60. Tests pass 255 for the side that must not match, then overwrite later words
// to supply data, ID and raw sections.
std::vector<quint16> ChangeBlock(int rxChannel, int txChannel) {
    std::vector<quint16> block(100, 0);
    block[0] = static_cast<quint16>(rxChannel);
    block[60] = static_cast<quint16>(txChannel);
    return block;
}

// The Rx ID block holds one ID byte per word, least significant first, so 0x3C, 0x2B, 0x8A, 0x01
// reads as 01-8A-2B-3C, and words 4 to 6 give the EEP A5-02-05. Reloading with 0xFF in each ID
// word makes the record Free again, so Free follows the current ID and does not stay cleared once
// a device was seen.
TEST_F(RxRecord, IdBlockGivesIdEepAndIcons) {
    TRxEnOcSensor record(3, 3);
    const std::vector<quint16> words{0x3C, 0x2B, 0x8A, 0x01, 0xA5, 0x02, 0x05, 0, 0, 0};
    RegisterCodec::LoadBlock(record, RegisterCodec::Block::RxId, words);
    EXPECT_EQ(record.IDNumber, "01-8A-2B-3C");
    EXPECT_EQ(record.DeviceType, "A5-02-05");
    EXPECT_FALSE(record.Free);
    EXPECT_EQ(record.EepNumber(), 0xA50205u);
    EXPECT_EQ(record.RorgImageIndex, 22);
    EXPECT_EQ(record.ProfileImageIndex, 1);

    const std::vector<quint16> unoccupied{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    RegisterCodec::LoadBlock(record, RegisterCodec::Block::RxId, unoccupied);
    EXPECT_TRUE(record.Free);
}

// SetIDNumber accepts lower case and stores upper case, and IdParts keeps the bytes least
// significant first, which TxWords copies into its first four words. DestinationID keeps the case
// it was given, and its lowest byte lands in word 4.
TEST_F(RxRecord, TypedIdsAndProfiles) {
    TTxEnOcSensor record(0);
    record.SetIDNumber("01-8a-2b-3c");
    EXPECT_EQ(record.IDNumber, "01-8A-2B-3C");
    EXPECT_EQ(std::vector<quint16>(record.IdParts.begin(), record.IdParts.end()),
              (std::vector<quint16>{0x3C, 0x2B, 0x8A, 0x01}));
    const auto words = RegisterCodec::TxWords(record);
    EXPECT_EQ(std::vector<quint16>(words.begin(), words.begin() + 4),
              (std::vector<quint16>{0x3C, 0x2B, 0x8A, 0x01}));
    record.SetDestinationID("ff-ff-ff-01");
    EXPECT_EQ(record.DestinationID, "ff-ff-ff-01");
    EXPECT_EQ(RegisterCodec::TxWords(record)[4], 0x01);

    // A three-byte ID throws EConvertError and does not half-apply: the ID stays the last valid
    // one. An EEP with a one-digit field throws as well.
    EXPECT_THROW(record.SetIDNumber("01-8A-2B"), EConvertError);
    EXPECT_EQ(record.IDNumber, "01-8A-2B-3C");
    EXPECT_THROW(record.SetDeviceType("A5-2-05"), EConvertError);

    // SetFunc and SetType rewrite the middle and last field of DeviceType, turning A5-04-01 into
    // A5-02-05.
    record.SetDeviceType("a5-04-01");
    EXPECT_EQ(record.DeviceType, "A5-04-01");
    record.SetFunc(0x02);
    record.SetType(0x05);
    EXPECT_EQ(record.DeviceType, "A5-02-05");
    EXPECT_EQ(record.GetFunc(), 0x02);
}

// In the Rx data block, word 0 is the raw value (235 shows as 23.5°C for A5-02-05), word 6 the
// signal as a positive number read as -70 dBm, word 7 the counter, word 8 the seconds since the
// telegram and word 9 the error code. LastTelegramTime is the clock minus Delay_s: noon minus 120
// s.
TEST_F(RxRecord, DataBlock) {
    TRxEnOcSensor record(0);
    record.SetIDNumber("01-8A-2B-3C");
    record.SetDeviceType("A5-02-05");
    const std::vector<quint16> first{235, 0, 0, 0, 0, 0, 70, 5, 120, 0};
    RegisterCodec::LoadBlock(record, RegisterCodec::Block::RxData, first);
    EXPECT_EQ(record.ValueTexts[0], "23.5°C");
    EXPECT_EQ(record.Signal_dBm, -70);
    EXPECT_EQ(record.SignalBars, 3);
    EXPECT_EQ(record.Counter, 5);
    EXPECT_EQ(record.Delay_s, 120);
    EXPECT_EQ(record.Error, 0);
    EXPECT_EQ(record.LastTelegramTime, Noon.addSecs(-120));
    EXPECT_FALSE(record.Free);

    // Thirty seconds later the delay has grown to 150, so noon plus 30 s minus 150 s is the same
    // instant as before. Error 255 marks the record Free even though its ID is valid.
    RecordClock::Set([] { return Noon.addSecs(30); });
    const std::vector<quint16> sameCounter{240, 0, 0, 0, 0, 0, 70, 5, 150, 255};
    RegisterCodec::LoadBlock(record, RegisterCodec::Block::RxData, sameCounter);
    EXPECT_EQ(record.LastTelegramTime, Noon.addSecs(-120));  // no new telegram
    EXPECT_TRUE(record.Free);                                // a real ID, but error 255
}

// The raw block has two layouts, chosen by the record's EEP. For the D2 cases the ID is packed two
// bytes per word and RORG is word 2; for A5 and F6 the ID is one byte per word and RORG is word 4.
// DataBytes holds the profile's byte count, highest byte first: four for D2-32-01, three for
// D2-32-00 (the top byte dropped), four for A5-02-05 and one for F6-02-01.
TEST_F(RxRecord, RawBlockInBothLayouts) {
    struct Case {
        const char* eep;
        std::vector<quint16> words;
        const char* rawId;
        const char* rawRorg;
        QStringList bytes;
    };
    const Case cases[] = {
        {"D2-32-01",
         {0x2B3C, 0x018A, 0xD2, 0x1234, 0x5678, 0, 0, 0, 0, 0},
         "01-8A-2B-3C",
         "D2",
         {"56", "78", "12", "34"}},
        {"D2-32-00",
         {0x2B3C, 0x018A, 0xD2, 0x1234, 0x5678, 0, 0, 0, 0, 0},
         "01-8A-2B-3C",
         "D2",
         {"78", "12", "34"}},
        {"A5-02-05",
         {0x3C, 0x2B, 0x8A, 0x01, 0xA5, 0x11, 0x22, 0x33, 0x44, 0},
         "01-8A-2B-3C",
         "A5",
         {"44", "33", "22", "11"}},
        {"F6-02-01",
         {0x3C, 0x2B, 0x8A, 0x01, 0xF6, 0x11, 0x22, 0x33, 0x44, 0x30},
         "01-8A-2B-3C",
         "F6",
         {"11"}},
    };
    for (const Case& c : cases) {
        TRxEnOcSensor record(0);
        record.SetDeviceType(c.eep);
        RegisterCodec::LoadBlock(record, RegisterCodec::Block::RxRaw, c.words);
        EXPECT_EQ(record.RawID, c.rawId) << c.eep;
        EXPECT_EQ(record.RawRorg, c.rawRorg) << c.eep;
        EXPECT_EQ(record.DataBytes, c.bytes) << c.eep;
    }
    // Every word is 0x0102, so each high byte reads 01 and each low byte 02; the first and last
    // entries show which end of the 14-byte list the highest byte sits at.
    TRxEnOcSensor vld(0);
    vld.SetDeviceType("D2-01-12");
    RegisterCodec::LoadBlock(vld, RegisterCodec::Block::RxRaw, std::vector<quint16>(10, 0x0102));
    EXPECT_EQ(vld.DataByteCount(), 14);
    EXPECT_EQ(vld.DataBytes.first(), "01");  // DB13, the high byte of word 9
    EXPECT_EQ(vld.DataBytes.last(), "02");   // DB0
}

// A change block is applied only when word 0 names this record's channel: with 5 the record stays
// Free and OnTelegram stays silent. With 7 the data section is words 1 to 10, the ID section 11 to
// 20 and the raw section from 30. Word 19, inside the ID section, gives hundredths of a second, so
// 250 is 2.5 s.
TEST_F(RxRecord, ChangeBlockForThisChannelReportsATelegram) {
    TRxEnOcSensor record(7, 7);
    int telegrams = 0;
    record.OnTelegram = [&](TCustomSensor&) { ++telegrams; };

    auto block = ChangeBlock(5, 255);
    RegisterCodec::LoadBlock(record, RegisterCodec::Block::RxChange, block);
    EXPECT_EQ(telegrams, 0);
    EXPECT_TRUE(record.Free);

    block = ChangeBlock(7, 255);
    const quint16 data[] = {235, 0, 0, 0, 0, 0, 55, 9, 0, 0};
    std::copy(std::begin(data), std::end(data), block.begin() + 1);
    const quint16 id[] = {0x3C, 0x2B, 0x8A, 0x01, 0xA5, 0x02, 0x05, 3, 40, 0};
    std::copy(std::begin(id), std::end(id), block.begin() + 11);
    block[19] = 250;  // 2.5 s ago
    const quint16 raw[] = {0x3C, 0x2B, 0x8A, 0x01, 0xA5, 0x08, 0x28, 0x0E, 0x0A, 0};
    std::copy(std::begin(raw), std::end(raw), block.begin() + 30);
    RegisterCodec::LoadBlock(record, RegisterCodec::Block::RxChange, block);

    // One matching block fires OnTelegram exactly once, and afterwards NewTelegram is cleared so
    // it does not carry into the next block.
    EXPECT_EQ(telegrams, 1);
    EXPECT_EQ(record.IDNumber, "01-8A-2B-3C");
    EXPECT_EQ(record.ValueTexts[0], "23.5°C");
    EXPECT_EQ(record.Signal_dBm, -55);
    EXPECT_EQ(record.Counter, 9);
    EXPECT_EQ(record.Error, 0);
    EXPECT_EQ(record.LastTelegramTime, Noon.addMSecs(-2500));
    EXPECT_EQ(record.DataBytes, (QStringList{"0A", "0E", "28", "08"}));
    EXPECT_FALSE(record.NewTelegram);
}

// The text puts the code in brackets before its meaning. Code 0 gives an empty string, an unlisted
// code such as 99 gives the generic message, and 254 has an empty meaning after the dash.
TEST_F(RxRecord, ErrorTexts) {
    TRxEnOcSensor record(0);
    EXPECT_EQ(record.GetErrorText(), "");
    record.Error = 254;
    EXPECT_EQ(record.GetErrorText(), "(254) - ");
    record.Error = 99;
    EXPECT_EQ(record.GetErrorText(), "(99) - Undefined error code");
    record.Error = 7;
    EXPECT_EQ(record.GetErrorText(), "(7) - Timeout (10 minutes without received data)");
}

// The service block from register 1000 with the teach-in words 12 .. 21.
std::vector<quint16> TeachInBlock(quint8 id0, quint16 counter, quint16 manufacturer = 60) {
    std::vector<quint16> block(70, 0);
    // In order: the ID bytes least significant first, the RORG, func and type (9999 for each), the
    // manufacturer ID, the signal magnitude and the teach-in counter.
    const quint16 words[] = {id0, 0x55, 0x44, 0x05, 0xA5, 9999, 9999, manufacturer, 62, counter};
    std::copy(std::begin(words), std::end(words), block.begin() + 12);
    return block;
}

// Unlike channel records, a TNewRxEnOcSensor starts occupied. Counter 0xFFFE makes it Free without
// a report. Counter 0 never reports, neither after 0xFFFE nor for a new device. Each step to a new
// non-zero counter reports once, and a repeat of the same counter does not.
TEST_F(TeachInRecord, ReportsEachNewTeachInOnce) {
    TNewRxEnOcSensor record(-1);
    EXPECT_FALSE(record.Free);
    int reports = 0;
    record.OnTelegram = [&](TCustomSensor&) { ++reports; };

    RegisterCodec::LoadBlock(record, RegisterCodec::Block::TeachIn, TeachInBlock(0x66, 0xFFFE));
    EXPECT_TRUE(record.Free);
    EXPECT_EQ(reports, 0);

    const std::pair<quint16, int> steps[] = {{0, 0}, {1, 1}, {1, 1}, {2, 2}};
    for (const auto& [counter, expected] : steps) {
        RegisterCodec::LoadBlock(record, RegisterCodec::Block::TeachIn,
                                 TeachInBlock(0x66, counter));
        EXPECT_EQ(reports, expected) << counter;
    }
    RegisterCodec::LoadBlock(record, RegisterCodec::Block::TeachIn,
                             TeachInBlock(0x77, 0));  // another device
    EXPECT_EQ(reports, 2);
    RegisterCodec::LoadBlock(record, RegisterCodec::Block::TeachIn, TeachInBlock(0x77, 1));
    EXPECT_EQ(reports, 3);

    EXPECT_EQ(record.IDNumber, "05-44-55-77");
    EXPECT_EQ(record.GetFunc(), 0x0F);  // 9999: not supplied
    EXPECT_EQ(record.ManufacturerID, 60);
    EXPECT_EQ(record.ManufacturerName, "Pressac Communications Ltd.");
    EXPECT_EQ(record.ManufacturerImageIndex(), 0);
    EXPECT_EQ(record.Signal_dBm, -62);
    EXPECT_EQ(RegisterCodec::RxIdWords(record)[7], 0);  // the service block has no spare words
}

// A Tx block: ID bytes least significant first in words 0 to 3, the destination ID the same way in
// 4 to 7, the EEP in 8 to 10, seven raw values in 11 to 17, then LRN and Send.
std::vector<quint16> TxBlock() {
    return {0x3C, 0x2B, 0x8A, 0x01, 0x01, 0x20, 0x10, 0x05, 0xA5, 0x20,
            0x01, 45,   215,  0,    2,    3,    4,    5,    1,    105};
}

// A fresh Tx record is Free with a zero ID. Loading the block and calling TxWords returns the same
// 20 words, so the read and write layouts agree. A block kind meant for Rx records leaves a Tx
// record unchanged.
TEST_F(TxRecord, TxBlockAndItsWordsBack) {
    TTxEnOcSensor record(2, 2);
    EXPECT_TRUE(record.Free);
    EXPECT_EQ(record.IDNumber, "00-00-00-00");
    const auto block = TxBlock();
    RegisterCodec::LoadBlock(record, RegisterCodec::Block::Tx, block);
    EXPECT_EQ(record.IDNumber, "01-8A-2B-3C");
    EXPECT_EQ(record.DestinationID, "05-10-20-01");
    EXPECT_EQ(record.DeviceType, "A5-20-01");
    EXPECT_EQ(record.ValueTexts[0], "45%");
    EXPECT_EQ(record.ValueTexts[6], "5");
    EXPECT_EQ(record.LRN, 1);
    EXPECT_EQ(record.Send, 105);
    EXPECT_FALSE(record.Free);
    const auto words = RegisterCodec::TxWords(record);
    EXPECT_EQ(std::vector<quint16>(words.begin(), words.end()), block);

    RegisterCodec::LoadBlock(record, RegisterCodec::Block::RxData,
                             std::vector<quint16>(10, 9));  // not a Tx kind
    EXPECT_EQ(record.ValueTexts[0], "45%");
}

// Send 105 is set over an earlier 3. When the change block reports the telegram as sent, Send goes
// back to 3 and PrevSend keeps 105. Word 81 gives 100 hundredths, so LastTelegramTime is one
// second before noon.
TEST_F(TxRecord, SentTelegramRestoresTheSendOption) {
    TTxEnOcSensor record(4, 4);
    RegisterCodec::LoadBlock(record, RegisterCodec::Block::Tx, TxBlock());
    record.SetSend(3);
    record.SetSend(105);
    int telegrams = 0;
    record.OnTelegram = [&](TCustomSensor&) { ++telegrams; };

    auto block = ChangeBlock(255, 4);
    block[79] = 0;
    block[81] = 100;
    RegisterCodec::LoadBlock(record, RegisterCodec::Block::TxChange, block);
    EXPECT_EQ(record.Send, 3);
    EXPECT_EQ(record.PrevSend, 105);
    EXPECT_EQ(record.LRN, 0);
    EXPECT_EQ(record.Counter, 1);
    EXPECT_EQ(record.LastTelegramTime, Noon.addSecs(-1));
    // TakeSentFlag reads and clears the flag, so the second call answers false.
    EXPECT_TRUE(record.TakeSentFlag());
    EXPECT_FALSE(record.TakeSentFlag());
    EXPECT_EQ(telegrams, 1);

    // With Send 1 the same sent report drops Send to 0. Counter reaches 2 from the two blocks for
    // channel 4 and stays there when a block names channel 5.
    record.SetSend(1);
    RegisterCodec::LoadBlock(record, RegisterCodec::Block::TxChange, block);
    EXPECT_EQ(record.Send, 0);
    RegisterCodec::LoadBlock(record, RegisterCodec::Block::TxChange,
                             ChangeBlock(255, 5));  // another channel's
    EXPECT_EQ(record.Counter, 2);
}

// WriteToXml writes child elements in a fixed order, with the channel number first and the data
// bytes last as DB0 upwards. The raw value 455 for A5-04-01 reads back as 45.5%.
TEST_F(RecordXml, RxAndTxRoundTrip) {
    QDomDocument document;
    QDomElement rxNode = document.createElement("Channel");
    TRxEnOcSensor rx(12, 12);
    rx.Description = QString::fromUtf8("Büro Nord");
    rx.SetIDNumber("01-8A-2B-3C");
    rx.SetDeviceType("A5-04-01");
    RegisterCodec::LoadBlock(rx, RegisterCodec::Block::RxData,
                             std::vector<quint16>{210, 455, 1, 0, 0, 0, 66, 4, 3, 0});
    RegisterCodec::LoadBlock(rx, RegisterCodec::Block::RxRaw,
                             std::vector<quint16>{0x3C, 0x2B, 0x8A, 0x01, 0xA5, 1, 2, 3, 4, 0});
    // ASSERT, because every later check reads this node.
    ASSERT_TRUE(rx.WriteToXml(rxNode));
    QStringList names;
    for (QDomElement e = rxNode.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        names << e.tagName();
    }
    EXPECT_EQ(names, (QStringList{"Channel", "Description", "IDNumber", "DeviceType", "Value1",
                                  "Value2", "Value3", "Value4", "Value5", "Value6", "Signal_dBm",
                                  "Counter", "Delay_s", "Error", "DB0", "DB1", "DB2", "DB3"}));
    // The copy starts with a different EEP and its own four data bytes. Reading fills the existing
    // list and does not lengthen it, so the count must already match rx before the bytes can
    // compare equal.
    TRxEnOcSensor rxCopy(0);
    rxCopy.SetDeviceType("A5-02-05");
    RegisterCodec::LoadBlock(rxCopy, RegisterCodec::Block::RxRaw,
                             std::vector<quint16>(10, 0));  // four data bytes
    ASSERT_TRUE(rxCopy.ReadFromXml(rxNode));
    EXPECT_EQ(rxCopy.Channel, 12);
    EXPECT_EQ(rxCopy.Description, QString::fromUtf8("Büro Nord"));
    EXPECT_EQ(rxCopy.DeviceType, "A5-04-01");
    EXPECT_EQ(rxCopy.ValueTexts[1], "45.5%");
    EXPECT_EQ(rxCopy.Signal_dBm, -66);
    EXPECT_EQ(rxCopy.Counter, 4);
    EXPECT_EQ(rxCopy.DataBytes, rx.DataBytes);

    // The Tx round trip keeps the lower-case destination, reproduces every TxWords word and every
    // value text, and leaves the copy occupied.
    QDomElement txNode = document.createElement("Channel");
    TTxEnOcSensor tx(3, 3);
    RegisterCodec::LoadBlock(tx, RegisterCodec::Block::Tx, TxBlock());
    tx.SetDestinationID("ff-ff-ff-01");
    ASSERT_TRUE(tx.WriteToXml(txNode));
    TTxEnOcSensor txCopy(0);
    ASSERT_TRUE(txCopy.ReadFromXml(txNode));
    EXPECT_EQ(txCopy.DestinationID, "ff-ff-ff-01");
    EXPECT_EQ(RegisterCodec::TxWords(txCopy), RegisterCodec::TxWords(tx));
    EXPECT_EQ(txCopy.ValueTexts, tx.ValueTexts);
    EXPECT_FALSE(txCopy.Free);
}

// ReadFromXml keeps going past a bad field: a Channel of x leaves 0, the Description and IDNumber
// after it are still taken, and the missing DeviceType makes the result false.
TEST_F(RecordXml, FailuresAnswerFalse) {
    QDomDocument document;
    document.setContent(
        QStringLiteral("<Channel><Channel>x</Channel><Description>d</Description>"
                       "<IDNumber>01-02-03-04</IDNumber></Channel>"));
    TRxEnOcSensor record(5);
    EXPECT_FALSE(record.ReadFromXml(document.documentElement()));  // no DeviceType
    EXPECT_EQ(record.Channel, 0);                                  // not a number
    EXPECT_EQ(record.Description, "d");
    EXPECT_EQ(record.IDNumber, "01-02-03-04");

    // F6-02-01 holds one data byte, so only DB0 is taken from the three in the file.
    document.setContent(
        QStringLiteral("<Channel><IDNumber>01-02-03-04</IDNumber><DeviceType>F6-02-01</DeviceType>"
                       "<DB0>AA</DB0><DB1>BB</DB1><DB2>CC</DB2></Channel>"));
    TRxEnOcSensor oneByte(0);
    EXPECT_TRUE(oneByte.ReadFromXml(document.documentElement()));
    EXPECT_EQ(oneByte.DataBytes, QStringList{"AA"});  // the file does not lengthen the list

    // A malformed IDNumber makes a Tx read answer false.
    document.setContent(QStringLiteral("<Channel><IDNumber>bad</IDNumber></Channel>"));
    TTxEnOcSensor tx(0);
    EXPECT_FALSE(tx.ReadFromXml(document.documentElement()));
}

// A file can say anything; the gateway reports 0 to -65535 dBm. Beyond that the
// value is clamped (negating INT_MIN would be undefined).
TEST_F(RecordXml, SignalOutsideWhatTheGatewayReportsIsClamped) {
    // Covers both ends of int and a value on each side of zero; whatever the clamped signal,
    // SignalBars must stay within 0 to 5.
    const std::pair<const char*, int> cases[] = {
        {"-2147483648", -65535}, {"2147483647", 0}, {"-70", -70}, {"5", 0}};
    for (const auto& [text, dBm] : cases) {
        QDomDocument document;
        document.setContent(QStringLiteral("<Channel><IDNumber>01-02-03-04</IDNumber>"
                                           "<DeviceType>A5-02-05</DeviceType>"
                                           "<Signal_dBm>%1</Signal_dBm></Channel>")
                                .arg(text));
        TRxEnOcSensor record(0);
        record.ReadFromXml(document.documentElement());
        EXPECT_EQ(record.Signal_dBm, dBm) << text;
        EXPECT_GE(record.SignalBars, 0) << text;
        EXPECT_LE(record.SignalBars, 5) << text;
    }
}

// MakeChannels builds 40 records numbered by index, and GetSensor checks its bounds. While
// notifications are disabled a loaded block fires no OnChange; EnableAllNotify then fires it once
// for every record, 40 in all, not only for the one that changed.
TEST_F(RecordList, NotificationAndAssignment) {
    auto list = TSensorList::MakeChannels<TRxEnOcSensor>();
    ASSERT_EQ(list->Count(), 40);
    EXPECT_EQ(list->GetSensor(39)->Channel, 39);
    EXPECT_THROW(list->GetSensor(40), std::out_of_range);
    int changes = 0;
    for (int i = 0; i < list->Count(); ++i) {
        list->GetSensor(i)->OnChange = [&](TCustomSensor&) { ++changes; };
    }
    list->DisableAllNotify();
    RegisterCodec::LoadBlockAndNotify(*list->GetSensor(0), RegisterCodec::Block::RxData,
                                      std::vector<quint16>(10, 1));
    EXPECT_EQ(changes, 0);
    list->EnableAllNotify();
    EXPECT_EQ(changes, 40);

    // AssignAndNotify copies the profile and its 14 data bytes from a D2-01-12 source and fires
    // OnChange once more, making 41.
    TRxEnOcSensor source(1);
    source.SetDeviceType("D2-01-12");
    RegisterCodec::LoadBlock(source, RegisterCodec::Block::RxRaw, std::vector<quint16>(10, 0x0102));
    auto* target = list->Get<TRxEnOcSensor>(5);
    target->AssignAndNotify(source);
    EXPECT_EQ(target->DataByteCount(), 14);
    EXPECT_EQ(target->Channel, 5);  // the channel number is the target's own
    EXPECT_EQ(changes, 41);

    // ResetAll returns each record to the empty profile 00-00-00 with a single data byte.
    list->ResetAll();
    EXPECT_EQ(target->DataByteCount(), 1);
    EXPECT_EQ(target->DeviceType, "00-00-00");
}

}  // namespace
