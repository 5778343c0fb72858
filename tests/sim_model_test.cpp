// The simulated gateway's behaviour behind its registers, with time passed by hand.
#include "sim/boot_loader.h"
#include "sim/gateway_model.h"
#include "sim/gateway_registers.h"
#include "sim/telegrams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

using namespace gw;
using namespace std::chrono_literals;

namespace {

Scenario Parse(const char* text) {
    std::string error;
    auto scenario = ParseScenario(text, error);
    EXPECT_TRUE(scenario) << error;
    return scenario ? *scenario : Scenario{};
}

class ModelTest : public ::testing::Test {
protected:
    void Start(const char* scenario) {
        // The model writes through a span over the fixture's image, so the image must stay the
        // same size while the model lives; the seed is 7, and 300 ms is the span that both the
        // restart test and the delayed send are timed against.
        model.emplace(std::span<uint16_t>(image), Parse(scenario), 7u, 300ms, t0);
    }
    // The first value word of a channel's Rx data block, read as signed, so a word of 0xFFFF gives
    // -1 rather than 65535.
    int16_t Value1Of(int channel) const {
        return static_cast<int16_t>(image[RxData + RxWords * channel]);
    }
    // A read as libmodbus would serve it: the words as they stand when the reply is built.
    std::vector<uint16_t> Read(uint16_t start, uint16_t count, Clock::time_point at) {
        // BeforeRead runs before the copy so the model can bring the words up to time `at`;
        // AfterRead runs after it, so effects such as dropping reported stack entries do not show
        // in this reply.
        model->BeforeRead(start, count, at);
        std::vector<uint16_t> words(image.begin() + start, image.begin() + start + count);
        model->AfterRead(start, count);
        return words;
    }
    void Write(uint16_t address, std::vector<uint16_t> values, Clock::time_point at) {
        // Function 6 is a single-register write and 16 a multi-register write, chosen the way a
        // master would pick them from the word count.
        const uint8_t function = values.size() == 1 ? 6 : 16;
        // ASSERT returns from this helper on a refused write, so a refused write is never copied
        // into the image nor passed to AfterWrite.
        ASSERT_EQ(model->CheckWrite(function, address, values), 0) << address;
        std::copy(values.begin(), values.end(), image.begin() + address);
        model->AfterWrite(function, address, static_cast<uint16_t>(values.size()), at);
    }

