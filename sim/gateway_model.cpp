/*
 * Simulates the gateway through its register image: Load fills it from a scenario, and Advance
 * runs the timed events (periodic receptions on each Rx channel, chained sends, repeated teach-in
 * telegrams, the end of a restart). NextEvent tells the caller when Advance next has something to
 * do. A Modbus request is first checked by CheckRead or CheckWrite; BeforeRead and AfterRead then
 * bracket a read, and AfterWrite follows a stored write, refreshing computed registers, consuming
 * the change stacks and acting on commands, boot-loader writes and send options.
 */
#include "sim/gateway_model.h"

#include <algorithm>
#include <sstream>

namespace gw {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr auto SilenceLimit = std::chrono::minutes(10);  // error 7 after this long unheard
constexpr auto TeachRepeatAfter = seconds(2);

bool Covers(uint16_t start, uint16_t count, uint16_t address) {
    // The sum is computed in int, so a range running past 65535 does not wrap around.
    return address >= start && address < start + count;
}

bool Within(uint16_t start, uint16_t count, uint16_t low, uint16_t end) {
    // The whole range must lie inside [low, end); as in Covers, the sum is done in int.
    return start >= low && start + count <= end;
}

bool IsChain(uint16_t option) { return option >= 101 && option <= 111; }

bool ValidSetting(uint16_t address, uint16_t value) {
    // Only these sixteen values are accepted for either baud register.
    static constexpr uint16_t codes[] = {12,  18,  24,  48,  72,  96,   144,  192,
                                         288, 384, 560, 576, 768, 1152, 1280, 2304};
    switch (address) {
        case Com0Address:
        case Com1Address: return value >= 1 && value <= 247;
        case Com0Baud:
        case Com1Baud:
            return std::find(std::begin(codes), std::end(codes), value) != std::end(codes);
        case Com0Stop:
        case Com1Stop: return value == 1 || value == 2;
        case Com0Parity:
        case Com1Parity: return value <= 2;
        case Com0Delay:
        case Com1Delay: return value <= 200;
        case Repeater: return value <= 2;
        // Any other address is refused, so only the settings listed above may be passed here.
        default: return false;
    }
}

bool ValidCommand(uint16_t value) {
    // Restart, or StoreTeachIn or DeleteRx plus a channel below Channels; RunCommand takes the
    // channel from the low byte.
    return value == Restart || (value >= StoreTeachIn && value < StoreTeachIn + Channels) ||
           (value >= DeleteRx && value < DeleteRx + Channels);
}

}  // namespace

// The model works on the caller's register array through a span and does not own it; the array
// must cover every address used here.
GatewayModel::GatewayModel(std::span<uint16_t> registers, const Scenario& scenario, uint32_t seed,
                           milliseconds restartTime, Clock::time_point now)
    : image(registers), rng(seed), rebootTime(restartTime) {
    Load(scenario, now);
}

void GatewayModel::Load(const Scenario& scenario, Clock::time_point now) {
    // The register image is cleared first, so a reload starts from the defaults below rather than
    // from the previous state.
    std::fill(image.begin(), image.end(), 0);
    // A factory-fresh gateway.
    R(SwVersion) = 210;
    R(HwVersion) = 100;
    R(Com0Address) = R(Com1Address) = 1;
    R(Com0Baud) = R(Com1Baud) = 1152;
    R(Com0Stop) = R(Com1Stop) = 1;
    R(TransceiverApp) = 0x0208;
    R(TransceiverApi) = 0x0103;
    R(TeachCounter) = TeachNoData;
    // The console shows 1024 .. 1027 in order as the ID text: most significant first.
    for (int k = 0; k < 4; ++k)
        R(TransceiverId0 + k) = scenario.transceiver[3 - k];
    for (int n = 0; n < Channels; ++n) {
        for (int k = 0; k < 4; ++k)
            R(RxId + RxWords * n + k) = 0xFF;
        ResetChannel(n, now);
    }
    for (const auto& [address, value] : scenario.service)
        R(address) = value;

    for (const RxAssignment& a : scenario.rx) {
        const uint16_t base = RxId + RxWords * a.channel;
        for (int k = 0; k < 4; ++k)
            R(base + k) = a.id[k];
        R(base + IRorg) = a.eep.rorg;
        R(base + IFunc) = a.eep.func;
        R(base + IType) = a.eep.type;
        // Reset again now that ID and EEP are in place, so the runtime record takes on this device
        // and its data blocks start empty.
        ResetChannel(a.channel, now);
        RxRuntime& channel = rx[a.channel];
        channel.everySeconds = a.everySeconds;
        // First telegrams spread over the devices' intervals, as in a running building.
        channel.next =
            now + milliseconds(std::uniform_int_distribution<int>(300, a.everySeconds * 1000)(rng));
        if (a.silentFor) {
            // Heard a while ago, then gone quiet.
            channel.silent = true;
            // One telegram fills the data and raw blocks; both change stacks are then cleared and
            // the time of hearing is moved back, so the channel looks long silent, and the silent
            // flag keeps Advance from scheduling it.
            Receive(a.channel, now);
            stacks.Clear();
            channel.last = now - seconds(*a.silentFor);
            R(RxData + RxWords * a.channel + DCounter) = 42;
        }
    }
    for (const TxDefinition& tx : scenario.tx) {
        std::copy(tx.words.begin(), tx.words.end(), image.begin() + Tx + TxWords * tx.channel);
    }
    teachIns = scenario.teachIns;
    teachEverySeconds = scenario.teachEverySeconds;
    ScheduleTeachIns(now);
    RefreshRxData(now);
}

