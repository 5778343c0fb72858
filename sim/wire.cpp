#include "sim/wire.h"

#include <algorithm>
#include <sstream>

namespace gw {

namespace {

using namespace std::chrono_literals;

// A request that stops short is handed on after this much silence.
constexpr auto MinimumGap = 3ms;

}  // namespace

Wire::Wire(uint32_t speed) : bitsPerSecond(speed) {}

std::chrono::nanoseconds Wire::CharacterTime() const {
    if (bitsPerSecond == 0) return 0ns;
    return std::chrono::nanoseconds(10'000'000'000LL / bitsPerSecond);
}

// The length of the request in pending, once its function code tells it.
std::optional<size_t> Wire::FrameLength() const {
    if (pending.size() < 2) return std::nullopt;
    switch (pending[1]) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6: return 8;
        case 15:
        case 16:
            if (pending.size() < 7) return std::nullopt;
            return 9 + static_cast<size_t>(pending[6]);
        default: return std::nullopt;  // unknown: cut at the next silence
    }
}

void Wire::FromConsole(const std::vector<uint8_t>& bytes, Clock::time_point now) {
    if (bytes.empty()) return;
    if (pending.empty()) {
        firstRead = now;
        firstByte = std::max(now, lineFreeAt);
    }
    pending.insert(pending.end(), bytes.begin(), bytes.end());
    lastByte = now;
}

std::optional<Request> Wire::TakeRequest(Clock::time_point now) {
    if (pending.empty()) return std::nullopt;
    const auto length = FrameLength();
    const auto gap = std::max<Clock::duration>(MinimumGap, CharacterTime() * 4);
    size_t take = 0;
    if (length && pending.size() >= *length)
        take = *length;
    else if (now - lastByte >= gap)
        take = pending.size();
    if (take == 0) return std::nullopt;
    const Clock::time_point arrived = firstByte + CharacterTime() * static_cast<long>(take);
    if (arrived > now) return std::nullopt;  // still on the wire
    Request request{
        {pending.begin(), pending.begin() + static_cast<long>(take)}, firstRead, arrived};
    pending.erase(pending.begin(), pending.begin() + static_cast<long>(take));
    firstByte = arrived;
    firstRead = lastByte;
    lineFreeAt = arrived;
    return request;
}

// Bytes leave in chunks of about a millisecond, as a USB serial adapter hands them
// on; each chunk leaves when its last byte is through the wire, so the reply ends
// exactly on time.
void Wire::Queue(const std::vector<uint8_t>& reply, Clock::time_point from) {
    const Clock::time_point start = std::max(from, lineFreeAt);
    const auto character = CharacterTime();
    const size_t chunk =
        character.count() > 0 ? std::max<size_t>(1, 1ms / character) : reply.size();
    for (size_t i = 0; i < reply.size(); ++i) {
        const size_t chunkEnd = std::min(reply.size(), (i / chunk + 1) * chunk);
        outgoing.emplace_back(start + character * static_cast<long>(chunkEnd), reply[i]);
    }
    lineFreeAt = start + character * static_cast<long>(reply.size());
}

std::vector<uint8_t> Wire::Due(Clock::time_point now) {
    std::vector<uint8_t> bytes;
    while (!outgoing.empty() && outgoing.front().first <= now) {
        bytes.push_back(outgoing.front().second);
        outgoing.pop_front();
    }
    return bytes;
}

std::optional<Clock::time_point> Wire::NextEvent() const {
    std::optional<Clock::time_point> next;
    if (!outgoing.empty()) next = outgoing.front().first;
    if (!pending.empty()) {
        const auto gap = std::max<Clock::duration>(MinimumGap, CharacterTime() * 4);
        Clock::time_point due = lastByte + gap;
        if (const auto length = FrameLength(); length && pending.size() >= *length) {
            due = firstByte + CharacterTime() * static_cast<long>(*length);
        }
        next = next ? std::min(*next, due) : due;
    }
    return next;
}

void Wire::Clear() {
    pending.clear();
    outgoing.clear();
}

bool Faults::Configure(const std::string& text, Clock::time_point now) {
    std::istringstream in(text);
    std::string kind;
    in >> kind;
    if (kind == "off") {
        busy = drop = corrupt = truncate = extra = delayed = forget = 0;
        silentUntil = {};
        nextCount = 0;
        return true;
    }
    // "corrupt-next 3": exactly the next three replies, whatever the shares draw.
    const std::string next = "-next";
    if (kind.size() > next.size() &&
        kind.compare(kind.size() - next.size(), next.size(), next) == 0) {
        const std::string base = kind.substr(0, kind.size() - next.size());
        long count = -1;
        if (!(in >> count) || count < 0) return false;
        const std::pair<const char*, Kind> kinds[] = {
            {"drop", Kind::Drop},   {"corrupt", Kind::Corrupt}, {"truncate", Kind::Truncate},
            {"extra", Kind::Extra}, {"busy", Kind::Busy},       {"forget", Kind::Forget}};
        for (const auto& [name, value] : kinds) {
            if (base != name) continue;
            nextKind = value;
            nextCount = static_cast<int>(count);
            return true;
        }
        return false;
    }
    if (kind == "silent") {
        long ms = -1;
        if (!(in >> ms) || ms < 0) return false;
        silentUntil = now + std::chrono::milliseconds(ms);
        return true;
    }
    long ms = 0;
    if (kind == "delay" && (!(in >> ms) || ms < 0)) return false;
    double share = -1;
    if (!(in >> share) || share < 0 || share > 1) return false;
    if (kind == "drop")
        drop = share;
    else if (kind == "corrupt")
        corrupt = share;
    else if (kind == "truncate")
        truncate = share;
    else if (kind == "extra")
        extra = share;
    else if (kind == "busy")
        busy = share;
    else if (kind == "forget")
        forget = share;
    else if (kind == "delay") {
        delayed = share;
        delay = std::chrono::milliseconds(ms);
    } else {
        return false;
    }
    return true;
}

Faults::Kind Faults::Draw() {
    if (nextCount > 0) {
        --nextCount;
        return nextKind;
    }
    const std::pair<double, Kind> order[] = {{busy, Kind::Busy},       {drop, Kind::Drop},
                                             {corrupt, Kind::Corrupt}, {truncate, Kind::Truncate},
                                             {extra, Kind::Extra},     {delayed, Kind::Delay},
                                             {forget, Kind::Forget}};
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    for (const auto& [share, kind] : order) {
        if (share > 0 && chance(rng) < share) return kind;
    }
    return Kind::None;
}

void Faults::Spoil(Kind kind, std::vector<uint8_t>& reply) {
    if (reply.empty()) return;
    switch (kind) {
        case Kind::Corrupt:
            reply[std::uniform_int_distribution<size_t>(0, reply.size() - 1)(rng)] ^= 0x5A;
            break;
        case Kind::Truncate: reply.resize(reply.size() / 2); break;
        case Kind::Extra: reply.insert(reply.end(), {0x00, 0xFF}); break;
        default: break;
    }
}

std::string Faults::Describe() const {
    std::ostringstream out;
    out << "faults: busy " << busy << ", drop " << drop << ", corrupt " << corrupt << ", truncate "
        << truncate << ", extra " << extra << ", delay " << delay.count() << " ms " << delayed
        << ", forget " << forget << ", next " << nextCount;
    return out.str();
}

}  // namespace gw
