#pragma once

#include <QSettings>

#include <optional>

// Values read from the settings store. A value that is missing or of the wrong
// type reads as nothing, which ends a window's reading of its settings there.
namespace StoredValues {

std::optional<int> Integer(const QSettings& settings, const QString& name);
std::optional<bool> Boolean(const QSettings& settings, const QString& name);

// Window states as stored: 0 normal, 1 minimised, 2 maximised.
int StateNumber(Qt::WindowStates state);
Qt::WindowStates StateOfNumber(int number);

}  // namespace StoredValues
