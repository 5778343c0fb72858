/*
 * MainWindowSettings stores the window's placement, its current tab and the port frame's choices
 * under two settings groups, and puts them back on the next run. It only holds references to the
 * window, the tab widget and the frame it is given, so those must outlive it. Read writes each
 * stored value straight into the widgets as it goes, except the window state, which it hands back
 * for the caller to show the window in. Write saves the current values under the same keys that
 * Read looks for.
 */
#include "app/main_window_settings.h"

#include "app/comm/frame_komunikace.h"
#include "app/stored_values.h"

#include <QMainWindow>
#include <QSettings>
#include <QTabWidget>

#include <functional>
#include <optional>

using namespace StoredValues;

namespace {

// Read and Write use these group names, so a changed name leaves what earlier runs stored unread.
const QString MainGroup = QStringLiteral("Main");
const QString CommGroup = QStringLiteral("CommSetting");

}  // namespace

// Nothing is read or written here; the references are used only by Read and Write.
MainWindowSettings::MainWindowSettings(QMainWindow& mainWindow, QTabWidget& tabs,
                                       TFrame_Komunikace& portFrame)
    : window(mainWindow), pages(tabs), port(portFrame) {}

// A gap in Main returns before CommSetting is looked at, but a store with no Main group at all
// still has its CommSetting read. `state` is left as the caller had it unless a State value is
// reached.
void MainWindowSettings::Read(Qt::WindowStates& state) const {
    QSettings settings;
    if (settings.childGroups().contains(MainGroup) && !ReadMain(settings, state)) return;
    if (settings.childGroups().contains(CommGroup)) ReadComm(settings);
}

bool MainWindowSettings::ReadMain(QSettings& settings, Qt::WindowStates& state) const {
    // The lambdas capture these references and run only within this call.
    QMainWindow& w = window;
    QTabWidget& tabs = pages;
    settings.beginGroup(MainGroup);
    const std::pair<const char*, std::function<void(int)>> values[] = {
        {"Width", [&w](int width) { w.resize(width, w.height()); }},
        {"Height", [&w](int height) { w.resize(w.width(), height); }},
        {"Left", [&w](int left) { w.move(left, w.y()); }},
        {"Top", [&w](int top) { w.move(w.x(), top); }},
        {"State", [&state](int number) { state = StateOfNumber(number); }},
        {"TableIndex",
         [&tabs](int tab) {
             // A tab index outside the tab count, such as 7 with six tabs, is ignored without
             // ending the reading.
             if (tab >= 0 && tab < tabs.count()) tabs.setCurrentIndex(tab);
         }},
    };
    bool complete = true;
    for (const auto& [name, apply] : values) {
        const auto value = Integer(settings, QString::fromLatin1(name));
        if (!value) {
            complete = false;
            // break rather than return, so that endGroup below still closes the group.
            break;
        }
        apply(*value);
    }
    settings.endGroup();
    return complete;
}

bool MainWindowSettings::ReadComm(QSettings& settings) const {
    // A pointer, so each lambda can capture the frame by value.
    TFrame_Komunikace* frame = &port;
    settings.beginGroup(CommGroup);
    // A group without ComNum counts as a gap: false is returned and nothing, not even the network
    // port list, is applied.
    if (!settings.contains(QStringLiteral("ComNum"))) {
        settings.endGroup();
        return false;
    }
    // An empty name is a run that ended with no port listed: the link settings still count.
    frame->SetNetworkPorts(settings.value(QStringLiteral("NetworkPorts")).toStringList());
    const QString name = settings.value(QStringLiteral("ComNum")).toString();
    if (!name.isEmpty()) frame->ChoosePort(name);
    const std::pair<const char*, std::function<void(int)>> choices[] = {
        {"BR_Index", [frame](int position) { frame->ChooseBaud(position); }},
        {"SlaveAddr_Index", [frame](int position) { frame->ChooseAddress(position); }},
        {"Parity_Index", [frame](int position) { frame->ChooseParity(position); }},
        {"Stopbit_Index", [frame](int position) { frame->ChooseStopbits(position); }},
    };
    using Choice = TFrame_Komunikace::Choice;
    // The limits are in the same order as the choices, so index i pairs each key with its own
    // list's size. For example, with five baud rates a stored BR_Index of 5 fails.
    const int limits[] = {frame->Count(Choice::Baud), frame->Count(Choice::Address),
                          frame->Count(Choice::Parity), frame->Count(Choice::Stopbits)};
    for (size_t i = 0; i < std::size(choices); ++i) {
        const auto position = Integer(settings, QString::fromLatin1(choices[i].first));
        // Choices applied before the bad one stay applied, and the USB and reconnect boxes are
        // then not read.
        if (!position || *position < 0 || *position >= limits[i]) {
            settings.endGroup();
            return false;
        }
        choices[i].second(*position);
    }
    // Both boxes are optional: a missing one leaves its box as it is and does not make the reading
    // fail.
    const auto usb = Boolean(settings, QStringLiteral("USB_Checked"));
    if (usb) frame->SetUsbChecked(*usb);
    const auto reconnect = Boolean(settings, QStringLiteral("Reconnect"));
    if (reconnect) frame->SetReconnectChecked(*reconnect);
    settings.endGroup();
    // Reached only when all four positions were present and in range.
    return true;
}

// Both groups go through one QSettings object, Main first.
void MainWindowSettings::Write() const {
    QSettings settings;
    WriteMain(settings);
    WriteComm(settings);
}

void MainWindowSettings::WriteMain(QSettings& settings) const {
    settings.beginGroup(MainGroup);
    // The size is the client area's and the place the frame's, as resize() and move()
    // take them: a client place would move the window down by its title bar at every run.
    const QPoint frameOffset = window.geometry().topLeft() - window.pos();
    const QRect client =
        window.isMaximized() || window.isMinimized() ? window.normalGeometry() : window.geometry();
    const QPoint place = client.topLeft() - frameOffset;
    settings.setValue(QStringLiteral("State"), StateNumber(window.windowState()));
    settings.setValue(QStringLiteral("Width"), client.width());
    settings.setValue(QStringLiteral("Height"), client.height());
    settings.setValue(QStringLiteral("Left"), place.x());
    settings.setValue(QStringLiteral("Top"), place.y());
    settings.setValue(QStringLiteral("TableIndex"), pages.currentIndex());
    settings.endGroup();
}

void MainWindowSettings::WriteComm(QSettings& settings) const {
    settings.beginGroup(CommGroup);
    // The name is written even when it is empty; ReadComm then skips choosing a port but still
    // reads the link settings.
    settings.setValue(QStringLiteral("ComNum"), port.ChosenPort());
    settings.setValue(QStringLiteral("NetworkPorts"), port.NetworkPorts());
    using Choice = TFrame_Komunikace::Choice;
    // List positions are stored rather than values, and ReadComm checks them against the list
    // sizes.
    settings.setValue(QStringLiteral("BR_Index"), port.Position(Choice::Baud));
    settings.setValue(QStringLiteral("SlaveAddr_Index"), port.Position(Choice::Address));
    settings.setValue(QStringLiteral("Parity_Index"), port.Position(Choice::Parity));
    settings.setValue(QStringLiteral("Stopbit_Index"), port.Position(Choice::Stopbits));
    settings.setValue(QStringLiteral("USB_Checked"), port.UsbChecked());
    settings.setValue(QStringLiteral("Reconnect"), port.ReconnectChecked());
    settings.endGroup();
}