Id GatewayModel::RxIdOf(int n) const {
    Id id;
    for (int k = 0; k < 4; ++k)
        id[k] = static_cast<uint8_t>(R(RxId + RxWords * n + k));
    return id;
}

Eep GatewayModel::RxEepOf(int n) const {
    const uint16_t base = RxId + RxWords * n;
    return {static_cast<uint8_t>(R(base + IRorg)), static_cast<uint8_t>(R(base + IFunc)),
            static_cast<uint8_t>(R(base + IType))};
}

bool GatewayModel::RxOccupied(int n) const { return RxIdOf(n) != Id{0xFF, 0xFF, 0xFF, 0xFF}; }

// Whether the channel's registers name another device than the one it last heard of.
bool GatewayModel::RxDeviceChanged(int n) const {
    // Compares with the ID and EEP recorded by ResetChannel; AfterWrite resets a channel only when
    // a write changed its device.
    return rx[n].id != RxIdOf(n) || !(rx[n].eep == RxEepOf(n));
}

Id GatewayModel::TxDestination(int n) const {
    Id id;
    for (int k = 0; k < 4; ++k)
        id[k] = static_cast<uint8_t>(R(Tx + TxWords * n + TDestination + k));
    return id;
}

bool GatewayModel::TxEmpty(int n) const {
    const uint16_t base = Tx + TxWords * n;
    // Only the first eight words are inspected; the channel counts as defined when any of them is
    // nonzero.
    return std::all_of(image.begin() + base, image.begin() + base + 8,
                       [](uint16_t w) { return w == 0; });
}

Clock::time_point GatewayModel::Jittered(Clock::time_point from, int secondsApart) {
    // For example, secondsApart 10 gives 7000 to 13000 ms; the 200 ms floor applies when
    // secondsApart is 0.
    const int ms = std::uniform_int_distribution<int>(secondsApart * 700, secondsApart * 1300)(rng);
    return from + milliseconds(std::max(ms, 200));
}

// A new device on the channel, or none: nothing heard from it yet. The same device after
// a restart keeps its readings: restarting the gateway changes nothing in the room.
void GatewayModel::ResetChannel(int n, Clock::time_point now) {
    RxRuntime& channel = rx[n];
    // The change must be tested before id and eep are overwritten below.
    if (RxDeviceChanged(n)) channel.readings = {};
    channel.id = RxIdOf(n);
    channel.eep = RxEepOf(n);
    channel.silent = false;
    channel.last.reset();
    channel.next = Jittered(now, 2);
    // This also zeroes the counter and seconds words of the data block.
    std::fill_n(image.begin() + RxData + RxWords * n, RxWords, 0);
    std::fill_n(image.begin() + RxRaw + RxWords * n, RxWords, 0);
}

