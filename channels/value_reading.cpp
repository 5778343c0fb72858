#include "channels/value_reading.h"

#include <QLocale>
#include <QRegularExpression>

std::optional<ValueReading> ReadValueText(const QString& shown) {
    // The texts carry the user's decimal separator ("21,5°C" in German), and never
    // a thousands separator.
    QString text = shown;
    text.replace(QLocale().decimalPoint(), QStringLiteral("."));
    // [name=]number[unit]; a unit never starts with a digit, a point or a sign,
    // so "1.2.3" or "12-34" is not a reading, and "0x1F" is a code, not zero.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(?!0[xX])(?:([A-Za-z][\w ]*?)\s*=\s*)?([-+]?\d+(?:\.\d+)?)\s*([^\d\s.+\-].*)?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const double number = match.captured(2).toDouble(&ok);
    if (!ok) return std::nullopt;
    return ValueReading{match.captured(1), number, match.captured(3).trimmed()};
}