    std::vector<uint16_t> image = std::vector<uint16_t>(ImageSize);
    std::optional<GatewayModel> model;
    // Every test times its steps from t0, which sits one hour past the clock's zero point.
    Clock::time_point t0 = Clock::time_point{} + 1h;
};

TEST_F(ModelTest, ATelegramFillsDataRawAndTheStack) {
    // With one telegram every 10 s, advancing 20 s gives at least one; reads at 30 land on channel
    // 3's data block, as channel blocks lie 10 words apart from 0.
    Start("rx 3 01-8A-2B-3C A5-02-05 every 10");
    EXPECT_EQ(Read(30, 10, t0)[DError], 1);  // nothing heard yet
    model->Advance(t0 + 20s);
    const auto data = Read(30, 10, t0 + 20s);
    EXPECT_GE(data[DCounter], 1);
    EXPECT_EQ(data[DError], 0);
    EXPECT_GE(data[DSignal], 40);
    EXPECT_LE(data[DSignal], 95);
    // The first data word counts tenths, so 180 to 260 is the same 18 to 26 degree band that the
    // telegram tests hold A5-02-05 to.
    const int16_t tenths = static_cast<int16_t>(data[0]);
    EXPECT_GE(tenths, 180);
    EXPECT_LE(tenths, 260);

    // The raw block holds one byte per word for this profile, ID least significant byte first, so
    // 01-8A-2B-3C comes out as 0x3C, 0x2B, 0x8A, 0x01, followed by the EEP's first byte 0xA5.
    const auto raw = Read(2030, 10, t0 + 20s);
    EXPECT_EQ(std::vector<uint16_t>(raw.begin(), raw.begin() + 5),
              (std::vector<uint16_t>{0x3C, 0x2B, 0x8A, 0x01, 0xA5}));

    // The change stack has an Rx part and a Tx part; nothing has been sent, so only the Rx part
    // holds an entry, and its raw words match the channel's raw block.
    const auto change = Read(900, 100, t0 + 20s);
    EXPECT_EQ(change[CRxChannel], 3);
    EXPECT_EQ(change[CRxId + 4], 0xA5);
    EXPECT_EQ(change[CTxChannel], NoEntry);
    EXPECT_EQ(std::vector<uint16_t>(change.begin() + CRxRaw, change.begin() + CRxRaw + 10), raw);
}

TEST_F(ModelTest, PackedRawLayoutForVld) {
    // For D2 profiles the raw block packs two bytes per word, low pair first: 01-8A-2B-3C gives
    // 0x2B3C then 0x018A, and 0xD2 follows alone.
    Start("rx 0 01-8A-2B-3C D2-32-01 every 5");
    model->Advance(t0 + 10s);
    const auto raw = Read(2000, 10, t0 + 10s);
    EXPECT_EQ(raw[0], 0x2B3C);
    EXPECT_EQ(raw[1], 0x018A);
    EXPECT_EQ(raw[2], 0xD2);
}

TEST_F(ModelTest, ErrorCodesFollowTheChannel) {
    // Channel 1 carries an undecodable profile; "silent 700" makes channel 2 report at least 700 s
    // since its last telegram after only 10 s of model time; channel 3 waits 80000 s; channel 4
    // has no device.
    Start(
        "rx 0 01-00-00-01 A5-02-05 every 5\n"
        "rx 1 01-00-00-02 A5-38-08 every 5\n"
        "rx 2 01-00-00-03 A5-02-05 silent 700\n"
        "rx 3 01-00-00-04 A5-02-05 every 80000\n");
    model->Advance(t0 + 10s);
    const auto data = Read(0, 50, t0 + 10s);
    EXPECT_EQ(data[0 * 10 + DError], 0);
    EXPECT_EQ(data[1 * 10 + DError], 3);  // a profile the gateway cannot decode
    EXPECT_EQ(data[2 * 10 + DError], 7);  // ten minutes without a telegram
    EXPECT_GE(data[2 * 10 + DSeconds], 700);
    EXPECT_EQ(data[3 * 10 + DError], 1);  // waiting for the first telegram
    // 255 is what a channel without any device reports.
    EXPECT_EQ(data[4 * 10 + DError], 255);
}

TEST_F(ModelTest, OnlyAReadOverRegister901DropsTheReportedEntries) {
    Start("rx 0 01-00-00-01 A5-02-05 every 5");
    // Telegram forces one telegram now on the given Rx channel and returns whether a device sits
    // there.
    ASSERT_TRUE(model->Telegram(0, t0));
    ASSERT_TRUE(model->Telegram(0, t0 + 1s));
    // A one-word read at 900 shows the oldest entry's channel but does not reach 901, so nothing
    // is dropped yet and the next read still sees both entries.
    EXPECT_EQ(Read(900, 1, t0 + 2s)[0], 0);
    // This read covers 901, so after reporting a depth of 2 it drops the entry from t0.
    EXPECT_EQ(Read(900, 100, t0 + 2s)[CRxStack], 2);
    const auto second = Read(900, 100, t0 + 2s);
    EXPECT_EQ(second[CRxStack], 1);
    // The remaining entry came at t0 + 1 s and is read at t0 + 2 s, an age of 1 s.
    EXPECT_EQ(second[CRxAge], 100);  // 1 s in 10 ms units
    EXPECT_EQ(Read(900, 100, t0 + 2s)[CRxChannel], NoEntry);
}

TEST_F(ModelTest, TeachInCounter) {
    Start("");
    // The counter's offset inside the 70-word service block read from Service.
    const uint16_t counter = TeachCounter - Service;
    // Before any teach-in the counter holds TeachNoData, not 0.
    EXPECT_EQ(Read(Service, 70, t0)[counter], TeachNoData);

    TeachInDevice device{*ParseId("05-44-55-66"), std::nullopt, 60};
    model->TeachIn(device, t0);
    auto service = Read(Service, 70, t0);
    // A new device starts the counter at 0; it rises once the block has been read and again when
    // the same device teaches in again, while a different device sets it back to 0.
    EXPECT_EQ(service[counter], 0);
    // A teach-in without an EEP reports NotSupplied for both function and type, while the
    // manufacturer passes through unchanged.
    EXPECT_EQ(service[TeachFunc - Service], NotSupplied);
    EXPECT_EQ(service[TeachType - Service], NotSupplied);
    EXPECT_EQ(service[TeachManufacturer - Service], 60);
    EXPECT_EQ(Read(Service, 70, t0)[counter], 1);  // once read
    model->TeachIn(device, t0);
    EXPECT_EQ(Read(Service, 70, t0)[counter], 2);  // the same device again
    model->TeachIn({*ParseId("05-11-22-33"), ParseEep("A5-02-05"), 10}, t0);
    service = Read(Service, 70, t0);
    EXPECT_EQ(service[counter], 0);
    EXPECT_EQ(service[TeachFunc - Service], 0x02);
}

TEST_F(ModelTest, CommandRegisterStoresAndDeletesChannels) {
    Start("");
    // StoreTeachIn + 5 targets Rx channel 5; it is refused here because there is no teach-in to
    // store.
    Write(Command, {StoreTeachIn + 5}, t0);
    EXPECT_EQ(image[CommandStatus], CommandRefused);  // no teach-in heard yet

    model->TeachIn({*ParseId("05-44-55-66"), std::nullopt, 60}, t0);
    Write(Command, {StoreTeachIn + 5}, t0);
    EXPECT_EQ(image[CommandStatus], CommandDone);
    // Channel 5's ID block starts at 450 (Rx IDs start at 400, 10 words per channel), and its data
    // block at 50 reports 1 until a first telegram comes.
    const auto id = Read(450, 7, t0);
    EXPECT_EQ(id, (std::vector<uint16_t>{0x66, 0x55, 0x44, 0x05, 0xA5, 0x0F, 0x0F}));
    EXPECT_EQ(Read(50, 10, t0)[DError], 1);

    Write(Command, {DeleteRx + 5}, t0);
    // Deleting the channel fills its ID with 0xFF and makes its data block report 255 again.
    EXPECT_EQ(Read(450, 4, t0), (std::vector<uint16_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Read(50, 10, t0)[DError], 255);
}

TEST_F(ModelTest, SendOptions) {
    Start(
        "rx 0 01-00-00-09 F6-02-01 every 80000\n"
        "tx 0 01-8A-2B-3C 05-10-20-01 D2-01-12 values 1 100 0 0 0 0 0 learn 1\n"
        "tx 1 01-8A-2B-3D 01-00-00-09 A5-02-05\n"
        "tx 2 01-8A-2B-3E 01-00-00-09 A5-02-05\n"
        "tx 3 01-8A-2B-3F FF-FF-FF-FF A5-02-05\n");
    const uint16_t send0 = Tx + TSend;
    // Send option 1 sends once: the stack gets a Tx entry with the learn flag and values, and the
    // register goes back to 0.
    Write(send0, {1}, t0);
    auto change = Read(900, 100, t0);
    EXPECT_EQ(change[CTxChannel], 0);
    EXPECT_EQ(change[CTxLearn], 1);
    EXPECT_EQ(change[CTxValues + 1], 100);
    EXPECT_EQ(image[send0], 0);  // sent once

    // Tx channels lie 20 words apart, so these are the send registers of channels 1 and 2.
    Write(Tx + 20 + TSend, {2}, t0);  // answer the first telegram of 01-00-00-09
    Write(Tx + 40 + TSend, {3}, t0);  // answer every one
    ASSERT_TRUE(model->Telegram(0, t0));
    ASSERT_TRUE(model->Telegram(0, t0));
    int sentBy1 = 0, sentBy2 = 0;
    // Each read over the stack drops the reported entry, so the loop drains it until the Tx part
    // is empty; two forced telegrams must give one answer from channel 1 and two from channel 2.
    for (change = Read(900, 100, t0); change[CTxChannel] != NoEntry; change = Read(900, 100, t0)) {
        sentBy1 += change[CTxChannel] == 1;
        sentBy2 += change[CTxChannel] == 2;
    }
    EXPECT_EQ(sentBy1, 1);
    EXPECT_EQ(sentBy2, 2);

    Write(send0, {105}, t0);  // this channel now, the next after 300 ms
    // Channel 0 is reported at once; nothing follows at 250 ms, and channel 1 comes at 300 ms.
    EXPECT_EQ(Read(900, 100, t0)[CTxChannel], 0);
    model->Advance(t0 + 250ms);
    EXPECT_EQ(Read(900, 100, t0 + 250ms)[CTxChannel], NoEntry);
    model->Advance(t0 + 300ms);
    EXPECT_EQ(Read(900, 100, t0 + 300ms)[CTxChannel], 1);
}

TEST_F(ModelTest, RequestsOutsideTheMapAndBadValuesAreRefused) {
    Start("");
    struct Case {
        uint16_t start;
        uint16_t count;
        int exception;
    };
    // Each pair tests one edge of a readable range: 2300 + 100 ends at 2399 and is accepted, while
    // 2350 + 51 reaches 2400 and is refused; 1375 is refused even for a single word.
    for (const Case& c :
         {Case{0, 100, 0}, Case{700, 100, 0}, Case{800, 2, IllegalAddress}, Case{1000, 120, 0},
          Case{1100, 21, IllegalAddress}, Case{2300, 100, 0}, Case{2350, 51, IllegalAddress},
          Case{5700, 100, 0}, Case{5750, 51, IllegalAddress}, Case{1375, 1, IllegalAddress}}) {
        EXPECT_EQ(model->CheckRead(c.start, c.count), c.exception) << c.start << " " << c.count;
    }
    struct WriteCase {
        uint8_t function;
        uint16_t start;
        std::vector<uint16_t> values;
        int exception;
    };
    // Writes are checked by address, function and value: a register can be writable yet refuse a
    // value (Repeater 3, baud 100), a block can accept only function 16 (BootBlock), and read-only
    // areas such as 0, 2000 and SwVersion refuse any write.
    const WriteCase writes[] = {
        {6, Repeater, {2}, 0},
        {6, Repeater, {3}, IllegalValue},
        {6, Com0Address, {0}, IllegalValue},
        {6, Com0Baud, {1152}, 0},
        {6, Com0Baud, {100}, IllegalValue},
        {6, Com1Delay, {201}, IllegalValue},
        {6, SwVersion, {1}, IllegalAddress},
        {6, Command, {0x1234}, IllegalValue},
        {6, Command, {DeleteRx + 39}, 0},
        {6, Tx + 39 * 20 + TSend, {4}, IllegalValue},
        {6, Tx + TSend, {111}, 0},
        {6, 2000, {1}, IllegalAddress},
        {6, 0, {1}, IllegalAddress},
        {16, 400, std::vector<uint16_t>(100, 0xFF), 0},
        {16, BootErase, {32}, 0},
        {16, BootErase, {31}, IllegalValue},
        {16, BootBlock, std::vector<uint16_t>(111), 0},
        {6, BootBlock, {0}, IllegalAddress},
    };
    for (const WriteCase& w : writes) {
        EXPECT_EQ(model->CheckWrite(w.function, w.start, w.values), w.exception) << w.start;
    }
}

TEST_F(ModelTest, RestartIsSilentThenReportsTheBootResult) {
    Start("");
    // The model stays in its restart from t0 until exactly t0 + 300 ms; with no firmware sent, the
    // status then reads BootNoAction.
    Write(Command, {Restart}, t0);
    EXPECT_TRUE(model->Restarting());
    model->Advance(t0 + 299ms);
    EXPECT_TRUE(model->Restarting());
    model->Advance(t0 + 300ms);
    EXPECT_FALSE(model->Restarting());
    EXPECT_EQ(image[CommandStatus], BootNoAction);
}

TEST_F(ModelTest, EachDeviceDriftsOnItsOwnThroughARestart) {
    Start(
        "rx 0 01-00-00-01 A5-02-05 every 80000\n"
        "rx 1 01-00-00-02 A5-02-05 every 80000\n");
    // Each forced telegram may move a channel's first value word by at most 1; at step 150 a
    // restart and 300 ms pass between two telegrams, and the readings must still continue from
    // where they were.
    std::array<int, 2> last{};
    Clock::time_point now = t0;
    for (int i = 0; i < 300; ++i) {
        if (i == 150) {
            Write(Command, {Restart}, now);
            now += 300ms;
            model->Advance(now);
            ASSERT_FALSE(model->Restarting());
        }
        for (int n : {0, 1}) {
            ASSERT_TRUE(model->Telegram(n, now));
            if (i > 0) {
                EXPECT_LE(std::abs(Value1Of(n) - last[n]), 1) << "channel " << n << " " << i;
            }
            last[n] = Value1Of(n);
        }
    }
}

// The value words of every channel, second by second, over two minutes of the default floor.
std::vector<uint16_t> ValuesOverTwoMinutes(uint32_t seed) {
    // Builds its own model on a fresh image and samples 120 one-second steps, taking the first 6
    // data words of every channel each time: 120 × Channels × 6 words.
    std::vector<uint16_t> image(ImageSize);
    const Clock::time_point start = Clock::time_point{} + 1h;
    GatewayModel model(std::span<uint16_t>(image), DefaultScenario(), seed, 300ms, start);
    std::vector<uint16_t> values;
    for (Clock::time_point now = start; now < start + 2min; now += 1s) {
        model.Advance(now);
        for (int n = 0; n < Channels; ++n) {
            const auto data = image.begin() + RxData + RxWords * n;
            values.insert(values.end(), data, data + 6);
        }
    }
    return values;
}

TEST(Model, TheSameSeedGivesTheSameReadings) {
    // The same seed must reproduce every word, and a different seed must change at least one.
    const auto once = ValuesOverTwoMinutes(7);
    EXPECT_EQ(once, ValuesOverTwoMinutes(7));
    EXPECT_NE(once, ValuesOverTwoMinutes(8));
}

// One reading of a telegram in the unit it is read in; none when the telegram lacks it.
using ReadingOf = std::function<std::optional<double>(const Telegram&)>;

ReadingOf Word(int index, double unit) {
    // The word is read as signed, then scaled: 215 with unit 0.1 gives 21.5, and 0xFFFF with unit
    // 1 gives -1.
    return [=](const Telegram& t) { return static_cast<int16_t>(t.values[index]) * unit; };
}

// Amperes: with the divisor flag set the word counts tenths.
ReadingOf Current(int index) {
    // Word 1234 reads 123.4 A when values[4] is nonzero and 1234 A when it is zero.
    return [=](const Telegram& t) { return t.values[index] * (t.values[4] ? 0.1 : 1.0); };
}

// Watt-hours, in measurement telegrams only.
std::optional<double> Energy(const Telegram& t) {
    // Only telegrams whose first word is 7 carry energy; the 32-bit count is low word first, so
    // words 0x0001 and 0x0002 give 131073.
    if (t.values[0] != 7) return std::nullopt;
    return t.values[1] | t.values[2] << 16;
}

// Telegram after telegram of one device, from a random generator as the model's.
std::vector<Telegram> TelegramsOf(const char* eep, int count) {
    // A fixed seed 5 makes every case see the same sequence; the same readings object is handed to
    // each MakeTelegram call.
    std::mt19937 rng(5);
    DeviceReadings readings;
    std::vector<Telegram> telegrams;
    for (int i = 0; i < count; ++i)
        telegrams.push_back(MakeTelegram(*ParseEep(eep), readings, rng));
    return telegrams;
}

TEST(Telegrams, MeasurementsDriftWithinTheirRange) {
    struct Case {
        const char* eep;
        const char* what;
        ReadingOf reading;
        double low, high, step;
        bool onlyRises = false;
    };
    const Case cases[] = {
        {"A5-02-05", "temperature", Word(0, 0.1), 18, 26, 0.1},
        {"A5-04-01", "temperature", Word(0, 0.1), 18, 26, 0.1},
        {"A5-04-01", "humidity", Word(1, 0.1), 30, 65, 0.5},
        {"A5-07-01", "supply voltage", Word(1, 0.1), 2.8, 3.4, 0.1},
        {"A5-07-03", "illuminance", Word(2, 1), 50, 900, 10},
        {"A5-09-04", "CO2", Word(0, 1), 450, 1200, 10},
        {"A5-09-04", "humidity", Word(1, 0.1), 30, 60, 0.5},
        {"A5-09-04", "temperature", Word(2, 0.1), 18, 26, 0.2},
        {"A5-09-05", "VOC", Word(0, 1), 100, 3000, 20},
        {"D2-32-00", "current", Current(0), 0, 160, 1},
        {"D2-32-02", "third current", Current(2), 0, 160, 1},
        {"D2-01-12", "energy", Energy, 1000, 250000, 5, true},
    };
    // Allows for float error from scaling by 0.1, so a reading of exactly 26.0 or a step of
    // exactly 0.1 is not failed.
    constexpr double rounding = 1e-6;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.eep) + " " + c.what);
        std::vector<double> seen;
        for (const Telegram& t : TelegramsOf(c.eep, 2000)) {
            const std::optional<double> value = c.reading(t);
            // Telegrams without this reading are skipped and do not become the previous value, so
            // energy steps are measured between measurement telegrams only.
            if (!value) continue;
            EXPECT_GE(*value, c.low - rounding);
            EXPECT_LE(*value, c.high + rounding);
            if (!seen.empty()) {
                const double change = *value - seen.back();
                EXPECT_LE(std::abs(change), c.step + rounding) << seen.back() << " to " << *value;
                if (c.onlyRises) {
                    EXPECT_GE(change, 0);
                }
            }
            seen.push_back(*value);
        }
        const auto [least, most] = std::minmax_element(seen.begin(), seen.end());
        // The reading must cover more than two steps over 2000 telegrams, for example more than
        // 0.2 degrees for A5-02-05.
        EXPECT_GT(*most - *least, 2 * c.step);  // it does wander
    }
}