void GatewayModel::Receive(int n, Clock::time_point now) {
    const Eep eep = RxEepOf(n);
    const Id id = RxIdOf(n);
    const bool decoded = IsSupported(eep);
    const gw::Telegram telegram =
        decoded ? MakeTelegram(eep, rx[n].readings, rng) : MakeUndecodedTelegram(eep, rng);

    const uint16_t data = RxData + RxWords * n;
    for (int v = 0; v < 6; ++v)
        R(data + v) = decoded ? telegram.values[v] : 0;
    R(data + DSignal) = static_cast<uint16_t>(std::uniform_int_distribution<int>(40, 95)(rng));
    // The cast wraps the counter from 65535 to 0.
    R(data + DCounter) = static_cast<uint16_t>(R(data + DCounter) + 1);
    R(data + DSeconds) = 0;
    R(data + DError) = decoded ? 0 : 3;
    const auto raw = RawBlock(id, eep, telegram);
    std::copy(raw.begin(), raw.end(), image.begin() + RxRaw + RxWords * n);
    rx[n].last = now;

    ReceivedEntry entry;
    entry.channel = static_cast<uint16_t>(n);
    std::copy_n(image.begin() + data, RxWords, entry.data.begin());
    // The first seven words of the channel's ID block.
    std::copy_n(image.begin() + RxId + RxWords * n, 7, entry.id.begin());
    entry.raw = raw;
    entry.time = now;
    stacks.PushReceived(entry);
    // Any Tx channel with send option 2 or 3 whose destination is this device sends in reply.
    AnswerTelegramFrom(id, now);
}

// Seconds since the last telegram and the error code, as of now.
void GatewayModel::RefreshRxData(Clock::time_point now) {
    for (int n = 0; n < Channels; ++n) {
        const uint16_t data = RxData + RxWords * n;
        const RxRuntime& channel = rx[n];
        if (!RxOccupied(n)) {
            // 255 marks an unused channel; its other words are left as they are.
            R(data + DError) = 255;
            continue;
        }
        if (!channel.last) {
            R(data + DSeconds) = 0;
            // Error 1 while nothing has been heard since the channel was reset.
            R(data + DError) = 1;
            continue;
        }
        const auto quiet = now - *channel.last;
        // Seconds saturate at 65535; for example, 70000 s of quiet reads 65535 with error 7.
        R(data + DSeconds) = static_cast<uint16_t>(
            std::min<long long>(std::chrono::duration_cast<seconds>(quiet).count(), 65535));
        // Strictly greater, so exactly ten minutes still reports 0 or 3.
        if (quiet > SilenceLimit)
            R(data + DError) = 7;
        else
            R(data + DError) = IsSupported(RxEepOf(n)) ? 0 : 3;
    }
}

void GatewayModel::Transmit(int n, Clock::time_point now) {
    SentEntry entry;
    entry.channel = static_cast<uint16_t>(n);
    std::copy_n(image.begin() + Tx + TxWords * n, entry.words.size(), entry.words.begin());
    entry.time = now;
    stacks.PushSent(entry);
}

// A send option just written: 1 sends once, 101 .. 111 send and chain on to the next channel.
void GatewayModel::SendByOption(int n, Clock::time_point now) {
    uint16_t& option = R(Tx + TxWords * n + TSend);
    // Other options, including 0, 2 and 3, neither send nor change the option here; 2 and 3 act in
    // AnswerTelegramFrom.
    if (TxEmpty(n) || (option != 1 && !IsChain(option))) return;
    Transmit(n, now);
    if (IsChain(option) && n + 1 < Channels) {
        // For example, option 101 chains after 100 ms and 111 after 600 ms; the last channel
        // chains to nothing.
        chained.push_back({now + milliseconds(100 + 50 * (option - 101)), n + 1});
    }
    // Cleared after sending; whether the chain goes further depends on the next channel's own
    // option, read in Advance when its send comes due.
    option = 0;
}

void GatewayModel::AnswerTelegramFrom(const Id& id, Clock::time_point now) {
    for (int n = 0; n < Channels; ++n) {
        uint16_t& option = R(Tx + TxWords * n + TSend);
        if ((option == 2 || option == 3) && !TxEmpty(n) && TxDestination(n) == id) {
            Transmit(n, now);
            // Option 2 answers once and clears itself; 3 stays set and answers every telegram from
            // that device.
            if (option == 2) option = 0;
        }
    }
}

