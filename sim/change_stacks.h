#pragma once

// The gateway's two stacks of recent telegrams, received and sent, reported one
// entry each through the current-change block (900 .. 999).

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <span>

namespace gw {

using Clock = std::chrono::steady_clock;

struct ReceivedEntry {
    uint16_t channel = 0;
    std::array<uint16_t, 10> data{};  // the channel's Rx data block at that moment
    std::array<uint16_t, 7> id{};     // ID0 .. ID3, RORG, FUNC, TYPE
    std::array<uint16_t, 10> raw{};
    Clock::time_point time;
};

struct SentEntry {
    uint16_t channel = 0;
    std::array<uint16_t, 19> words{};  // the Tx block words 0 .. 18 (IDs, EEP, values, learn)
    Clock::time_point time;
};

class ChangeStacks {
public:
    static constexpr size_t Depth = 40;

    void PushReceived(const ReceivedEntry& entry);
    void PushSent(const SentEntry& entry);

    // Writes the block 900 .. 999 as of now and remembers what it reported.
    void Report(std::span<uint16_t, 100> block, Clock::time_point now);
    // A read that covered register 901: the reported entries are taken off.
    void DropReported();

    void Clear();
    size_t ReceivedCount() const { return received.size(); }
    size_t SentCount() const { return sent.size(); }

private:
    std::deque<ReceivedEntry> received;  // oldest first
    std::deque<SentEntry> sent;
    bool receivedOverflow = false;
    bool reportedReceived = false;
    bool reportedSent = false;
};

}  // namespace gw
