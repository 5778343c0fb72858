/*
 * Keeps the Rx page's layout in the "RxChannels" group of QSettings. Write stores the page
 * geometry and the splitter state; Read restores only the splitter.
 */
#include "app/rx/rx_page_settings.h"

#include <QSettings>
#include <QSplitter>

namespace {

const QString SettingsGroup = QStringLiteral("RxChannels");

}  // namespace

namespace RxPageSettings {

void Read(QSplitter& splitter) {
    QSettings settings;
    // A group that was never written leaves the splitter at its default sizes.
    if (!settings.childGroups().contains(SettingsGroup)) return;
    settings.beginGroup(SettingsGroup);
    splitter.restoreState(settings.value(QStringLiteral("Splitter")).toByteArray());
    settings.endGroup();
}

void Write(const QWidget& page, const QSplitter& splitter) {
    QSettings settings;
    settings.beginGroup(SettingsGroup);
    settings.setValue(QStringLiteral("State"), 0);
    settings.setValue(QStringLiteral("Width"), page.width());
    settings.setValue(QStringLiteral("Height"), page.height());
    settings.setValue(QStringLiteral("Left"), page.x());
    settings.setValue(QStringLiteral("Top"), page.y());
    settings.setValue(QStringLiteral("Splitter"), splitter.saveState());
    settings.endGroup();
}

}  // namespace RxPageSettings
