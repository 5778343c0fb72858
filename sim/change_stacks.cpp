/*
 * Keeps two bounded queues of recent received and sent telegrams and reports the oldest entry of
 * each into the 100-word current-change block. Report remembers which queues it drew from, and
 * DropReported removes exactly those entries, so an entry is only taken off after a Report has
 * shown it.
 */
#include "sim/change_stacks.h"

#include "sim/gateway_registers.h"

#include <algorithm>

namespace gw {

namespace {

// Age in 10 ms units, at most 600 s.
uint16_t Age(Clock::time_point since, Clock::time_point now) {
    // Integer division truncates, so 1234 ms becomes 123; a since later than now gives a negative
    // count, which the clamp turns into 0.
    const auto tens =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count() / 10;
    return static_cast<uint16_t>(std::clamp<long long>(tens, 0, 60000));
}

}  // namespace

void ChangeStacks::PushReceived(const ReceivedEntry& entry) {
    // A full stack discards its oldest entry and sets the overflow flag, which stays set until the
    // received stack empties in DropReported.
    if (received.size() == Depth) {
        received.pop_front();
        receivedOverflow = true;
    }
    received.push_back(entry);
}

void ChangeStacks::PushSent(const SentEntry& entry) {
    if (sent.size() == Depth) sent.pop_front();
    sent.push_back(entry);
}

void ChangeStacks::Report(std::span<uint16_t, 100> block, Clock::time_point now) {
    std::fill(block.begin(), block.end(), 0);
    // Channel words hold NoEntry unless an entry is copied in below, so an empty stack can be told
    // apart from one whose oldest entry is on channel 0.
    block[CRxChannel] = NoEntry;
    block[CTxChannel] = NoEntry;
    reportedReceived = !received.empty();
    reportedSent = !sent.empty();
    block[CRxStack] = static_cast<uint16_t>(received.size());
    block[CRxOverflow] = receivedOverflow ? 1 : 0;
    block[CTxStack] = static_cast<uint16_t>(sent.size());
    if (reportedReceived) {
        const ReceivedEntry& e = received.front();
        block[CRxChannel] = e.channel;
        std::copy(e.data.begin(), e.data.end(), block.begin() + CRxData);
        std::copy(e.id.begin(), e.id.end(), block.begin() + CRxId);
        block[CRxAge] = Age(e.time, now);
        std::copy(e.raw.begin(), e.raw.end(), block.begin() + CRxRaw);
    }
    if (reportedSent) {
        const SentEntry& e = sent.front();
        block[CTxChannel] = e.channel;
        std::copy(e.words.begin(), e.words.end(), block.begin() + CTxSource);
        block[CTxAge] = Age(e.time, now);
    }
}

void ChangeStacks::DropReported() {
    if (reportedReceived && !received.empty()) received.pop_front();
    if (reportedSent && !sent.empty()) sent.pop_front();
    if (received.empty()) receivedOverflow = false;
    reportedReceived = reportedSent = false;
}

void ChangeStacks::Clear() {
    received.clear();
    sent.clear();
    receivedOverflow = reportedReceived = reportedSent = false;
}

}  // namespace gw
