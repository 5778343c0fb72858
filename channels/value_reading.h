#pragma once

#include <QString>

#include <optional>

// A value text read back as a number and its unit: "18.6°C" is 18.6 and "°C",
// "53.8%" is 53.8 and "%", "PowerFail=0" is 0 named "PowerFail". Texts that are
// not a number ("-", "CMD 0x04", "VOCT (total)") have no reading. The decimal
// separator is the user's, as the texts are written with it.
struct ValueReading {
    QString Name;  // before "=", when the text names its value
    double Number = 0;
    QString Unit;
};

std::optional<ValueReading> ReadValueText(const QString& text);
