#pragma once

#include "channels/value_formatting.h"

#include <QString>

class TRxEnOcSensor;

// What a channel table makes of an ID or a type typed into a cell.
namespace TypedCells {

// The ID an ID cell stands for: an empty cell is FF-FF-FF-FF.
QString IdText(const QString& typed);

// Sets a typed EEP (an empty cell is 00-00-00) when its RORG is one a channel of
// that direction can take: 00, A5, A6, C6, D1, D2, D5, F6, and D4 on a Tx channel.
// Otherwise the record keeps its EEP and EConvertError says "Invalid rorg-func-type
// string.".
void SetDeviceType(TRxEnOcSensor& record, const QString& typed,
                   StringsFormatting::Direction direction);

}  // namespace TypedCells
