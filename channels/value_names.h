#pragma once

#include "channels/value_formatting.h"  // StringsFormatting::Direction

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

// What sort of thing a value is to a person watching it, as home automation (Home
// Assistant) shows it.
enum class ValueKind {
    Measure,   // a number that goes up and down
    Total,     // a meter's count, which only grows
    TwoState,  // on or off; OnNumber is the number that means "on" (open, occupied, failed)
    Choice,    // one of Options, by its number
    Buttons,  // which of Options a person pressed or let go; the Pressed value beside it says which
    Action,   // what a person did with a button: Options, by its number
    Pressed,  // the pressed (1) or let go (0) flag of the Buttons value beside it
};

// What a channel value is, for those who read it by name rather than by position:
// a Home Assistant bridge, a JSON line, a plot's legend.
struct ValueName {
    QString Name;         // lower snake_case
    QString Unit;         // as the value texts show it; empty for none
    QString DeviceClass;  // Home Assistant's device class for its kind; empty when none fits
    ValueKind Kind = ValueKind::Measure;
    int OnNumber = 1;
    QStringList Options;      // the text of each number from 0; empty for a number without one
    bool Diagnostic = false;  // about the device rather than what it senses
};

// The names of a channel's seven values by its EEP and direction; an empty optional for a
// value the row does not name (no value there, or one the profile leaves unfilled).
// Where a command word decides what a value means (D2-01), the value is named as its
// commonly used command has it, and only texts in that name's unit are that value.
std::array<std::optional<ValueName>, 7> ValueNames(quint32 eep,
                                                   StringsFormatting::Direction direction);

// Every name a channel's values may carry, in value order: those of ValueNames, and the
// others a value takes in another unit (D2-01's energy and power, in its measurement).
std::vector<ValueName> AllValueNames(quint32 eep, StringsFormatting::Direction direction);

struct NamedValue {
    ValueName Name;
    double Number = 0;
};

// A channel's named values as numbers, in value order: each named value whose text
// (FormatValues) reads as a number (ReadValueText) in its name's unit, or in a unit the
// name converts from (kWh as 1000 Wh); values shown as "-", as no number or in another
// unit are left out. Numbers use '.' whatever the locale.
std::vector<NamedValue> NamedValues(quint32 eep, const std::array<quint16, 7>& words,
                                    StringsFormatting::Direction direction);