void GatewayModel::TeachIn(const TeachInDevice& device, Clock::time_point now) {
    Id current;
    for (int k = 0; k < 4; ++k)
        current[k] = static_cast<uint8_t>(R(TeachId0 + k));
    uint16_t& counter = R(TeachCounter);
    // No data or a different device starts a new record with counter 0; the same device again
    // counts up, stopping at TeachCounterLimit.
    if (counter == TeachNoData || current != device.id) {
        for (int k = 0; k < 4; ++k)
            R(TeachId0 + k) = device.id[k];
        R(TeachRorg) = device.eep ? device.eep->rorg : 0xA5;
        R(TeachFunc) = device.eep ? device.eep->func : NotSupplied;
        R(TeachType) = device.eep ? device.eep->type : NotSupplied;
        R(TeachManufacturer) = device.manufacturer;
        counter = 0;
    } else {
        counter = static_cast<uint16_t>(std::min<int>(counter + 1, TeachCounterLimit));
    }
    R(TeachSignal) = static_cast<uint16_t>(std::uniform_int_distribution<int>(40, 80)(rng));
    (void)now;
}

void GatewayModel::ScheduleTeachIns(Clock::time_point now) {
    // At least one second, even when teachEverySeconds is 0 or negative.
    nextTeachTime = now + seconds(std::max(teachEverySeconds, 1));
    teachRepeat.reset();
}

void GatewayModel::RunCommand(uint16_t command, Clock::time_point now) {
    // Set before any work; only a refused store changes it here, while a restart's result arrives
    // in FinishRestart.
    R(CommandStatus) = CommandDone;
    if (command == Restart) {
        // The outcome is taken now but only applied in FinishRestart, after rebootTime;
        // forcedBootResult replaces the result code but not the version.
        restartOutcome = boot.Restart();
        if (forcedBootResult) restartOutcome.result = *forcedBootResult;
        restartEnds = now + rebootTime;
        return;
    }
    const int n = command & 0xFF;
    const uint16_t base = RxId + RxWords * n;
    if ((command & 0xFF00) == DeleteRx) {
        for (int k = 0; k < RxWords; ++k)
            R(base + k) = k < 4 ? 0xFF : 0;
        ResetChannel(n, now);
        return;
    }
    // Store the device last heard in a teach-in telegram.
    if (R(TeachCounter) == TeachNoData) {
        R(CommandStatus) = CommandRefused;
        return;
    }
    for (int k = 0; k < 4; ++k)
        R(base + k) = R(TeachId0 + k) & 0xFF;
    R(base + IRorg) = R(TeachRorg) & 0xFF;
    R(base + IFunc) = R(TeachFunc) & 0xFF;
    R(base + IType) = R(TeachType) & 0xFF;
    ResetChannel(n, now);
}

void GatewayModel::FinishRestart(Clock::time_point now) {
    restartEnds.reset();
    R(CommandStatus) = restartOutcome.result;
    if (restartOutcome.version) R(SwVersion) = *restartOutcome.version;
    stacks.Clear();
    chained.clear();
    // A restart empties the teach-in record and discards the stacks and pending chains;
    // ResetChannel keeps the readings of a channel whose device is unchanged.
    R(TeachCounter) = TeachNoData;
    for (int n = 0; n < Channels; ++n)
        ResetChannel(n, now);
    ScheduleTeachIns(now);
}

