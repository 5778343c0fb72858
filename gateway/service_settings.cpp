/*
 * Lists the gateway's editable settings with their registers and converts between register values
 * and choice-list positions. SaveOrder fixes the write order: the repeater, then COM0's five
 * settings, then COM1's. DefaultValue gives each kind's Restore Defaults value. ValueOfPosition
 * and PositionOfValue are inverses for each kind, with baud positions mapped through the gateway
 * link's baud table.
 */
#include "gateway/service_settings.h"

#include "gateway/gwy_komunikator.h"
#include "gateway/register_map.h"

namespace ServiceSettings {

using namespace GatewayMap::Service;

const std::array<SettingRegister, 11> SaveOrder = {{
    {NoPort, Field::Repeater, RepeaterLevel},
    {0, Field::Address, Com0Address},
    {0, Field::Baud, Com0Baud},
    {0, Field::Parity, Com0Parity},
    {0, Field::Stopbits, Com0Stopbits},
    {0, Field::Delay, Com0ReplyDelay},
    {1, Field::Address, Com1Address},
    {1, Field::Baud, Com1Baud},
    {1, Field::Parity, Com1Parity},
    {1, Field::Stopbits, Com1Stopbits},
    {1, Field::Delay, Com1ReplyDelay},
}};

quint16 DefaultValue(Field kind) {
    switch (kind) {
        case Field::Address: return 1;
        // The register's baud code for the 9.6 kBd default named in the header.
        case Field::Baud: return 96;
        case Field::Stopbits: return 1;
        case Field::Repeater:
        case Field::Parity:
        case Field::Delay: return 0;
    }
    // Reached only for a Field value outside the enumerators.
    return 0;
}

quint16 ValueOfPosition(Field kind, int position) {
    switch (kind) {
        case Field::Baud: return TGWYKomunikator::BaudRateOfIndex(position);
        case Field::Address:
        // The address and stop-bit lists start at 1, so position 0 stands for value 1.
        case Field::Stopbits: return static_cast<quint16>(position + 1);
        default: return static_cast<quint16>(position);
    }
}

// Computed in 16 bits, as the registers are: an address or a stop-bit count of 0
// is no position, and neither is a baud code outside the table.
int PositionOfValue(Field kind, quint16 value) {
    switch (kind) {
        case Field::Baud: return TGWYKomunikator::IndexOfBaudRate(value);
        case Field::Address:
        // The subtraction wraps in 16 bits: a value of 0 becomes 65535, a position beyond any
        // list, not -1.
        case Field::Stopbits: return static_cast<quint16>(value - 1);
        default: return value;
    }
}

}  // namespace ServiceSettings
