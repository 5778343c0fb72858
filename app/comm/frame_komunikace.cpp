/*
 * Builds the port and line settings frame of the Communication tab: the port list, four lists for
 * baud rate, address, parity and stop bits, a USB preset box, a Connect box, a reconnect box and
 * the counters. Each choice is written at once to the communicator bound by Bind, which must
 * follow construction to fill the four lists. Connecting and disconnecting are only signalled. The
 * port list is rebuilt by ShowPorts from listedPorts, networkPorts and the chosen port. A timer
 * rescans the system ports every ten seconds while not connected.
 */
#include "app/comm/frame_komunikace.h"
#include "app/port_choices.h"

#include "app/prompts.h"
#include "gateway/gwy_komunikator.h"
#include "gateway/register_map.h"
#include "link/network_port_name.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QSerialPortInfo>
#include <QVBoxLayout>

#include <optional>

using namespace std::chrono_literals;

namespace {

constexpr int UsbBaudPosition = GatewayMap::UsbBaudPosition;
constexpr auto PortRescanInterval = 10s;
// At most eight network ports are kept, the most recent first.
constexpr int KeptNetworkPorts = 8;

QComboBox* ChoiceList(const QString& name, const QString& accessibleName, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setAccessibleName(accessibleName);
    list->setEditable(false);
    return list;
}

// Display text only; the item's data keeps the plain port name, which findData and the handlers
// use.
QString MissingPortText(const QString& port) {
    return QStringLiteral("%1 (not present)").arg(port);
}

QString NetworkPortText(const QString& port) { return QStringLiteral("%1 (network)").arg(port); }

}  // namespace

// Lists the system's serial ports, then every entry of /dev/serial/by-id. A name found both ways
// appears twice, and a missing directory adds nothing. QDir::System is included because those
// entries lead to device files.
QStringList SystemSerialPorts() {
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports << info.systemLocation();
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    for (const QFileInfo& link :
         byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        ports << link.absoluteFilePath();
    }
    return ports;
}

