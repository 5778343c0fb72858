/*
 * Routes a block of words read from the gateway to the channel records. Distribute brackets
 * GiveOut with SwitchNotification off and then on. GiveOut picks the record block kind from the
 * area the start address falls in and splits the words into per-channel groups. The change block
 * instead goes to ApplyChanges, which loads the one Rx and one Tx channel it names. Notification
 * switches only at certain block starts, so it stays off across several Distribute calls in a row.
 */
#include "gateway/block_distribution.h"

#include "channels/sensor_list.h"
#include "gateway/register_codec.h"
#include "gateway/register_map.h"

using namespace GatewayMap;

namespace BlockDistribution {

namespace {

// Records report one change per group of blocks, not one per block.
void SwitchNotification(TSensorList* rx, TSensorList* tx, Reading reading, quint16 start, bool on) {
    // Without the Rx list nothing is switched, not even the Tx list.
    if (!rx) return;
    const bool lastRx = start == RxRawRead(RxBlockCount - 1).Start;
    const bool lastTx = start == TxRead(TxBlockCount - 1).Start;
    // In the initial read, notification goes off at the first RxData, RxId or Tx block and back on
    // only at the last RxRaw and last Tx blocks. In the cyclic read it goes off at every RxData
    // block and on at every RxRaw block. Reading::Other switches nothing.
    if (reading == Reading::Initial) {
        if (!on && (start == RxDataRead(0).Start || start == RxIdRead(0).Start))
            rx->DisableAllNotify();
        if (!on && start == TxRead(0).Start && tx) tx->DisableAllNotify();
        if (on && lastRx) rx->EnableAllNotify();
        if (on && lastTx && tx) tx->EnableAllNotify();
    } else if (reading == Reading::Cyclic) {
        if (!on && AreaOf(start) == Area::RxData) rx->DisableAllNotify();
        if (on && AreaOf(start) == Area::RxRaw) rx->EnableAllNotify();
    }
}

// The older of the two reported telegrams goes first, so the newer ends on top.
void ApplyChanges(TSensorList* rxList, TSensorList* txList, std::span<const quint16> words) {
    // The block must reach the TxAge word; a shorter block changes nothing.
    if (words.size() <= ChangeWord::TxAge) return;
    const quint16 rx = words[ChangeWord::RxChannel];
    const quint16 tx = words[ChangeWord::TxChannel];
    auto applyRx = [&] {
        if (rx < ChannelCount && rxList && rx < rxList->Count()) {
            RegisterCodec::LoadBlockAndNotify(*rxList->GetSensor(rx),
                                              RegisterCodec::Block::RxChange, words);
        }
    };
    auto applyTx = [&] {
        if (tx < ChannelCount && txList && tx < txList->Count()) {
            RegisterCodec::LoadBlockAndNotify(*txList->GetSensor(tx),
                                              RegisterCodec::Block::TxChange, words);
        }
    };
    // The larger age is applied first, and a tie puts Tx first. With TxAge 5 and RxAge 2, Tx is
    // loaded and then Rx.
    if (rx != NoChange && tx != NoChange) {
        if (words[ChangeWord::TxAge] >= words[ChangeWord::RxAge]) {
            applyTx();
            applyRx();
        } else {
            applyRx();
            applyTx();
        }
    } else if (rx != NoChange) {
        applyRx();
    } else if (tx != NoChange) {
        applyTx();
    }
}

void GiveOut(TSensorList* rx, TSensorList* tx, quint16 start, std::span<const quint16> words) {
    const Area area = AreaOf(start);
    // Only a block starting exactly at CurrentChangesStart is treated as the change block. A read
    // starting elsewhere in that area reaches the default branch and is dropped.
    if (area == Area::CurrentChanges && start == CurrentChangesStart) {
        ApplyChanges(rx, tx, words);
        return;
    }
    using RegisterCodec::Block;
    Block block = Block::RxData;
    TSensorList* list = rx;
    switch (area) {
        case Area::RxData: block = Block::RxData; break;
        case Area::RxId: block = Block::RxId; break;
        case Area::RxRaw: block = Block::RxRaw; break;
        case Area::Tx:
            block = Block::Tx;
            list = tx;
            break;
        default: return;  // the service block goes to OnReadAnswer only
    }
    if (!list) return;
    for (const ChannelGroup& group : ChannelGroups(start, static_cast<int>(words.size()))) {
        // The loop stops at the first group whose channel the list lacks, and the groups after it
        // are skipped too.
        if (group.Channel >= list->Count()) break;
        RegisterCodec::LoadBlockAndNotify(
            *list->GetSensor(group.Channel), block,
            words.subspan(static_cast<size_t>(group.Offset), static_cast<size_t>(group.Length)));
    }
}

}  // namespace

// Off, give out, on: the records stay quiet while the words load and report once at the end.
void Distribute(TSensorList* rx, TSensorList* tx, Reading reading, quint16 start,
                std::span<const quint16> words) {
    SwitchNotification(rx, tx, reading, start, false);
    GiveOut(rx, tx, start, words);
    SwitchNotification(rx, tx, reading, start, true);
}

}  // namespace BlockDistribution
