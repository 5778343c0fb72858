/*
 * Turns cell text into a channel's ID or EEP. Empty cells fall back to fixed texts, and an EEP is
 * rejected when the channel's direction cannot take its RORG.
 */
#include "channels/typed_cells.h"

#include "channels/rx_sensor.h"
#include "channels/strings_formatting.h"

namespace TypedCells {

using StringsFormatting::Direction;

namespace {

bool RorgAllowed(quint8 rorg, Direction direction) {
    switch (rorg) {
        case 0x00:
        case 0xA5:
        case 0xA6:
        case 0xC6:
        case 0xD1:
        case 0xD2:
        case 0xD5:
        case 0xF6: return true;
        case 0xD4: return direction == Direction::Tx;  // the gateway sends UTE, never hears it
        default: return false;
    }
}

}  // namespace

QString IdText(const QString& typed) {
    return typed.isEmpty() ? QString::fromLatin1(StringsFormatting::UnoccupiedRxId) : typed;
}

void SetDeviceType(TRxEnOcSensor& record, const QString& typed, Direction direction) {
    // The old EEP is saved so a rejected one can be put back before throwing, leaving the record
    // as it was.
    const QString previous = record.DeviceType;
    record.SetDeviceType(typed.isEmpty() ? QString::fromLatin1(StringsFormatting::NoEep) : typed);
    if (RorgAllowed(record.GetRorg(), direction)) return;
    record.SetDeviceType(previous);
    throw EConvertError(StringsFormatting::InvalidEepText);
}

}  // namespace TypedCells
