#pragma once

#include <QtGlobal>

#include <array>

// The gateway's own settings that the settings view edits and "settings set"
// writes: the repeater level and five settings of each of the ports COM0 and COM1,
// each written alone with function 6.
namespace ServiceSettings {

enum class Field { Repeater, Address, Baud, Parity, Stopbits, Delay };

inline constexpr int NoPort = -1;  // the repeater belongs to no port

struct SettingRegister {
    int Port;  // 0 COM0 (RS485), 1 COM1 (RS232), or NoPort
    Field Kind;
    quint16 Address;
};

// Every setting with its register, in the order in which a Save writes them.
extern const std::array<SettingRegister, 11> SaveOrder;

// The register values of Restore Defaults: address 1, 9.6 kBd, no parity, one stop
// bit, no reply delay, the repeater off.
quint16 DefaultValue(Field kind);

// A choice list's position and the register value it stands for (not the delay).
// Positions outside the list are what a value without an entry gives.
quint16 ValueOfPosition(Field kind, int position);
int PositionOfValue(Field kind, quint16 value);

}  // namespace ServiceSettings
