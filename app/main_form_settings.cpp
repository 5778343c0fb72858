// The window placement and the PC port settings, kept between runs in the
// settings store: group "Main" and group "CommSetting".
#include "app/main_form.h"
#include "app/stored_values.h"

#include <functional>
#include <optional>

using namespace StoredValues;

namespace {

// These names must match those WriteSettings uses below, or the next run finds nothing to read.
const QString MainGroup = QStringLiteral("Main");
const QString CommGroup = QStringLiteral("CommSetting");

}  // namespace

// Main is read before CommSetting, and a gap in Main (stop set) skips CommSetting entirely. A
// group that is absent sets no stop, so a store with only CommSetting is still read.
void TMainForm::ReadSettings() {
    QSettings settings;
    bool stop = false;
    if (settings.childGroups().contains(MainGroup)) ReadMainSettings(settings, stop);
    if (!stop && settings.childGroups().contains(CommGroup)) ReadCommSettings(settings, stop);
}

// Values are applied in table order. If Top is missing, for example, Width, Height and Left are
// already applied, while State and the tab keep what they were.
void TMainForm::ReadMainSettings(QSettings& settings, bool& stop) {
    settings.beginGroup(MainGroup);
    // Each value takes effect as it is read, so what came before a gap stays applied.
    const std::pair<const char*, std::function<void(int)>> values[] = {
        {"Width", [this](int width) { resize(width, height()); }},
        {"Height", [this](int height) { resize(width(), height); }},
        {"Left", [this](int left) { move(left, y()); }},
        {"Top", [this](int top) { move(x(), top); }},
        {"State", [this](int state) { placedState = StateOfNumber(state); }},
        {"TableIndex",
         [this](int tab) {
             // An out-of-range tab index is ignored rather than ending the reading.
             if (tab >= 0 && tab < PageControl1->count()) PageControl1->setCurrentIndex(tab);
         }},
    };
    for (const auto& [name, apply] : values) {
        const auto value = Integer(settings, QString::fromLatin1(name));
        if (!value) {
            // break rather than return, so endGroup still runs.
            stop = true;
            break;
        }
        apply(*value);
    }
    settings.endGroup();
}

void TMainForm::ReadCommSettings(QSettings& settings, bool& stop) {
    // Stored choices are applied straight into the communication dialog's frame widgets.
    TFrame_Komunikace* frame = dlgCommunicationSettings->Frame_Komunikace1;
    settings.beginGroup(CommGroup);
    // A group without ComNum counts as a gap: stop is set before any port setting is touched.
    if (!settings.contains(QStringLiteral("ComNum"))) {
        stop = true;
        settings.endGroup();
        return;
    }
    // An empty name is a run that ended with no port listed: the link settings still count.
    const QString port = settings.value(QStringLiteral("ComNum")).toString();
    if (!port.isEmpty()) frame->ChoosePort(port);
    const std::pair<const char*, std::function<void(int)>> choices[] = {
        {"BR_Index", [frame](int position) { frame->ChooseBaud(position); }},
        {"SlaveAddr_Index", [frame](int position) { frame->ChooseAddress(position); }},
        {"Parity_Index", [frame](int position) { frame->ChooseParity(position); }},
        {"Stopbit_Index", [frame](int position) { frame->ChooseStopbits(position); }},
    };
    // Each limit pairs with the choice at the same index. For example, a stored BR_Index of 5 with
    // five baud rates listed ends the reading.
    const int limits[] = {frame->ComboBox_BaudRate->count(), frame->ComboBox_Addr->count(),
                          frame->Cb_Parity->count(), frame->Cb_Stopbit->count()};
    for (size_t i = 0; i < std::size(choices); ++i) {
        const auto position = Integer(settings, QString::fromLatin1(choices[i].first));
        // Choices applied before the bad one stay applied, and USB and Reconnect are then not
        // read.
        if (!position || *position < 0 || *position >= limits[i]) {
            stop = true;
            settings.endGroup();
            return;
        }
        choices[i].second(*position);
    }
    // Both boxes are optional: a missing value leaves the box as it is and does not set stop.
    const auto usb = Boolean(settings, QStringLiteral("USB_Checked"));
    if (usb) frame->SetUsbChecked(*usb);
    const auto reconnect = Boolean(settings, QStringLiteral("Reconnect"));
    if (reconnect) frame->ChB_Reconnect->setChecked(*reconnect);
    settings.endGroup();
}

// Writes each key that ReadSettings reads, so a store written here has no gap.
void TMainForm::WriteSettings() {
    QSettings settings;
    settings.beginGroup(MainGroup);
    // The size is the client area's and the place the frame's, as resize() and move()
    // take them: a client place would move the window down by its title bar at every run.
    const QPoint frameOffset = geometry().topLeft() - pos();
    // When maximized or minimized, the normal geometry is stored, so the restored size survives
    // the next run.
    const QRect client = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    const QPoint place = client.topLeft() - frameOffset;
    settings.setValue(QStringLiteral("State"), StateNumber(windowState()));
    settings.setValue(QStringLiteral("Width"), client.width());
    settings.setValue(QStringLiteral("Height"), client.height());
    settings.setValue(QStringLiteral("Left"), place.x());
    settings.setValue(QStringLiteral("Top"), place.y());
    settings.setValue(QStringLiteral("TableIndex"), PageControl1->currentIndex());
    settings.endGroup();

    const TFrame_Komunikace* frame = dlgCommunicationSettings->Frame_Komunikace1;
    settings.beginGroup(CommGroup);
    // Written even when empty; see the note in ReadCommSettings.
    settings.setValue(QStringLiteral("ComNum"), frame->ChosenPort());
    // Positions in the combo boxes are stored, and the read checks them against each list's count.
    settings.setValue(QStringLiteral("BR_Index"), frame->ComboBox_BaudRate->currentIndex());
    settings.setValue(QStringLiteral("SlaveAddr_Index"), frame->ComboBox_Addr->currentIndex());
    settings.setValue(QStringLiteral("Parity_Index"), frame->Cb_Parity->currentIndex());
    settings.setValue(QStringLiteral("Stopbit_Index"), frame->Cb_Stopbit->currentIndex());
    settings.setValue(QStringLiteral("USB_Checked"), frame->ChB_USB->isChecked());
    settings.setValue(QStringLiteral("Reconnect"), frame->ChB_Reconnect->isChecked());
    settings.endGroup();
}
