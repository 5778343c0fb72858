/*
 * Checks every character against ASCII decimal or hexadecimal digits itself and only then lets Qt
 * convert, so Qt's tolerance of signs and spaces never applies.
 */
#include "link/strict_number.h"

#include <QString>

#include <algorithm>

namespace {

// ASCII only: QChar's own tests take the digits of every script.
bool IsDecimalDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool IsHexDigit(QChar c) {
    return IsDecimalDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Needs a digit past the prefix: a bare "0x" is taken as decimal and fails on its x.
bool IsHexPrefix(QStringView text) {
    return text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X');
}

}  // namespace

std::optional<qint64> ParseStrictNumber(QStringView text) {
    const bool hex = IsHexPrefix(text);
    const QStringView digits = hex ? text.mid(2) : text;
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), hex ? IsHexDigit : IsDecimalDigit)) {
        return std::nullopt;
    }
    bool ok = false;
    // A value past 64 bits makes the conversion report failure, and nothing is returned.
    const qint64 value = digits.toString().toLongLong(&ok, hex ? 16 : 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}