void GatewayModel::Advance(Clock::time_point now) {
    // The first Advance at or after the end of a restart finishes it and then goes on to the
    // normal events in the same call.
    if (restartEnds) {
        if (now < *restartEnds) return;  // the gateway is booting: nothing happens
        FinishRestart(now);
    }
    for (int n = 0; n < Channels; ++n) {
        RxRuntime& channel = rx[n];
        if (!RxOccupied(n) || channel.silent || now < channel.next) continue;
        Receive(n, now);
        // Scheduled from now rather than from the old due time, so a late Advance shifts the later
        // telegrams too.
        channel.next = Jittered(now, channel.everySeconds);
    }
    // The index only moves past entries that are not yet due; entries appended below are also
    // visited in this loop, but their due times lie ahead of now.
    for (size_t i = 0; i < chained.size();) {
        if (now < chained[i].due) {
            ++i;
            continue;
        }
        const int n = chained[i].channel;
        // Erased before the push_back below, which can invalidate positions in chained.
        chained.erase(chained.begin() + static_cast<long>(i));
        if (TxEmpty(n)) continue;
        Transmit(n, now);
        // The option is read when this channel sends; the chain ends at a channel that is empty or
        // whose option is not 101 to 111.
        const uint16_t option = R(Tx + TxWords * n + TSend);
        if (IsChain(option) && n + 1 < Channels) {
            chained.push_back({now + milliseconds(100 + 50 * (option - 101)), n + 1});
        }
    }
    if (!teachIns.empty() && teachEverySeconds > 0) {
        // The repeat goes before the next device, so each device is heard again 2 s later and its
        // teach-in counter goes up; for example, with three devices and nextTeachIn 0 the index is
        // 2, the one sent last.
        if (teachRepeat && now >= *teachRepeat) {
            TeachIn(teachIns[(nextTeachIn + teachIns.size() - 1) % teachIns.size()], now);
            teachRepeat.reset();
        }
        if (now >= nextTeachTime) {
            TeachIn(teachIns[nextTeachIn], now);
            nextTeachIn = (nextTeachIn + 1) % teachIns.size();
            nextTeachTime = now + seconds(teachEverySeconds);
            teachRepeat = now + TeachRepeatAfter;
        }
    }
}

Clock::time_point GatewayModel::NextEvent() const {
    // While restarting nothing else happens, so only the end of the restart counts.
    if (restartEnds) return *restartEnds;
    // Stays at max() when nothing is scheduled.
    Clock::time_point next = Clock::time_point::max();
    for (int n = 0; n < Channels; ++n) {
        if (RxOccupied(n) && !rx[n].silent) next = std::min(next, rx[n].next);
    }
    for (const ChainedSend& send : chained)
        next = std::min(next, send.due);
    if (!teachIns.empty() && teachEverySeconds > 0) {
        next = std::min(next, nextTeachTime);
        if (teachRepeat) next = std::min(next, *teachRepeat);
    }
    return next;
}

int GatewayModel::CheckRead(uint16_t start, uint16_t count) const {
    if (count == 0 || count > 125) return 0;  // libmodbus answers these itself
    // A read must lie wholly within one of these ranges, each with an exclusive end; anything else
    // is refused.
    const bool served = Within(start, count, RxData, RxId + 400) ||
                        Within(start, count, Changes, Service + ServiceServed) ||
                        Within(start, count, RxRaw, RxRaw + 400) ||
                        Within(start, count, Tx, Tx + 800);
    return served ? 0 : IllegalAddress;
}

int GatewayModel::CheckWrite(uint8_t function, uint16_t start,
                             std::span<const uint16_t> values) const {
    const auto count = static_cast<uint16_t>(values.size());
    // Any write touching the boot registers must be function 16 in an exact shape: the erase
    // register alone holding BootEraseValue, or the whole block.
    if (Covers(start, count, BootBlock) || Covers(start, count, BootErase)) {
        if (function == 16 && start == BootErase && count == 1) {
            return values[0] == BootEraseValue ? 0 : IllegalValue;
        }
        return function == 16 && start == BootBlock && count == BootBlockWords ? 0 : IllegalAddress;
    }
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t address = static_cast<uint16_t>(start + i);
        const uint16_t value = values[i];
        // The Rx ID area takes any value.
        if (address >= RxId && address < RxId + 400) continue;
        if (address >= Tx && address < Tx + 800) {
            // For example, address Tx + TxWords * 3 + TSend gives word TSend.
            const int word = (address - Tx) % TxWords;
            if (word == TSend && !(value <= 3 || IsChain(value))) return IllegalValue;
            if (word == TLearn && value > 1) return IllegalValue;
            continue;
        }
        if (address == Command) {
            if (!ValidCommand(value)) return IllegalValue;
            continue;
        }
        if (address == Com0Address || address == Com0Baud || address == Com1Address ||
            address == Com1Baud || address == Com0Stop || address == Com0Parity ||
            address == Com1Stop || address == Com1Parity || address == Com0Delay ||
            address == Com1Delay || address == Repeater) {
            if (!ValidSetting(address, value)) return IllegalValue;
            continue;
        }
        // The first word at any other address fails the whole write.
        return IllegalAddress;
    }
    return 0;
}