TFrame_Komunikace::TFrame_Komunikace(Prompts& shownPrompts, QWidget* parent)
    : QWidget(parent), ListPorts(SystemSerialPorts), prompts(shownPrompts) {
    setObjectName(QStringLiteral("Frame_Komunikace1"));
    AfPortComboBox1 = ChoiceList(QStringLiteral("AfPortComboBox1"), tr("COM port"), this);
    SpeedButton_ReScan = new QToolButton(this);
    SpeedButton_ReScan->setObjectName(QStringLiteral("SpeedButton_ReScan"));
    SpeedButton_ReScan->setText(QStringLiteral("↻"));
    SpeedButton_ReScan->setToolTip(tr("Scan for available ports"));
    SpeedButton_ReScan->setAccessibleName(tr("Scan for available ports"));
    ComboBox_BaudRate = ChoiceList(QStringLiteral("ComboBox_BaudRate"), tr("Baud rate"), this);
    ComboBox_Addr = ChoiceList(QStringLiteral("ComboBox_Addr"), tr("Address"), this);
    Cb_Parity = ChoiceList(QStringLiteral("Cb_Parity"), tr("Parity"), this);
    Cb_Stopbit = ChoiceList(QStringLiteral("Cb_Stopbit"), tr("Stopbits"), this);
    ChB_USB = new QCheckBox(QStringLiteral("USB"), this);
    ChB_USB->setObjectName(QStringLiteral("ChB_USB"));
    ChB_USB->setAccessibleName(QStringLiteral("USB"));
    // The box is a switch to the preset, not a reading of the lists: it starts clear
    // although the lists start on the same values.
    ChB_USB->setToolTip(
        tr("Sets the gateway's USB port settings: 115.2 kBd, address 1, "
           "NONE, One"));
    ChB_Connect = new QCheckBox(tr("Connected"), this);
    ChB_Connect->setObjectName(QStringLiteral("ChB_Connect"));
    ChB_Connect->setAccessibleName(tr("Connected"));
    ChB_Reconnect = new QCheckBox(tr("Reconnect when the port returns"), this);
    ChB_Reconnect->setObjectName(QStringLiteral("ChB_Reconnect"));
    ChB_Reconnect->setToolTip(
        tr("When the port's device vanishes (a gateway restart, a cable pulled out),\n"
           "connect again as soon as the same port is back"));
    // Reconnecting when the port returns starts switched on.
    ChB_Reconnect->setChecked(true);
    Frame_Pocitadlo1 = new TFrame_Pocitadlo(this);
    Timer_Update = new QTimer(this);
    Timer_Update->setObjectName(QStringLiteral("Timer_Update"));
    Timer_Update->setInterval(PortRescanInterval);

    auto* portRow = new QHBoxLayout;
    portRow->addWidget(AfPortComboBox1, 1);
    portRow->addWidget(SpeedButton_ReScan);
    auto* form = new QFormLayout;
    form->addRow(tr("COM port:"), portRow);
    form->addRow(tr("Baud rate:"), ComboBox_BaudRate);
    form->addRow(tr("Address:"), ComboBox_Addr);
    form->addRow(tr("Parity:"), Cb_Parity);
    form->addRow(tr("Stopbits:"), Cb_Stopbit);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(ChB_USB);
    boxes->addWidget(ChB_Connect);
    boxes->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(boxes);
    layout->addWidget(ChB_Reconnect);
    layout->addWidget(Frame_Pocitadlo1);

    // activated fires only on a user's choice, not on setCurrentIndex. Only the "Network port..."
    // entry has no data, so a null value means that entry was picked.
    connect(AfPortComboBox1, &QComboBox::activated, this, [this](int index) {
        const QVariant port = AfPortComboBox1->itemData(index);
        if (port.isNull()) {
            ChooseNetworkPort();
            return;
        }
        ChoosePort(port.toString());
        emit PortChosen();
    });
    AttachNetworkPortRemoval();
    connect(ComboBox_BaudRate, &QComboBox::activated, this, &TFrame_Komunikace::ChooseBaud);
    connect(ComboBox_Addr, &QComboBox::activated, this, &TFrame_Komunikace::ChooseAddress);
    connect(Cb_Parity, &QComboBox::activated, this, &TFrame_Komunikace::ChooseParity);
    connect(Cb_Stopbit, &QComboBox::activated, this, &TFrame_Komunikace::ChooseStopbits);
    // Only checking the box applies the preset; clearing it leaves the lists as they are.
    connect(ChB_USB, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked) ApplyUsbPreset();
    });
    connect(ChB_Connect, &QCheckBox::clicked, this, &TFrame_Komunikace::ConnectBoxClicked);
    // toggled, unlike clicked, also fires for SetReconnectChecked.
    connect(ChB_Reconnect, &QCheckBox::toggled, this, &TFrame_Komunikace::ReconnectChanged);
    connect(SpeedButton_ReScan, &QToolButton::clicked, this, [this] {
        RefreshPorts();
        // The rescan runs first so the opened list shows the fresh ports.
        AfPortComboBox1->showPopup();
    });
    connect(Timer_Update, &QTimer::timeout, this, [this] {
        // While connected the port choice is disabled, so no rescan runs.
        if (!ChB_Connect->isChecked()) RefreshPorts();
    });
    Timer_Update->start();
}

// A kept network port leaves the list by its entry's menu, or by Delete on it in
// the open list.
void TFrame_Komunikace::AttachNetworkPortRemoval() {
    AfPortComboBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AfPortComboBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) {
                // The menu acts on the chosen entry, not on the entry under the pointer, and
                // appears only for a kept network port.
                const QString port = AfPortComboBox1->currentData().toString();
                if (!networkPorts.contains(port)) return;
                QMenu menu(this);
                menu.addAction(tr("Remove %1 from the list").arg(port), this,
                               [this, port] { ForgetNetworkPort(port); });
                menu.exec(AfPortComboBox1->mapToGlobal(position));
            });
    // The filter watches the drop-down view, where Delete is pressed on the highlighted entry.
    AfPortComboBox1->view()->installEventFilter(this);
}