TEST(Telegrams, SwitchesToggle) {
    struct Case {
        const char* eep;
        const char* what;
        std::function<std::optional<bool>(const Telegram&)> state;
    };
    const Case cases[] = {
        {"A5-07-01", "motion", [](const Telegram& t) { return t.values[0] == 1; }},
        {"F6-02-01", "pressed", [](const Telegram& t) { return t.values[1] == 1; }},
        {"D5-00-01", "closed", [](const Telegram& t) { return t.values[0] == 1; }},
        {"D2-01-12", "output on",
         [](const Telegram& t) -> std::optional<bool> {
             if (t.values[0] != 4) return std::nullopt;  // a measurement
             return t.values[1] == 100;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.eep) + " " + c.what);
        std::optional<bool> last;
        // Every telegram that carries the state must flip it from the one before.
        for (const Telegram& t : TelegramsOf(c.eep, 40)) {
            const std::optional<bool> state = c.state(t);
            if (!state) continue;
            if (last) {
                EXPECT_NE(*state, *last);
            }
            last = state;
        }
    }
}

// Firmware blocks as the updater sends them: number, length, 216 bytes.
std::vector<std::array<uint16_t, 111>> Blocks(const std::vector<uint8_t>& image) {
    std::vector<std::array<uint16_t, 111>> blocks;
    // One block more than the whole 216-byte blocks, so 600 bytes give 3 blocks, and a size of
    // exactly 648 would give 4, the last being all 0xFF.
    const size_t count = image.size() / 216 + 1;
    for (size_t n = 0; n < count; ++n) {
        std::array<uint16_t, 111> words{};
        // Word 0 is the block number and words 1 and 2 the image size, high then low; words 3 to
        // 110 hold 108 byte pairs, high byte first, padded with 0xFF past the end.
        words[0] = static_cast<uint16_t>(n);
        words[1] = static_cast<uint16_t>(image.size() >> 16);
        words[2] = static_cast<uint16_t>(image.size() & 0xFFFF);
        for (size_t i = 0; i < 108; ++i) {
            const size_t at = n * 216 + 2 * i;
            const uint8_t high = at < image.size() ? image[at] : 0xFF;
            const uint8_t low = at + 1 < image.size() ? image[at + 1] : 0xFF;
            words[3 + i] = static_cast<uint16_t>(high << 8 | low);
        }
        blocks.push_back(words);
    }
    return blocks;
}