void GatewayModel::BeforeRead(uint16_t start, uint16_t count, Clock::time_point now) {
    // Refreshed only for reads starting below RxId; a read starting inside the ID area skips it.
    if (start < RxId) RefreshRxData(now);
    // Any read overlapping the change block rewrites it; entries are only taken off when AfterRead
    // finds register 901 covered.
    if (start < Changes + 100 && start + count > Changes) {
        stacks.Report(std::span<uint16_t, 100>(image.data() + Changes, 100), now);
    }
}

void GatewayModel::AfterRead(uint16_t start, uint16_t count) {
    if (Covers(start, count, Changes + 1)) stacks.DropReported();
    // The first read of a counter at 0 turns it into 1, and later repeats of that device count up
    // from there.
    if (Covers(start, count, TeachCounter) && R(TeachCounter) == 0) R(TeachCounter) = 1;
}

void GatewayModel::AfterWrite(uint8_t function, uint16_t start, uint16_t count,
                              Clock::time_point now) {
    // The boot loader alone handles erase and block writes; CheckWrite lets them through only in
    // these exact shapes.
    if (start == BootErase && count == 1) {
        boot.Erase();
        eraseEnds = now + eraseTime;
        return;
    }
    if (start == BootBlock && count == BootBlockWords) {
        boot.Block(
            std::span<const uint16_t, BootBlockWords>(image.data() + BootBlock, BootBlockWords));
        return;
    }
    if (Covers(start, count, Command)) RunCommand(R(Command), now);
    for (int n = 0; n < Channels; ++n) {
        const uint16_t idBase = RxId + RxWords * n;
        // A write overlapping the channel's ID block resets it only when the stored device
        // differs, so rewriting the same ID keeps its readings and counter.
        if (start < idBase + RxWords && start + count > idBase && RxDeviceChanged(n)) {
            ResetChannel(n, now);
        }
        const uint16_t sendOption = Tx + TxWords * n + TSend;
        // Sending happens on a single-register write of the send option or on a function-16 write
        // of exactly one whole channel block; other writes store the option without sending.
        const bool oneChannel = function == 16 && count == TxWords && start == Tx + TxWords * n;
        if ((function == 6 && start == sendOption) || oneChannel) SendByOption(n, now);
    }
}

void GatewayModel::CountReceived() { ++R(UsbCounters); }
void GatewayModel::CountSent() { ++R(UsbCounters + 1); }
void GatewayModel::CountError() { ++R(UsbCounters + 2); }

bool GatewayModel::Telegram(int channel, Clock::time_point now) {
    // Refused for a channel out of range or unused; otherwise a telegram is made at once, outside
    // the channel's schedule.
    if (channel < 0 || channel >= Channels || !RxOccupied(channel)) return false;
    Receive(channel, now);
    return true;
}

bool GatewayModel::Send(int channel, Clock::time_point now) {
    // An empty Tx channel sends nothing; otherwise a send is logged without changing its option.
    if (channel < 0 || channel >= Channels || TxEmpty(channel)) return false;
    Transmit(channel, now);
    return true;
}

std::string GatewayModel::Status(Clock::time_point now) const {
    std::ostringstream out;
    int occupied = 0;
    for (int n = 0; n < Channels; ++n)
        occupied += RxOccupied(n) ? 1 : 0;
    int defined = 0;
    for (int n = 0; n < Channels; ++n)
        defined += TxEmpty(n) ? 0 : 1;
    out << "rx channels in use " << occupied << ", tx channels defined " << defined << '\n'
        << "rx stack " << stacks.ReceivedCount() << ", tx stack " << stacks.SentCount() << '\n'
        << "teach-in counter " << R(TeachCounter) << ", software version " << R(SwVersion)
        << ", command status 0x" << std::hex << R(CommandStatus) << std::dec << '\n'
        << "usb messages received " << R(UsbCounters) << ", sent " << R(UsbCounters + 1)
        << ", in error " << R(UsbCounters + 2) << '\n';
    if (restartEnds) {
        out << "restarting, "
            << std::chrono::duration_cast<milliseconds>(*restartEnds - now).count() << " ms left\n";
    }
    return out.str();
}

}  // namespace gw