bool TFrame_Komunikace::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AfPortComboBox1->view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // The highlighted row's data sits in Qt::UserRole, where addItem stores it. Delete is
        // consumed only for a kept network port; any other key or entry passes on.
        const QString port = AfPortComboBox1->view()->currentIndex().data(Qt::UserRole).toString();
        if (networkPorts.contains(port)) {
            ForgetNetworkPort(port);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrame_Komunikace::Bind(TGWYKomunikator* gateway) {
    komunikator = gateway;
    // The communicator's port is taken before RefreshPorts, so ShowPorts selects it.
    chosenPort = gateway->GetPortName();
    ComboBox_BaudRate->addItems(PortChoices::BaudRates(0));
    ComboBox_Addr->addItems(PortChoices::Addresses(0));
    Cb_Parity->addItems(PortChoices::Parities(0));
    Cb_Stopbit->addItems(PortChoices::StopBits(0));

    // The Connect box and the port choice follow the communicator's state at binding time.
    SetConnected(gateway->Active());
    RefreshPorts();
    // At start the communicator's own default is only a guess: a port that is there wins.
    if (!listedPorts.contains(ChosenPort()) && !IsNetworkPortName(ChosenPort()) &&
        !listedPorts.isEmpty())
        ChoosePort(listedPorts.first());
    ComboBox_BaudRate->setCurrentIndex(gateway->BaudIndex());
    // Address 1 sits at position 0, so the position is one less than the address.
    ComboBox_Addr->setCurrentIndex(gateway->SlaveAddress() - 1);
    Cb_Parity->setCurrentIndex(gateway->ParityIndex());
    Cb_Stopbit->setCurrentIndex(gateway->StopbitsIndex());
    // The USB box starts clear; it follows the lists once they change.
}

// A network port is kept in the list once it has connected (PortConnected): a name
// typed wrongly is shown while it is chosen, and goes with the next choice.
void TFrame_Komunikace::AddKnownPort(const QString& port) {
    // Network names are never kept as known ports; they live only in networkPorts.
    if (IsNetworkPortName(port)) return;
    // Empty names and duplicates are skipped.
    if (!port.isEmpty() && !knownPorts.contains(port)) knownPorts << port;
}

void TFrame_Komunikace::PortConnected(const QString& port) {
    if (!IsNetworkPortName(port)) return;
    RememberNetworkPort(port);
    ShowPorts();
}

void TFrame_Komunikace::ForgetNetworkPort(const QString& port) {
    // removeAll returns how many entries it removed; with none the list is not rebuilt.
    if (!networkPorts.removeAll(port)) return;
    ShowPorts();
}

void TFrame_Komunikace::SetNetworkPorts(const QStringList& ports) {
    networkPorts.clear();
    // Walking backwards with prepend keeps the given order. For p1..p10, remembering p10 down to
    // p1 leaves p1..p8, so the first eight kept. Names that do not parse as network ports are
    // dropped.
    for (auto port = ports.crbegin(); port != ports.crend(); ++port) {
        if (ParsePortName(*port).network) RememberNetworkPort(*port);
    }
    ShowPorts();
}

void TFrame_Komunikace::RememberNetworkPort(const QString& port) {
    // A port used again moves to the front rather than appearing twice.
    networkPorts.removeAll(port);
    networkPorts.prepend(port);
    while (networkPorts.size() > KeptNetworkPorts)
        networkPorts.removeLast();
}

// A name typed wrongly is refused with its reason, and the list keeps the port it had.
void TFrame_Komunikace::ChooseNetworkPort() {
    const Prompts::Place place(this, tr("Network port"));
    std::optional<QString> name =
        prompts.AskText(place,
                        tr("Network port, as tcp://HOST:PORT (raw), rfc2217://HOST:PORT (telnet)\n"
                           "or modbus+tcp://HOST:PORT (Modbus TCP):"),
                        networkPorts.value(0, QStringLiteral("tcp://")));
    if (name) name = name->trimmed();
    if (!name || name->isEmpty()) {
        // After a cancel or a blank answer the list is rebuilt, moving the selection off "Network
        // port..." and back to the chosen port.
        ShowPorts();
        return;
    }
    const ParsedPortName parsed = ParsePortName(*name);
    if (!parsed.network) {
        ShowPorts();
        // When the parser gives no reason, a general message naming the typed text is shown.
        const QString problem = parsed.error.isEmpty()
                                    ? tr("\"%1\" is not a network port: write tcp://HOST:PORT or "
                                         "rfc2217://HOST:PORT.")
                                          .arg(*name)
                                    : parsed.error;
        prompts.Warn(place, problem);
        return;
    }
    ChoosePort(*name);
    emit PortChosen();
}

void TFrame_Komunikace::RefreshPorts() {
    // A null ListPorts gives an empty list rather than a call.
    listedPorts = ListPorts ? ListPorts() : QStringList();
    for (const QString& known : knownPorts) {
        // A known port is listed again only while its file exists.
        if (!listedPorts.contains(known) && QFileInfo::exists(known)) listedPorts << known;
    }
    if (ChosenPort().isEmpty() && !listedPorts.isEmpty()) {
        // ChoosePort rebuilds the list itself, so ShowPorts is needed only on the other path.
        ChoosePort(listedPorts.first());  // what the list shows is what Connect opens
    } else {
        ShowPorts();
    }
}

// The listed ports, then the network ports used lately and an entry to type another,
// and the chosen one selected: a serial port is marked as missing while it is gone, so
// that the list always shows what Connect will open. A network port is never missing:
// whether its server is there shows only when it is opened.
void TFrame_Komunikace::ShowPorts() {
    const QString chosen = ChosenPort();
    // The blocker keeps the rebuild from emitting signals; activated is not emitted by clear or
    // addItem anyway.
    const QSignalBlocker quiet(AfPortComboBox1);
    AfPortComboBox1->clear();
    for (const QString& port : listedPorts)
        AfPortComboBox1->addItem(port, port);
    const bool chosenNetwork = IsNetworkPortName(chosen);
    if (!chosen.isEmpty() && !chosenNetwork && !listedPorts.contains(chosen))
        AfPortComboBox1->addItem(MissingPortText(chosen), chosen);
    for (const QString& port : networkPorts)
        AfPortComboBox1->addItem(NetworkPortText(port), port);
    if (chosenNetwork && !networkPorts.contains(chosen))
        AfPortComboBox1->addItem(NetworkPortText(chosen), chosen);
    // The entry without data, which the activated handler treats as a request to type a network
    // port.
    AfPortComboBox1->addItem(tr("Network port..."));
    // findData gives -1 when no entry holds the chosen port, leaving nothing selected.
    AfPortComboBox1->setCurrentIndex(chosen.isEmpty() ? -1 : AfPortComboBox1->findData(chosen));
}

void TFrame_Komunikace::ChoosePort(const QString& port) {
    // A port the system does not list (a pseudo-terminal link, say) stays listed while it exists.
    AddKnownPort(port);
    // Such a port joins listedPorts at once, since the next rescan re-adds known ports only from
    // knownPorts.
    if (!listedPorts.contains(port) && !IsNetworkPortName(port) && QFileInfo::exists(port))
        listedPorts << port;
    chosenPort = port;
    // Before Bind there is no communicator, and only the frame's own state changes.
    if (komunikator) komunikator->SetPortName(port);
    ShowPorts();
}

void TFrame_Komunikace::ChooseBaud(int position) {
    // Setting the position again lets ApplyUsbPreset use the same path as a user's choice.
    ComboBox_BaudRate->setCurrentIndex(position);
    UpdateUsbBox();
    if (komunikator) komunikator->SetBaudIndex(position);
}

void TFrame_Komunikace::ChooseAddress(int position) {
    ComboBox_Addr->setCurrentIndex(position);
    UpdateUsbBox();
    // Position 0 is address 1, so position 4 writes address 5.
    if (komunikator) komunikator->SetSlaveAddress(static_cast<quint8>(position + 1));
}

void TFrame_Komunikace::ChooseParity(int position) {
    Cb_Parity->setCurrentIndex(position);
    UpdateUsbBox();
    if (komunikator) komunikator->SetParityIndex(position);
}

void TFrame_Komunikace::ChooseStopbits(int position) {
    Cb_Stopbit->setCurrentIndex(position);
    UpdateUsbBox();
    if (komunikator) komunikator->SetStopbitsIndex(position);
}

void TFrame_Komunikace::SetUsbChecked(bool checked) {
    ChB_USB->setChecked(checked);
    // setChecked does not emit clicked, so the preset is applied here directly.
    if (checked) ApplyUsbPreset();
}

// The gateway's USB port: 115.2 kBd, address 1, no parity, one stop bit.
void TFrame_Komunikace::ApplyUsbPreset() {
    // Each call runs UpdateUsbBox. The box may read clear in between and is checked once all four
    // lists sit on the preset.
    ChooseBaud(UsbBaudPosition);
    ChooseAddress(0);
    ChooseParity(0);
    ChooseStopbits(0);
}

void TFrame_Komunikace::UpdateUsbBox() {
    // Any change away from the preset clears the box, and a return to all four preset values
    // checks it again.
    ChB_USB->setChecked(ComboBox_BaudRate->currentIndex() == UsbBaudPosition &&
                        ComboBox_Addr->currentIndex() == 0 && Cb_Parity->currentIndex() == 0 &&
                        Cb_Stopbit->currentIndex() == 0);
}

void TFrame_Komunikace::SetConnected(bool connected) {
    ChB_Connect->setChecked(connected);
    // While connected the port list and the rescan button are disabled.
    EnablePortChoice(!connected);
}

// The port cannot change while it is open: neither its list nor a rescan opens.
void TFrame_Komunikace::EnablePortChoice(bool enabled) {
    AfPortComboBox1->setEnabled(enabled);
    SpeedButton_ReScan->setEnabled(enabled);
}

void TFrame_Komunikace::ConnectBoxClicked(bool checked) {
    // The port choice follows the click at once; the link itself is left to whoever handles the
    // two signals.
    EnablePortChoice(!checked);
    if (checked) {
        emit ConnectRequested();
    } else {
        emit DisconnectRequested();
    }
}

void TFrame_Komunikace::ShowCounts(const TPocitadloCounts& counts) {
    Frame_Pocitadlo1->ShowCounts(counts);
}

QComboBox* TFrame_Komunikace::List(Choice choice) const {
    switch (choice) {
        case Choice::Baud: return ComboBox_BaudRate;
        case Choice::Address: return ComboBox_Addr;
        case Choice::Parity: return Cb_Parity;
        case Choice::Stopbits: return Cb_Stopbit;
    }
    // Reached only for a value outside the four enumerators; it returns null.
    return nullptr;
}

int TFrame_Komunikace::Position(Choice choice) const { return List(choice)->currentIndex(); }

int TFrame_Komunikace::Count(Choice choice) const { return List(choice)->count(); }

bool TFrame_Komunikace::UsbChecked() const { return ChB_USB->isChecked(); }

bool TFrame_Komunikace::ReconnectChecked() const { return ChB_Reconnect->isChecked(); }

void TFrame_Komunikace::SetReconnectChecked(bool checked) { ChB_Reconnect->setChecked(checked); }

// Stops the ten-second rescan until ResumePortRescan starts it again.
void TFrame_Komunikace::PausePortRescan() { Timer_Update->stop(); }

void TFrame_Komunikace::ResumePortRescan() { Timer_Update->start(); }
