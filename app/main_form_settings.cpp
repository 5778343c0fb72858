// The window placement and the PC port settings, kept between runs in the
// settings store: group "Main" and group "CommSetting".
#include "app/main_form.h"
#include "app/stored_values.h"

#include <functional>
#include <optional>

using namespace StoredValues;

namespace {

const QString MainGroup = QStringLiteral("Main");
const QString CommGroup = QStringLiteral("CommSetting");

}  // namespace

void TMainForm::ReadSettings() {
    QSettings settings;
    bool stop = false;
    if (settings.childGroups().contains(MainGroup)) ReadMainSettings(settings, stop);
    if (!stop && settings.childGroups().contains(CommGroup)) ReadCommSettings(settings, stop);
}

void TMainForm::ReadMainSettings(QSettings& settings, bool& stop) {
    settings.beginGroup(MainGroup);
    const auto width = Integer(settings, QStringLiteral("Width"));
    const auto height = Integer(settings, QStringLiteral("Height"));
    const auto left = Integer(settings, QStringLiteral("Left"));
    const auto top = Integer(settings, QStringLiteral("Top"));
    if (!width || !height || !left || !top) {
        // What was read before the gap stays applied.
        if (width && height) resize(*width, *height);
        stop = true;
    } else {
        setGeometry(*left, *top, *width, *height);
        const auto state = Integer(settings, QStringLiteral("State"));
        if (!state) {
            stop = true;
        } else {
            placedState = *state == 2 ? Qt::WindowMaximized
                                      : (*state == 1 ? Qt::WindowMinimized : Qt::WindowNoState);
            const auto tab = Integer(settings, QStringLiteral("TableIndex"));
            if (!tab) {
                stop = true;
            } else if (*tab >= 0 && *tab < PageControl1->count()) {
                PageControl1->setCurrentIndex(*tab);
            }
        }
    }
    settings.endGroup();
}

void TMainForm::ReadCommSettings(QSettings& settings, bool& stop) {
    TFrame_Komunikace* frame = dlgCommunicationSettings->Frame_Komunikace1;
    settings.beginGroup(CommGroup);
    const QString port = settings.value(QStringLiteral("ComNum")).toString();
    if (port.isEmpty()) {
        stop = true;
        settings.endGroup();
        return;
    }
    frame->ChoosePort(port);
    const std::pair<const char*, std::function<void(int)>> choices[] = {
        {"BR_Index", [frame](int position) { frame->ChooseBaud(position); }},
        {"SlaveAddr_Index", [frame](int position) { frame->ChooseAddress(position); }},
        {"Parity_Index", [frame](int position) { frame->ChooseParity(position); }},
        {"Stopbit_Index", [frame](int position) { frame->ChooseStopbits(position); }},
    };
    const int limits[] = {frame->ComboBox_BaudRate->count(), frame->ComboBox_Addr->count(),
                          frame->Cb_Parity->count(), frame->Cb_Stopbit->count()};
    for (size_t i = 0; i < std::size(choices); ++i) {
        const auto position = Integer(settings, QString::fromLatin1(choices[i].first));
        if (!position || *position < 0 || *position >= limits[i]) {
            stop = true;
            settings.endGroup();
            return;
        }
        choices[i].second(*position);
    }
    const auto usb = Boolean(settings, QStringLiteral("USB_Checked"));
    if (usb) frame->SetUsbChecked(*usb);
    settings.endGroup();
}

void TMainForm::WriteSettings() {
    QSettings settings;
    settings.beginGroup(MainGroup);
    const QRect placement = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    settings.setValue(QStringLiteral("State"), StateNumber(windowState()));
    settings.setValue(QStringLiteral("Width"), placement.width());
    settings.setValue(QStringLiteral("Height"), placement.height());
    settings.setValue(QStringLiteral("Left"), placement.x());
    settings.setValue(QStringLiteral("Top"), placement.y());
    settings.setValue(QStringLiteral("TableIndex"), PageControl1->currentIndex());
    settings.endGroup();

    const TFrame_Komunikace* frame = dlgCommunicationSettings->Frame_Komunikace1;
    settings.beginGroup(CommGroup);
    settings.setValue(QStringLiteral("ComNum"), frame->AfPortComboBox1->currentText());
    settings.setValue(QStringLiteral("BR_Index"), frame->ComboBox_BaudRate->currentIndex());
    settings.setValue(QStringLiteral("SlaveAddr_Index"), frame->ComboBox_Addr->currentIndex());
    settings.setValue(QStringLiteral("Parity_Index"), frame->Cb_Parity->currentIndex());
    settings.setValue(QStringLiteral("Stopbit_Index"), frame->Cb_Stopbit->currentIndex());
    settings.setValue(QStringLiteral("USB_Checked"), frame->ChB_USB->isChecked());
    settings.endGroup();
}
