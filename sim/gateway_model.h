#pragma once

// The simulated gateway behind its registers: devices that send telegrams, the
// change stacks, teach-in, the command register, Tx sends and the boot loader.
// The register image it keeps is the one libmodbus answers from.

#include "sim/boot_loader.h"
#include "sim/change_stacks.h"
#include "sim/gateway_registers.h"
#include "sim/scenario.h"

#include <chrono>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace gw {

class GatewayModel {
public:
    // Every restart reports this result, whatever the boot loader found.
    void ForceBootResult(uint16_t result) { forcedBootResult = result; }
    // The boot loader is busy this long after an erase, answering "busy" to everything.
    void SetEraseTime(std::chrono::milliseconds time) { eraseTime = time; }
    bool Erasing(Clock::time_point now) const { return now < eraseEnds; }
    GatewayModel(std::span<uint16_t> image, const Scenario& scenario, uint32_t seed,
                 std::chrono::milliseconds rebootTime, Clock::time_point now);

    // Lets time pass: telegrams, teach-ins, chained sends and the end of a restart.
    void Advance(Clock::time_point now);
    Clock::time_point NextEvent() const;
    bool Restarting() const { return restartEnds.has_value(); }

    // 0 when the request may be served, else the Modbus exception code.
    int CheckRead(uint16_t start, uint16_t count) const;
    int CheckWrite(uint8_t function, uint16_t start, std::span<const uint16_t> values) const;

    void BeforeRead(uint16_t start, uint16_t count, Clock::time_point now);
    void AfterRead(uint16_t start, uint16_t count);
    void AfterWrite(uint8_t function, uint16_t start, uint16_t count, Clock::time_point now);

    // The USB port's message counters (COM2).
    void CountReceived();
    void CountSent();
    void CountError();

    // Operator commands; false when there is nothing to do it with.
    bool Telegram(int channel, Clock::time_point now);
    bool Send(int channel, Clock::time_point now);
    void TeachIn(const TeachInDevice& device, Clock::time_point now);

    std::string Status(Clock::time_point now) const;

private:
    struct RxRuntime {
        Id id{};
        Eep eep;
        DeviceReadings readings;  // what the device last sent; its next telegram moves on from it
        bool silent = false;
        int everySeconds = 10;
        std::optional<Clock::time_point> last;
        Clock::time_point next;
    };
    struct ChainedSend {
        Clock::time_point due;
        int channel;
    };

    uint16_t& R(uint16_t address) { return image[address]; }
    uint16_t R(uint16_t address) const { return image[address]; }
    Id RxIdOf(int channel) const;
    Eep RxEepOf(int channel) const;
    bool RxOccupied(int channel) const;
    bool RxDeviceChanged(int channel) const;
    Id TxDestination(int channel) const;
    bool TxEmpty(int channel) const;

    void Load(const Scenario& scenario, Clock::time_point now);
    void ResetChannel(int channel, Clock::time_point now);
    void Receive(int channel, Clock::time_point now);
    void RefreshRxData(Clock::time_point now);
    void Transmit(int channel, Clock::time_point now);
    void SendByOption(int channel, Clock::time_point now);
    void AnswerTelegramFrom(const Id& id, Clock::time_point now);
    void RunCommand(uint16_t command, Clock::time_point now);
    void FinishRestart(Clock::time_point now);
    void ScheduleTeachIns(Clock::time_point now);
    Clock::time_point Jittered(Clock::time_point from, int seconds);

    std::span<uint16_t> image;
    std::mt19937 rng;
    std::chrono::milliseconds rebootTime;
    std::array<RxRuntime, Channels> rx;
    std::vector<ChainedSend> chained;
    ChangeStacks stacks;
    BootLoader boot;
    std::optional<Clock::time_point> restartEnds;
    BootLoader::Outcome restartOutcome{};
    std::optional<uint16_t> forcedBootResult;
    std::chrono::milliseconds eraseTime{0};
    Clock::time_point eraseEnds;
    std::vector<TeachInDevice> teachIns;
    int teachEverySeconds = 0;
    size_t nextTeachIn = 0;
    Clock::time_point nextTeachTime;
    std::optional<Clock::time_point> teachRepeat;  // the same device once more, shortly after
};

}  // namespace gw
