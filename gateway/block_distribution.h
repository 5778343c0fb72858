#pragma once

#include <QtGlobal>

#include <span>

class TSensorList;

// Which record a block read from the gateway goes to: each channel's words to its
// record, and the change block to the channels it names. While a group of blocks is
// given out the records keep quiet, and each reports one change at the group's end,
// so that a view refreshes a row once per group and not once per block.
namespace BlockDistribution {

// The part of the read cycle a block was read in: the groups of the initial read
// differ from those of the cyclic read, and elsewhere every block stands alone.
enum class Reading { Initial, Cyclic, Other };

// Gives the block read from `start` to the records of the lists; a list not set is
// passed over, and without the Rx list the notification is left as it is.
void Distribute(TSensorList* rx, TSensorList* tx, Reading reading, quint16 start,
                std::span<const quint16> words);

}  // namespace BlockDistribution
