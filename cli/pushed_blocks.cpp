#include "cli/pushed_blocks.h"

#include "channels/channels_numbering.h"
#include "gateway/register_map.h"

#include <string_view>

using ChannelsNumbering::IndexToChannel;
using namespace GatewayMap;

namespace {

quint16 RxBlockStart(int block) { return RxIdBlockWrite(block).Start; }
quint16 TxBlockStart(int block) { return TxBlockWrite(block).Start; }

}  // namespace

PushedBlocks::PushedBlocks(bool rx, bool tx) {
    if (rx) Add("Rx", RxBlockCount, RxChannelsPerBlock, RxBlockStart);
    if (tx) Add("Tx", TxBlockCount, TxChannelsPerBlock, TxBlockStart);
}

void PushedBlocks::Add(const char* kind, int count, int channelsPerBlock,
                       quint16 (*address)(int block)) {
    for (int block = 0; block < count; ++block)
        blocks.push_back({kind, block * channelsPerBlock, channelsPerBlock, address(block)});
}

void PushedBlocks::Confirmed(quint16 address) {
    for (Block& block : blocks) {
        if (block.address == address) block.confirmed = true;
    }
}

// Blocks go in order. One not confirmed before the last confirmed one was given up, and
// the one after the last confirmed was being written when the push was cut off: either
// may hold the old words or the new. Those after it were never written.
PushedBlocks::Holds PushedBlocks::Of(size_t index) const {
    if (blocks[index].confirmed) return Holds::FileDefinitions;
    size_t frontier = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].confirmed) frontier = i + 1;
    }
    return index <= frontier ? Holds::Unknown : Holds::OldDefinitions;
}

QStringList PushedBlocks::CutOffReport() const {
    QStringList lines{QStringLiteral("The push was cut off; the gateway now holds:")};
    for (size_t i = 0; i < blocks.size();) {
        // Neighbours of the same kind that hold the same are told as one range.
        size_t last = i;
        while (last + 1 < blocks.size() &&
               std::string_view(blocks[last + 1].kind) == blocks[i].kind && Of(last + 1) == Of(i))
            ++last;
        QString holds;
        switch (Of(i)) {
            case Holds::FileDefinitions:
                holds = QStringLiteral("the file's definitions, written and confirmed");
                break;
            case Holds::Unknown:
                holds = QStringLiteral("not confirmed, the old definitions or the file's");
                break;
            case Holds::OldDefinitions:
                holds = QStringLiteral("their old definitions, not written yet");
                break;
        }
        lines << QStringLiteral("  %1 channels %2 to %3: %4")
                     .arg(QLatin1String(blocks[i].kind))
                     .arg(IndexToChannel(blocks[i].first))
                     .arg(IndexToChannel(blocks[last].first + blocks[last].count - 1))
                     .arg(holds);
        i = last + 1;
    }
    lines << QStringLiteral("Push the file again to complete it.");
    return lines;
}
