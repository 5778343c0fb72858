// The picture list's place on the screen and its filters, kept between runs in the
// settings store, group "PictureList".
#include "app/picture_list_dialog.h"

#include <QSettings>

#include <optional>

namespace {

const QString Group = QStringLiteral("PictureList");

// A stored integer; nothing when it is missing or not an integer, which ends the reading.
std::optional<int> Integer(const QSettings& settings, const QString& name) {
    const QVariant value = settings.value(name);
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!value.isValid() || !ok) return std::nullopt;
    return number;
}

Qt::WindowStates StateOfNumber(int number) {
    switch (number) {
        case 1: return Qt::WindowMinimized;
        case 2: return Qt::WindowMaximized;
        default: return Qt::WindowNoState;
    }
}

// Left and Top place the client area, as the main window's settings do.
void PlaceAt(QWidget& window, QPoint topLeft) {
    window.setGeometry(QRect(topLeft, window.geometry().size()));
}

int StateNumber(Qt::WindowStates state) {
    if (state & Qt::WindowMinimized) return 1;
    if (state & Qt::WindowMaximized) return 2;
    return 0;
}

}  // namespace

void TdlgPicturelist::ReadSettings() {
    QSettings settings;
    if (!settings.childGroups().contains(Group)) return;
    settings.beginGroup(Group);
    const auto left = Integer(settings, QStringLiteral("Left"));
    if (!left) return;
    PlaceAt(*this, {*left, geometry().y()});
    const auto top = Integer(settings, QStringLiteral("Top"));
    if (!top) return;
    PlaceAt(*this, {geometry().x(), *top});
    const auto state = Integer(settings, QStringLiteral("State"));
    if (!state) return;
    setWindowState(StateOfNumber(*state));
    Ed_EEPFilter->setText(settings.value(QStringLiteral("EEPFilter")).toString());
    Ed_ManufacturerFilter->setText(settings.value(QStringLiteral("ManufFilter")).toString());
}

void TdlgPicturelist::WriteSettings() {
    QSettings settings;
    settings.beginGroup(Group);
    const QRect placement = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    settings.setValue(QStringLiteral("State"), StateNumber(windowState()));
    settings.setValue(QStringLiteral("Width"), placement.width());
    settings.setValue(QStringLiteral("Height"), placement.height());
    settings.setValue(QStringLiteral("Left"), placement.x());
    settings.setValue(QStringLiteral("Top"), placement.y());
    settings.setValue(QStringLiteral("EEPFilter"), Ed_EEPFilter->text());
    settings.setValue(QStringLiteral("ManufFilter"), Ed_ManufacturerFilter->text());
    settings.endGroup();
}
