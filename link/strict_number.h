#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

// A number as it is written for a machine: decimal digits, or hexadecimal digits after
// 0x. Nothing else is taken (no sign, no space, no other base), so a typing slip is
// refused rather than read as something else; nor is a number past 64 bits.
std::optional<qint64> ParseStrictNumber(QStringView text);
