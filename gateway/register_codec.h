#pragma once

#include "gateway/register_map.h"

#include <array>
#include <span>

class TCustomSensor;
class TRxEnOcSensor;
class TTxEnOcSensor;

// Every translation between the gateway's registers and the channel records, both
// ways: the blocks read into records, and the words a record is written as.
namespace RegisterCodec {

// What a run of words read is, for one channel.
enum class Block {
    RxData,    // the channel's ten words of the Rx data area
    RxId,      // ... of the Rx ID area
    RxRaw,     // ... of the Rx RAW area
    RxChange,  // the whole current-change block, for the Rx channel it names
    TeachIn,   // the service block from its start: the device heard at teach-in
    Tx,        // the channel's twenty words of the Tx area
    TxChange,  // the whole current-change block, for the Tx channel it names
};

// Fills the record from the words of one block, word 0 first; words too few for the
// block, or a block of another kind of record, leave it as it is.
void LoadBlock(TCustomSensor& record, Block block, std::span<const quint16> words);
// LoadBlock, then the record tells its consumers it changed.
void LoadBlockAndNotify(TCustomSensor& record, Block block, std::span<const quint16> words);

// The channel's words of the Rx ID area, as written to the gateway.
std::array<quint16, GatewayMap::RxWordsPerChannel> RxIdWords(const TRxEnOcSensor& record);
// The channel's words of the Tx area, as written to the gateway.
std::array<quint16, GatewayMap::TxWordsPerChannel> TxWords(const TTxEnOcSensor& record);

}  // namespace RegisterCodec
