/*
 * Reads and writes the picture list dialog's place, window state and both filter texts in the
 * "PictureList" group of the default QSettings store. Read applies each value as soon as it has
 * it, in the order Left, Top, State, filters, and stops at the first missing number, so a partial
 * record still moves the dialog. Write stores the normal geometry of a maximised or minimised
 * dialog. For a dialog that never had a place it stores one centred on the parent window.
 */
#include "app/picturelist/picture_list_settings.h"

#include "app/stored_values.h"

#include <QDialog>
#include <QLineEdit>
#include <QSettings>

#include <optional>

using namespace StoredValues;

namespace {

const QString Group = QStringLiteral("PictureList");

// Left and Top place the client area, as the main window's settings do.
void PlaceAt(QWidget& window, QPoint topLeft) {
    // Keeps the current size and only moves the window.
    window.setGeometry(QRect(topLeft, window.geometry().size()));
}

}  // namespace

PictureListSettings::PictureListSettings(QDialog& window, QLineEdit& eep, QLineEdit& manufacturer)
    : dialog(window), eepFilter(eep), manufacturerFilter(manufacturer) {}

bool PictureListSettings::Read() const {
    QSettings settings;
    // No group at all: nothing is applied and false tells the caller the dialog is still unplaced.
    if (!settings.childGroups().contains(Group)) return false;
    settings.beginGroup(Group);
    const auto left = Integer(settings, QStringLiteral("Left"));
    if (!left) return false;
    PlaceAt(dialog, {*left, dialog.geometry().y()});
    const auto top = Integer(settings, QStringLiteral("Top"));
    if (!top) return false;
    PlaceAt(dialog, {dialog.geometry().x(), *top});
    const auto state = Integer(settings, QStringLiteral("State"));
    // A place without a stored state still counts as placed; the filters are then left as they
    // are.
    if (!state) return true;
    dialog.setWindowState(StateOfNumber(*state));
    // Setting the texts fires textChanged, so the dialog filters at once.
    eepFilter.setText(settings.value(QStringLiteral("EEPFilter")).toString());
    manufacturerFilter.setText(settings.value(QStringLiteral("ManufFilter")).toString());
    return true;
}

void PictureListSettings::Write(bool placed) const {
    QSettings settings;
    settings.beginGroup(Group);
    QRect placement =
        dialog.isMaximized() || dialog.isMinimized() ? dialog.normalGeometry() : dialog.geometry();
    // Never opened in this run: remember a place over the main window, not the screen's corner.
    if (!placed && dialog.parentWidget())
        placement.moveCenter(dialog.parentWidget()->geometry().center());
    settings.setValue(QStringLiteral("State"), StateNumber(dialog.windowState()));
    settings.setValue(QStringLiteral("Width"), placement.width());
    settings.setValue(QStringLiteral("Height"), placement.height());
    settings.setValue(QStringLiteral("Left"), placement.x());
    settings.setValue(QStringLiteral("Top"), placement.y());
    settings.setValue(QStringLiteral("EEPFilter"), eepFilter.text());
    settings.setValue(QStringLiteral("ManufFilter"), manufacturerFilter.text());
    settings.endGroup();
}
