/*
 * Reads typed values from QSettings, returning no value instead of a default when an entry is
 * missing or unreadable. It also maps window states to stored numbers and back.
 */
#include "app/stored_values.h"

namespace StoredValues {

std::optional<int> Integer(const QSettings& settings, const QString& name) {
    const QVariant value = settings.value(name);
    bool ok = false;
    const int number = value.toInt(&ok);
    // A missing entry, or text that is not a number such as "abc", gives no value rather than 0.
    if (!value.isValid() || !ok) return std::nullopt;
    return number;
}

std::optional<bool> Boolean(const QSettings& settings, const QString& name) {
    const QVariant value = settings.value(name);
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    const QString text = value.toString().toLower();
    // Text is accepted only as true/false or 1/0, in any letter case; "yes" gives no value.
    if (text == QLatin1String("true") || text == QLatin1String("1")) return true;
    if (text == QLatin1String("false") || text == QLatin1String("0")) return false;
    return std::nullopt;
}

int StateNumber(Qt::WindowStates state) {
    // Minimized is checked first, so a state that is both minimized and maximized is stored as 1.
    if (state & Qt::WindowMinimized) return 1;
    if (state & Qt::WindowMaximized) return 2;
    return 0;
}

Qt::WindowStates StateOfNumber(int number) {
    switch (number) {
        case 1: return Qt::WindowMinimized;
        case 2: return Qt::WindowMaximized;
        // Any other number, such as 7, restores the normal state.
        default: return Qt::WindowNoState;
    }
}

}  // namespace StoredValues
