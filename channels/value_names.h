#pragma once

#include "channels/value_formatting.h"  // StringsFormatting::Direction

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

// What a channel value is, for those who read it by name rather than by position:
// a Home Assistant bridge, a JSON line, a plot's legend.
struct ValueName {
    QString Name;         // lower snake_case
    QString Unit;         // as the value texts show it; empty for none
    QString DeviceClass;  // Home Assistant's sensor device class; empty when none fits
};

// The names of a channel's seven values by its EEP and direction; an empty optional for a
// value the row does not name (no value there, or one the profile leaves unfilled).
// Where a command word decides what a value means (D2-01), the value is named as its
// commonly used command has it, and only texts in that name's unit are that value.
std::array<std::optional<ValueName>, 7> ValueNames(quint32 eep,
                                                   StringsFormatting::Direction direction);

struct NamedValue {
    ValueName Name;
    double Number = 0;
};

// A channel's named values as numbers, in value order: each named value whose text
// (FormatValues) reads as a number (ReadValueText) in its name's unit; values shown as
// "-", as no number or in another unit are left out. Numbers use '.' whatever the locale.
std::vector<NamedValue> NamedValues(quint32 eep, const std::array<quint16, 7>& words,
                                    StringsFormatting::Direction direction);
