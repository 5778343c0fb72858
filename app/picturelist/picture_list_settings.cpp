// The picture list's place on the screen and its filters, kept between runs in the
// settings store, group "PictureList".
#include "app/picturelist/picture_list_dialog.h"
#include "app/stored_values.h"

#include <QSettings>

#include <optional>

using namespace StoredValues;

namespace {

const QString Group = QStringLiteral("PictureList");

// Left and Top place the client area, as the main window's settings do.
void PlaceAt(QWidget& window, QPoint topLeft) {
    window.setGeometry(QRect(topLeft, window.geometry().size()));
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
    placed = true;
    const auto state = Integer(settings, QStringLiteral("State"));
    if (!state) return;
    setWindowState(StateOfNumber(*state));
    Ed_EEPFilter->setText(settings.value(QStringLiteral("EEPFilter")).toString());
    Ed_ManufacturerFilter->setText(settings.value(QStringLiteral("ManufFilter")).toString());
}

void TdlgPicturelist::WriteSettings() {
    QSettings settings;
    settings.beginGroup(Group);
    QRect placement = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    // Never opened in this run: remember a place over the main window, not the screen's corner.
    if (!placed && parentWidget()) placement.moveCenter(parentWidget()->geometry().center());
    settings.setValue(QStringLiteral("State"), StateNumber(windowState()));
    settings.setValue(QStringLiteral("Width"), placement.width());
    settings.setValue(QStringLiteral("Height"), placement.height());
    settings.setValue(QStringLiteral("Left"), placement.x());
    settings.setValue(QStringLiteral("Top"), placement.y());
    settings.setValue(QStringLiteral("EEPFilter"), Ed_EEPFilter->text());
    settings.setValue(QStringLiteral("ManufFilter"), Ed_ManufacturerFilter->text());
    settings.endGroup();
}
