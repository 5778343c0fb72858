#include "channels/value_reading.h"

#include <QRegularExpression>

std::optional<ValueReading> ReadValueText(const QString& text) {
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
