#pragma once

// The wire between the console and the gateway: it cuts the console's bytes into
// requests, paces both directions at the line speed (ten bits per character) and
// spoils replies on purpose when told to.

#include "sim/change_stacks.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace gw {

struct Request {
    std::vector<uint8_t> bytes;
    Clock::time_point sent;     // when the console sent its first byte
    Clock::time_point arrived;  // when the last byte is through the wire
};

class Wire {
public:
    // bitsPerSecond 0: unpaced.
    explicit Wire(uint32_t bitsPerSecond);

    // Bytes from the console, and the requests complete by now.
    void FromConsole(const std::vector<uint8_t>& bytes, Clock::time_point now);
    std::optional<Request> TakeRequest(Clock::time_point now);

    // A reply to send, starting when the request has arrived; extra delay on top.
    void Queue(const std::vector<uint8_t>& reply, Clock::time_point from);
    // The reply bytes due by now.
    std::vector<uint8_t> Due(Clock::time_point now);

    // The next moment something happens on the wire, if anything waits.
    std::optional<Clock::time_point> NextEvent() const;

    void Clear();

private:
    std::chrono::nanoseconds CharacterTime() const;
    std::optional<size_t> FrameLength() const;

    uint32_t bitsPerSecond;
    std::vector<uint8_t> pending;  // console bytes not yet a whole request
    Clock::time_point firstByte;   // when the first pending byte is on the wire
    Clock::time_point firstRead;   // when it came from the console
    Clock::time_point lastByte;
    std::deque<std::pair<Clock::time_point, uint8_t>> outgoing;
    Clock::time_point lineFreeAt;
};

// The faults the wire injects, each on the given share of replies.
class Faults {
public:
    enum class Kind { None, Busy, Drop, Corrupt, Truncate, Extra, Delay, Forget };

    explicit Faults(uint32_t seed) : rng(seed) {}

    // Applies "KIND [ARGS]" as given on stdin or with --fault; false if not understood.
    bool Configure(const std::string& text, Clock::time_point now);

    bool Silent(Clock::time_point now) const { return now < silentUntil; }
    // The fault to apply to the next reply, if one is drawn.
    Kind Draw();
    std::chrono::milliseconds Delay() const { return delay; }
    // Spoils a reply for the drawn kind (corrupt, truncate, extra).
    void Spoil(Kind kind, std::vector<uint8_t>& reply);

    std::string Describe() const;

private:
    std::mt19937 rng;
    double busy = 0, drop = 0, corrupt = 0, truncate = 0, extra = 0, delayed = 0, forget = 0;
    std::chrono::milliseconds delay{0};
    Clock::time_point silentUntil;
    Kind nextKind = Kind::None;  // the fault of the next replies, one each
    int nextCount = 0;
};

}  // namespace gw
