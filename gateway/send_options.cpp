/*
 * Builds the fixed list of Tx send options once and answers lookups into it. Entries hands out a
 * span over a static array filled on first use, and PositionOf scans that span for a code.
 */
#include "gateway/send_options.h"

#include "gateway/register_map.h"

#include <array>

namespace SendOptions {

namespace {

std::array<Entry, 15> BuildEntries() {
    using namespace GatewayMap::SendOption;
    std::array<Entry, 15> entries{{
        {None, QString()},
        {Immediately, QStringLiteral("1 - Send immediately")},
        {AnswerFirst, QStringLiteral("2 - Response to the first Rx telegram from a device "
                                     "specified in the Destination ID")},
        {AnswerEvery, QStringLiteral("3 - Response to every Rx telegram from a device specified "
                                     "in the Destination ID")},
    }};
    // Fills positions 4 onward with the chain codes, each text naming its code and the delay
    // ChainDelay gives it. Position 4 holds ChainFirst.
    for (quint16 code = ChainFirst; code <= ChainLast; ++code) {
        entries[4 + code - ChainFirst] = {
            code, QStringLiteral("%1 - Send this immediately and send next channel after %2 ms")
                      .arg(code)
                      .arg(ChainDelay(code).count())};
    }
    return entries;
}

}  // namespace

std::span<const Entry> Entries() {
    // A function-local static, so BuildEntries runs on the first call only and every span returned
    // stays valid for the rest of the program.
    static const std::array<Entry, 15> entries = BuildEntries();
    return entries;
}

int PositionOf(int code) {
    const auto entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].Code == code) return static_cast<int>(i);
    }
    // Codes are compared as int, so a value that no quint16 code can equal also gives -1.
    return -1;
}

}  // namespace SendOptions