TEST(BootLoader, ResultsOfAnUpdate) {
    std::vector<uint8_t> image(600, 0x11);
    const std::string marker = "FWVER0216";
    std::copy(marker.begin(), marker.end(), image.begin() + 100);
    const auto blocks = Blocks(image);
    ASSERT_EQ(blocks.size(), 3u);

    BootLoader boot;
    // A restart before any erase reports no action.
    EXPECT_EQ(boot.Restart().result, BootNoAction);

    boot.Erase();
    for (const auto& block : blocks)
        boot.Block(block);
    // Repeating the last block must not spoil the result, which reports version 216, as in the
    // marker placed at offset 100.
    boot.Block(blocks.back());  // sent again after a lost reply
    const auto first = boot.Restart();
    EXPECT_EQ(first.result, BootReprogrammed);
    EXPECT_EQ(first.version, 216);

    boot.Erase();
    for (const auto& block : blocks)
        boot.Block(block);
    // Sending the identical image again reports BootSame, not a new programming.
    EXPECT_EQ(boot.Restart().result, BootSame);

    boot.Erase();
    boot.Block(blocks[0]);
    boot.Block(blocks[2]);  // block 1 missing
    // A missing block, in the middle or at the end, ends in BootCrcError.
    EXPECT_EQ(boot.Restart().result, BootCrcError);

    boot.Erase();
    boot.Block(blocks[0]);
    boot.Block(blocks[1]);  // the last block never came
    EXPECT_EQ(boot.Restart().result, BootCrcError);
}

TEST(Scenario, DefaultInstallationAndErrors) {
    const Scenario scenario = DefaultScenario();
    // The default scenario fills 25 Rx channels and has four teach-ins, in this manufacturer
    // order, every 20 s.
    EXPECT_EQ(scenario.rx.size(), 25u);
    EXPECT_GE(scenario.tx.size(), 3u);
    std::vector<uint16_t> manufacturers;
    for (const auto& t : scenario.teachIns)
        manufacturers.push_back(t.manufacturer);
    EXPECT_EQ(manufacturers, (std::vector<uint16_t>{10, 60, 70, 9999}));
    EXPECT_EQ(scenario.teachEverySeconds, 20);

    std::string error;
    EXPECT_FALSE(ParseScenario("rx 40 01-00-00-01 A5-02-05", error));
    EXPECT_EQ(error, "line 1: bad channel, ID or EEP");
    EXPECT_FALSE(ParseScenario("\nservice 999 1", error));
    EXPECT_EQ(error, "line 2: bad register or value");
    // A missing number after "every" and an unknown keyword are refused too.
    EXPECT_FALSE(ParseScenario("rx 1 01-00-00-01 A5-02-05 every", error));
    EXPECT_FALSE(ParseScenario("fly", error));
}

}  // namespace
