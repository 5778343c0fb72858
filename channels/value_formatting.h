#pragma once

#include "channels/direction.h"

#include <QString>
#include <QtGlobal>

#include <array>

// What a channel's value registers mean, as text with units, by the channel's EEP.
namespace StringsFormatting {

using ::Direction;

// Kinds of FormatValue: how one register word is shown.
enum ValueKind : int {
    KindEmpty = 0,
    KindDecimal = 1,
    KindHex = 2,
    KindTemperature = 4,    // signed tenths of a degree: 23.5°C
    KindTenthsPercent = 5,  // 45.5%
    KindPressure = 6,       // 1013hPa
    KindPercent = 7,        // 45%
    KindVolts = 8,          // scaled: 3.3V
    KindLux = 9,
    KindAmperes = 10,  // scaled
    KindPpm = 11,
    KindPpb = 12,        // scaled
    KindCompound = 13,   // the name of a volatile organic compound
    KindRadon = 14,      // Bq/m3
    KindParticles = 15,  // ug/m3
    KindPowerFail = 16,
    KindSeconds = 17,  // scaled
    KindPlainDecimal = 18,
};

// One value in one kind; scale multiplies the value for the scaled kinds.
QString FormatValue(qint32 value, int kind, double scale = 1.0);

// The seven value texts of a channel: w are the words Value 1 .. Value 7 (for an
// Rx channel the seventh is its signal word, never shown).
std::array<QString, 7> FormatValues(quint32 eepNumber, const std::array<quint16, 7>& w,
                                    Direction direction);

}  // namespace StringsFormatting
