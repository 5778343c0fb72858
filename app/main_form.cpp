/*
 * Builds the main window (top bar, tabbed pages, menus, status bar), then creates the gateway
 * session and binds every page to its link, channel lists and configuration files. Session signals
 * are routed in FollowSession: channel changes go to the Rx and Tx pages, register replies go to
 * ReadAnswer and the progress line, and a lost line goes to LineLost, which may start a
 * port-return watch that ReconnectReturnedPort ends. Connect and Disconnect run through
 * RunUserAction, so their exceptions become error boxes, and StartLink treats a new session
 * differently from one kept across a loss. The firmware updater borrows the link's port, hiding
 * this window while it runs.
 */
#include "app/main_form.h"

#include "app/config/configuration_files.h"
#include "app/config/load_config_dialog.h"
#include "app/dialog_prompts.h"
#include "app/help/about_dialog.h"
#include "app/help/help_opener.h"
#include "app/main_window_settings.h"
#include "app/message_box.h"
#include "app/picture_lists.h"
#include "app/picturelist/picture_list_dialog.h"
#include "app/plot/trend_plots.h"
#include "app/progress_line.h"
#include "app/recent_folders.h"
#include "app/steady_label.h"
#include "app/updater/programmer_window.h"
#include "channels/rx_sensor.h"
#include "channels/tx_sensor.h"
#include "gateway/register_map.h"
#include "link/link_texts.h"
#include "link/named_port.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

// The size at start: PlaceWindow centres the window only when the screen's work area is larger in
// both directions, and maximizes it otherwise.
constexpr int StartWidth = 1372;
constexpr int StartHeight = 766;
// ShowWaitingForPort never makes the label narrower than this, and ShowLinkState puts it back to
// this width once no port-return watch is running.
constexpr int StatusWidth = 256;  // the link status on the tool bar, at rest

// The text that follows a reply from each start register.
QString ProgressTextFor(quint16 start) {
    using namespace GatewayMap;
    // The completion texts are checked first, against the last block of each area, so only the
    // final reply of a read says it is done. With more than one Rx id block, a reply starting at
    // RxIdRead(0).Start falls through to the switch and shows "Rx configuration reading...", while
    // one at the last block's start shows "Rx configuration read."
    if (start == ServiceStart) return QStringLiteral("Service data updated.");
    if (start == RxRawRead(RxBlockCount - 1).Start) return QStringLiteral("Rx data updated.");
    if (start == RxIdRead(RxBlockCount - 1).Start) return QStringLiteral("Rx configuration read.");
    if (start == TxRead(TxBlockCount - 1).Start) return QStringLiteral("Tx configuration read.");
    switch (AreaOf(start)) {
        case Area::RxData:
        case Area::RxRaw:
        case Area::CurrentChanges: return QStringLiteral("Rx data reading...");
        case Area::RxId: return QStringLiteral("Rx configuration reading...");
        case Area::Tx: return QStringLiteral("Tx configuration reading...");
        // Starts outside these areas give an empty text.
        default: return QString();
    }
}

// The icon is set on the action, so the menu entries sharing the action show it too; the button
// takes its text and enabled state from the action, and the accessible name is copied once from
// the action's text at build time.
QToolButton* CommandButton(QAction* action, const QString& name, const QIcon& icon,
                           QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    action->setIcon(icon);
    button->setDefaultAction(action);
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAccessibleName(action->text());
    return button;
}

}  // namespace

TMainForm::TMainForm(TDataModule1& module, const QString& commandLinePort, PortFactory ports,
                     Prompts* givenPrompts, QWidget* parent)
    : QMainWindow(parent),
      dataModule(module),
      ownPrompts(givenPrompts ? nullptr : std::make_unique<DialogPrompts>()),
      prompts(givenPrompts ? *givenPrompts : *ownPrompts) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Veltrosa"));
    setContextMenuPolicy(Qt::NoContextMenu);  // the top bar is not to be hidden
    // The pages are built before the session exists; they are bound to the session's link and
    // lists only after it is made below.
    PlaceWindow();
    BuildTopBar();
    BuildTabs();
    BuildMenus();
    BuildStatusBar();

    // A caller-supplied port factory replaces the default named port.
    session = std::make_unique<GatewaySession>(ports ? ports() : std::make_unique<NamedPort>());
    // These point into the session and stay valid only while it lives; the destructor resets the
    // session last among its uses of them.
    komunikator = &session->Link();
    rxList = &session->RxChannels();
    txList = &session->TxChannels();
    // Slave address 1 is the default until the settings change it.
    komunikator->SetSlaveAddress(1);
    FollowSession();

    if (!commandLinePort.isEmpty()) komunikator->SetPortName(commandLinePort);
    dlgCommunicationSettings->PortFrame().AddKnownPort(commandLinePort);
    dlgCommunicationSettings->AssignKomunikator(komunikator);
    // Counts of nothing yet, rather than empty boxes that look broken.
    dlgCommunicationSettings->PortFrame().ShowCounts(komunikator->Counts());
    dlgRxChannelsRAW->Bind(komunikator);
    dlgGWYSettings->AssignKomunikator(komunikator);
    dlgPicturelist = new TdlgPicturelist(this);
    dlgRxChannels->Bind(session.get(), dlgPicturelist);
    dlgTxChannels->Bind(session.get());
    dlgTelegramLog->Follow(*session);
    dlgTelegramLog->SetSaveAction(dataModule.SaveLog);
    plots = new TrendPlots(prompts, this);
    plots->Follow(*session);
    connect(dlgRxChannels, &TdlgRxChannels::PlotValuesRequested, this, [this](int index) {
        if (const auto* record = rxList->Get<TRxEnOcSensor>(index)) plots->Open(*record);
    });

    // When a reconnect done for the files fails, the window disconnects as the Disconnect command
    // would.
    files = new ConfigurationFiles(*session, dataModule, prompts, *this);
    files->OnReconnectFailed = [this] { DisconnectGateway(); };
    BuildFileActions();
    dlgRxChannels->AttachFiles(files);
    dlgTxChannels->AttachFiles(files);
    setAcceptDrops(true);
    helpOpener = std::make_unique<THelpOpener>(prompts, this);
    aboutBox = new TdlgAboutKelvora(this);

    // Starts disconnected: Connect enabled, Disconnect disabled, gateway panel showing no link.
    SetConnectedState(false);
    Lb_CommStatus->clear();
    // Read only after every page and the port frame exist, since MainWindowSettings works on the
    // window, the tab widget and the port frame; placedState is passed for ShowPlaced to apply
    // later.
    StoredSettings().Read(placedState);
    // The command-line port is chosen last, after the stored settings have been read.
    if (!commandLinePort.isEmpty())
        dlgCommunicationSettings->PortFrame().ChoosePort(commandLinePort);
}

TMainForm::~TMainForm() {
    // Detaches the session's signals from this window before the session is destroyed, so closing
    // the port cannot call back into a window being torn down.
    session->disconnect(this);
    session.reset();  // closes the port
    // The settings are written after the port is closed.
    StoredSettings().Write();
}

MainWindowSettings TMainForm::StoredSettings() {
    return MainWindowSettings(*this, *PageControl1, dlgCommunicationSettings->PortFrame());
}

void TMainForm::PlaceWindow() {
    resize(StartWidth, StartHeight);
    // Without a screen the work area is taken as exactly the start size, so the strict comparisons
    // below fail and the window is maximized.
    const QRect work =
        screen() ? screen()->availableGeometry() : QRect(0, 0, StartWidth, StartHeight);
    // For example, a 1920x1080 work area centres the window in its normal state; a 1366x768 area
    // is narrower than 1372, so the window is maximized.
    if (StartHeight < work.height() && StartWidth < work.width()) {
        move(work.center() - rect().center());
        placedState = Qt::WindowNoState;
    } else {
        placedState = Qt::WindowMaximized;
    }
}

void TMainForm::ShowPlaced() {
    // No smaller than every page needs to show its texts whole: all tab names, the
    // settings listings' lines, the channel panels.
    ensurePolished();
    // ensurePolished applies the style first, so the size hint counts the real fonts and margins.
    setMinimumSize(minimumSizeHint());
    setWindowState(placedState);
    show();
}

void TMainForm::BuildTopBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("TopBar"));
    bar->setMovable(false);
    bar->setFixedHeight(48);
    iSpdBtn_Connect = CommandButton(dataModule.Act_Connect, QStringLiteral("iSpdBtn_Connect"),
                                    CommandIcon(ConnectCommandPicture), bar);
    iSpdBtn_Disconnect =
        CommandButton(dataModule.Act_Disconnect, QStringLiteral("iSpdBtn_Disconnect"),
                      CommandIcon(DisconnectCommandPicture), bar);
    Lb_CommStatus = new QLabel(bar);
    Lb_CommStatus->setObjectName(QStringLiteral("Lb_CommStatus"));
    Lb_CommStatus->setAccessibleDescription(tr("Link status"));
    SteadyLabel::FixSize(Lb_CommStatus, StatusWidth);
    // With no own background the label shows the tool bar's colour behind the status text.
    Lb_CommStatus->setAutoFillBackground(false);  // on the tool bar's own background
    Lb_CommStatus->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    // The stretching room between the status and the logo; ShowWaitingForPort lets the status grow
    // into it.
    topBarRoom = new QWidget(bar);
    topBarRoom->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* logo = new QLabel(bar);
    logo->setObjectName(QStringLiteral("Frame_Logo"));
    logo->setPixmap(AppLogo().scaledToHeight(40, Qt::SmoothTransformation));
    bar->addWidget(iSpdBtn_Connect);
    bar->addWidget(iSpdBtn_Disconnect);
    bar->addWidget(Lb_CommStatus);
    bar->addWidget(topBarRoom);
    bar->addWidget(logo);
    addToolBar(Qt::TopToolBarArea, bar);
    // Connect asks about unsaved changes first; when QuerySaveChanges returns false the gateway is
    // disconnected instead of connected.
    connect(dataModule.Act_Connect, &QAction::triggered, this, [this] {
        RunUserAction([this] {
            if (dataModule.QuerySaveChanges(prompts, this, *session)) {
                ConnectGateway();
            } else {
                DisconnectGateway();
            }
        });
    });
    connect(dataModule.Act_Disconnect, &QAction::triggered, this,
            [this] { RunUserAction([this] { DisconnectGateway(); }); });
}

void TMainForm::BuildTabs() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(tr("Views"));
    QFont bold = PageControl1->tabBar()->font();
    bold.setBold(true);
    PageControl1->tabBar()->setFont(bold);
    PageControl1->tabBar()->setUsesScrollButtons(false);  // every page's name whole
    PageControl1->tabBar()->setElideMode(Qt::ElideNone);
    dlgCommunicationSettings = new TdlgCommunicationSettings(prompts, PageControl1);
    dlgRxChannels = new TdlgRxChannels(prompts, PageControl1);
    dlgRxChannelsRAW = new TdlgRxChannelsRAW(PageControl1);
    dlgRxChannelsRAW->Model->TypeIcon = DeviceTypeIcon;
    dlgTxChannels = new TdlgTxChannels(prompts, PageControl1);
    dlgTelegramLog = new TdlgTelegramLog(prompts, PageControl1);
    dlgGWYSettings = new TdlgGWYSettings(prompts, PageControl1);
    dlgBusTraffic = new TdlgBusTraffic(prompts, PageControl1);
    // The Communication page must stay at index 0: the constructor and the "Communication
    // Settings..." menu entry both select index 0.
    const std::tuple<QWidget*, QString, QString> tabs[] = {
        {dlgCommunicationSettings, tr("Communication"),
         QStringLiteral("TbSh_CommunicationSettings")},
        {dlgRxChannels, tr("Rx Channels"), QStringLiteral("TbSh_RxChannels")},
        {dlgRxChannelsRAW, tr("Rx Channels Raw"), QStringLiteral("TbSh_RxChannelsHEX")},
        {dlgTxChannels, tr("Tx Channels"), QStringLiteral("TbSh_TxChannels")},
        {dlgTelegramLog, tr("Telegram Log"), QStringLiteral("TbSh_Logger")},
        {dlgGWYSettings, tr("Gateway Settings"), QStringLiteral("TbSh_GWYSettings")},
        {dlgBusTraffic, tr("Bus Traffic"), QStringLiteral("TbSh_BusTraffic")},
    };
    for (const auto& [view, caption, name] : tabs) {
        // Each view sits in a margin-free page of its own, and the page carries the object name.
        auto* page = new QWidget(PageControl1);
        page->setObjectName(name);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        PageControl1->addTab(page, caption);
    }
    PageControl1->setCurrentIndex(0);
    setCentralWidget(PageControl1);
    BuildPageKeys();

    TFrame_Komunikace* frame = &dlgCommunicationSettings->PortFrame();
    // The frame's buttons trigger the shared actions, so the save question, the enabled states and
    // the updater routing apply to them as to the top bar.
    connect(frame, &TFrame_Komunikace::ConnectRequested, dataModule.Act_Connect, &QAction::trigger);
    connect(frame, &TFrame_Komunikace::DisconnectRequested, dataModule.Act_Disconnect,
            &QAction::trigger);
    // Choosing a port, or turning the reconnect option off, ends any watch for a lost port.
    connect(frame, &TFrame_Komunikace::PortChosen, this, [this] { StopWaitingForPort(); });
    connect(frame, &TFrame_Komunikace::ReconnectChanged, this, [this](bool on) {
        if (!on) StopWaitingForPort();
    });
}

// The page keys work from anywhere in the window: a table or a list would take
// Ctrl+PgUp and Ctrl+PgDn for itself, and the tab bar sees them only with the focus.
void TMainForm::BuildPageKeys() {
    // The index wraps both ways: with 7 pages, index 0 and step -1 give (0 - 1 + 7) % 7 = 6, the
    // last page, and index 6 with step 1 gives 0.
    const auto turn = [this](int step) {
        const int count = PageControl1->count();
        PageControl1->setCurrentIndex((PageControl1->currentIndex() + step + count) % count);
    };
    const std::pair<QKeySequence, int> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto& [key, step] : keys) {
        auto* shortcut = new QShortcut(key, this);
        // The step is copied into the lambda, since each shortcut outlives the loop variable.
        connect(shortcut, &QShortcut::activated, this, [turn, step = step] { turn(step); });
    }
}

void TMainForm::BuildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(dataModule.LoadXML);
    file->addAction(dataModule.SaveXML);
    file->addAction(dataModule.SaveLog);
    file->addSeparator();
    // Closing the window goes through closeEvent, so Exit asks about unsaved changes too.
    QAction* exit = file->addAction(tr("Exit"), this, &QWidget::close);
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

    QMenu* communication = menuBar()->addMenu(tr("&Communication"));
    MenuConnect = dataModule.Act_Connect;
    MenuDisconnect = dataModule.Act_Disconnect;
    communication->addAction(MenuConnect);
    communication->addAction(MenuDisconnect);
    communication->addAction(tr("Communication Settings..."), this,
                             [this] { PageControl1->setCurrentIndex(0); });

    QMenu* update = menuBar()->addMenu(tr("&Update FW"));
    update->addAction(dataModule.Act_UpgradeFW);
    // A firmware update starts only after the save question; UpdateFirmware may throw, and
    // RunUserAction shows that as an error box.
    connect(dataModule.Act_UpgradeFW, &QAction::triggered, this, [this] {
        RunUserAction([this] {
            if (dataModule.QuerySaveChanges(prompts, this, *session)) UpdateFirmware();
        });
    });
    // Ctrl+U opens the Update FW menu just below its title in the menu bar.
    auto* openUpdate = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_U), this);
    connect(openUpdate, &QShortcut::activated, this, [this, update] {
        update->popup(mapToGlobal(menuBar()->actionGeometry(update->menuAction()).bottomLeft()));
    });

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    QAction* manual = help->addAction(tr("Veltrosa User Manual"), this, [this] {
        helpOpener->OpenDocument(HelpDocuments::AppManual);
    });
    manual->setShortcut(Qt::Key_F1);
    QAction* gatewayManual =
        help->addAction(tr("Gateway EnOcean/Modbus User Manual"), this,
                        [this] { helpOpener->OpenDocument(HelpDocuments::GatewayManual); });
    // The gateway manual entry exists but is kept hidden.
    gatewayManual->setVisible(false);
    help->addAction(tr("View Changelog"), this,
                    [this] { helpOpener->OpenDocument(HelpDocuments::ChangeLog); });
    help->addAction(tr("About..."), this, [this] { aboutBox->ExecuteCentredOn(this); });
}

void TMainForm::BuildStatusBar() {
    HintPanel = new QLabel(this);
    HintPanel->setObjectName(QStringLiteral("StatusBar1_Hint"));
    HintPanel->setMinimumWidth(200);
    ProgressPanel = new QLabel(this);
    ProgressPanel->setObjectName(QStringLiteral("StatusBar1_Progress"));
    SteadyLabel::FixSize(ProgressPanel, 222);
    // The progress line decides what is shown and for how long, with confirmations held for
    // ConfirmationHoldMs, and hands each text to ShowProgress.
    progressLine = new ProgressLine([this](const QString& text) { ShowProgress(text); },
                                    ProgressLine::ConfirmationHoldMs, this);
    LinkHistoryPanel = new QLabel(this);
    LinkHistoryPanel->setObjectName(QStringLiteral("StatusBar1_LinkHistory"));
    linkHistoryEnd = new QFrame(this);
    linkHistoryEnd->setFrameShape(QFrame::VLine);
    linkHistoryEnd->setFrameShadow(QFrame::Sunken);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(HintPanel, 1);
    statusBar()->addPermanentWidget(LinkHistoryPanel);
    statusBar()->addPermanentWidget(linkHistoryEnd);
    statusBar()->addPermanentWidget(ProgressPanel);
    // An empty text hides the link history and its separator from the start.
    ShowLinkHistory(QString());
}

// When the line was lost and came back, set apart from the progress text beside it;
// nothing at all while there is nothing to tell.
void TMainForm::ShowLinkHistory(const QString& text) {
    LinkHistoryPanel->setText(text);
    LinkHistoryPanel->setVisible(!text.isEmpty());
    linkHistoryEnd->setVisible(!text.isEmpty());
}

// The window's own part of what the session tells; the pages follow it themselves.
void TMainForm::FollowSession() {
    connect(session.get(), &GatewaySession::ChannelChanged, this,
            [this](GatewaySession::Direction direction, TCustomSensor& record) {
                if (direction == GatewaySession::Direction::Rx) {
                    RxChannelChanged(record);
                } else {
                    TxChannelChanged(record);
                }
            });
    connect(session.get(), &GatewaySession::LinkStatusChanged, this, &TMainForm::ShowLinkState);
    connect(session.get(), &GatewaySession::RegistersRead, this,
            [this](quint16 start, const std::vector<quint16>& words) { ReadAnswer(start, words); });
    connect(session.get(), &GatewaySession::JobAcknowledged, this, &TMainForm::JobProgress);
    // A progress dialog watching its jobs names what they left unconfirmed itself.
    connect(session.get(), &GatewaySession::JobsUnconfirmed, this, [this](const QString& message) {
        // The box appears only when no progress dialog is watching the jobs; otherwise that dialog
        // reports them.
        if (!session->JobsWatched()) ShowTickError(message);
    });
    connect(session.get(), &GatewaySession::TickError, this, &TMainForm::ShowTickError);
    connect(session.get(), &GatewaySession::LineLost, this, &TMainForm::LineLost);
    connect(session.get(), &GatewaySession::BusFrame, dlgBusTraffic, &TdlgBusTraffic::AddFrame);
}

// The long part of a hint goes to panel 0, not over the progress panel.
bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Returning true keeps QMainWindow from showing the tip in the status bar itself.
        HintPanel->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// Only exceptions derived from std::exception are caught; their text becomes an error box, and the
// action is simply cut short.
void TMainForm::RunUserAction(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        prompts.Error(this, QString::fromUtf8(e.what()));
    }
}

bool TMainForm::ConnectGateway() {
    // While the updater is shown, Connect acts on its port.
    if (updater && updater->isVisible()) {
        updater->SetConnected(true);
        return updater->Connected();
    }
    try {
        // A new session clears the pages and the telegram log; if opening the port throws, none of
        // the later steps run.
        StartLink(Session::New);
        StopWaitingForPort();
        ShowLinkHistory(QString());
        return true;
    } catch (const std::exception& e) {
        // On failure the actions go back to the disconnected state, but a running watch keeps
        // Disconnect enabled, because Disconnect is what ends the watch.
        SetConnectedState(false);
        // A port still away is still watched for: only Disconnect, another port or
        // the option cleared end the watch.
        if (portReturn.Watching()) {
            dataModule.Act_Disconnect->setEnabled(true);
            ShowWaitingForPort();
        }
        // The user gets the plain advice, and what to do when it is plain; the
        // system's reason stays at hand.
        QString text = QString::fromLatin1(LinkTexts::ConnectionFailed);
        // The hint is added only for serial port errors that carry one; the exception's own text
        // is passed separately as the system's reason.
        if (const auto* portError = dynamic_cast<const ESerialPortError*>(&e);
            portError && !portError->Hint().isEmpty())
            text += QLatin1Char('\n') + portError->Hint();
        prompts.Error(this, text, QString::fromUtf8(e.what()));
        return false;
    }
}

void TMainForm::StartLink(Session session) {
    // Connect may throw; the pages and actions below then keep their earlier state.
    komunikator->Connect();
    dlgCommunicationSettings->PortFrame().PortConnected(komunikator->GetPortName());
    dlgCommunicationSettings->Gateway().ShowConnected(komunikator->GetPortName());
    SetConnectedState(true);
    CloseLostNotice();
    // Kept is the return after a lost line: the pages resume their work and keep their data, the
    // log included.
    if (session == Session::Kept) {
        dlgRxChannels->ResumeConnected();
        dlgTxChannels->ResumeConnected();
        return;
    }
    dlgRxChannels->ResetForConnect();
    dlgTxChannels->ResetForConnect();
    dlgTelegramLog->ClearLog();
    dlgGWYSettings->ClearView();
}

void TMainForm::DisconnectGateway() {
    if (updater && updater->isVisible()) {
        updater->SetConnected(false);
        return;
    }
    // The watch is stopped before the port is closed.
    StopWaitingForPort();
    komunikator->Disconnect();
    SetConnectedState(false);
    ResetViewsForDisconnect();
    progressLine->Clear();
    ShowLinkHistory(QString());  // a loss and return of a session that is over
}

TForm_Programmer& TMainForm::Updater() {
    // Created once, on first use, and kept; the five positional arguments from the command line
    // are applied only at that creation.
    if (!updater) {
        updater = new TForm_Programmer(
            UpdaterPortFactory ? UpdaterPortFactory() : std::make_unique<NamedPort>(), prompts,
            this);
        if (updaterArguments.size() >= 5)
            updater->ApplyArguments(updaterArguments, SystemSerialPorts());
    }
    return *updater;
}

// The updater takes the link's port: the main window disconnects and hides while
// it is shown, and connects again afterwards when the updater was connected.
void TMainForm::UpdateFirmware() {
    // Connecting first proves the port opens; when it fails, ConnectGateway has already shown the
    // error.
    if (!ConnectGateway()) return;  // its own error has been shown
    dataModule.Act_UpgradeFW->setEnabled(false);
    // The update command is re-enabled before the throw, so a failed attempt can be tried again.
    if (!komunikator->Active()) {
        dataModule.Act_UpgradeFW->setEnabled(true);
        throw ECommError(LinkTexts::PortInactive);
    }
    TFrame_Komunikace* frame = &dlgCommunicationSettings->PortFrame();
    // Disconnecting through the action frees the port; its name, bit rate and slave address are
    // still read from the link afterwards for the updater.
    dataModule.Act_Disconnect->trigger();
    // Rescanning stops while the updater holds the port and is resumed on both ways out below.
    frame->PausePortRescan();
    TForm_Programmer& window = Updater();
    window.setWindowTitle(QStringLiteral("Veltrosa - Update FW"));
    window.TakePort(komunikator->GetPortName(), komunikator->GetBaudRate(),
                    komunikator->SlaveAddress());
    window.SetConnected(true);
    if (!window.Connected()) {
        dataModule.Act_UpgradeFW->setEnabled(true);
        frame->ResumePortRescan();
        return;
    }
    // While the updater runs, Connect and Disconnect act on its port, since ConnectGateway and
    // DisconnectGateway route to it while it is visible.
    MenuConnect->setEnabled(false);
    MenuDisconnect->setEnabled(true);
    hide();
    menuBar()->setEnabled(false);
    // Run blocks until the updater closes; only an accepted result reconnects the main link,
    // through Connect and its save question.
    const int result = window.Run();
    menuBar()->setEnabled(true);
    show();
    MenuConnect->setEnabled(true);
    MenuDisconnect->setEnabled(false);
    if (result == QDialog::Accepted) dataModule.Act_Connect->trigger();
    frame->ResumePortRescan();
    dataModule.Act_UpgradeFW->setEnabled(true);
}

void TMainForm::ResetViewsForDisconnect() {
    dlgRxChannels->ResetForDisconnect();
    dlgTxChannels->ResetForDisconnect();
}

void TMainForm::SetConnectedState(bool connected) {
    dataModule.Act_Connect->setEnabled(!connected);
    dataModule.Act_Disconnect->setEnabled(connected);
    dlgCommunicationSettings->PortFrame().SetConnected(connected);
    // Only the disconnected state is pushed to the gateway panel here; StartLink shows the
    // connected one with the port name.
    if (!connected) dlgCommunicationSettings->Gateway().ShowDisconnected();
}

void TMainForm::ShowLinkState(const TPocitadloCounts& counts) {
    // The label keeps the width it grew to while a watch was running, and shrinks back only once
    // the watch has ended.
    if (!portReturn.Watching() && Lb_CommStatus->width() != StatusWidth)
        Lb_CommStatus->setFixedWidth(StatusWidth);
    dlgCommunicationSettings->PortFrame().ShowCounts(counts);
    ShowLinkStatus(Lb_CommStatus, counts);
}

// The service block reaches the views before its progress text is shown.
void TMainForm::ReadAnswer(quint16 start, std::span<const quint16> words) {
    // The service block goes to every page before its progress text appears.
    if (start == GatewayMap::ServiceStart) ServiceDataRead(words);
    progressLine->ShowRoutine(ProgressTextFor(start));
}

void TMainForm::ServiceDataRead(std::span<const quint16> words) {
    dlgRxChannels->UpdateLearnedDevice(words);
    dlgTxChannels->UpdateChipId(words);
    dlgTelegramLog->TakeServiceData(words);
    dlgGWYSettings->ShowServiceData(words);
    dlgCommunicationSettings->Gateway().ShowServiceBlock(words);
}

void TMainForm::JobProgress(const TMessage& job, int) { progressLine->ShowConfirmation(job.Text); }

void TMainForm::BuildFileActions() {
    connect(dataModule.LoadXML, &QAction::triggered, this,
            [this] { RunUserAction([this] { files->LoadXml(); }); });
    connect(dataModule.SaveXML, &QAction::triggered, this,
            [this] { RunUserAction([this] { files->SaveXml(); }); });
    connect(dataModule.SaveLog, &QAction::triggered, this,
            [this] { RunUserAction([this] { SaveLogClicked(); }); });
    // The data module saves the configuration through this window's files object, so its save
    // question can store the XML itself.
    dataModule.SaveConfiguration = [this] { return files->SaveXml(); };
}

// The log is saved as CSV (filter 1) or XML (filter 2).
void TMainForm::SaveLogClicked() {
    Prompts::FileQuestion question;
    question.caption = tr("Save log file...");
    question.filters = {QStringLiteral("Comma separated values (*.csv)"),
                        QStringLiteral("XML file (*.xml)")};
    question.kind = RecentFolders::Kind::Log;
    // The name gets ".CSV" or ".XML" appended: a question about the typed name would be about
    // another file.
    question.confirmOverwrite = false;
    const Prompts::ChosenFile chosen = prompts.ChooseFileToSave(this, question);
    // The chooser's filter index starts at 0, so 0 becomes 1 (CSV) and 1 becomes 2 (XML).
    if (!chosen.path.isEmpty()) dlgTelegramLog->SaveLogToFile(chosen.path, chosen.filter + 1);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    // Dragging is accepted only when the drop carries an XML file.
    if (!DroppedXmlFile(event->mimeData()->urls()).isEmpty()) event->acceptProposedAction();
}

// A configuration file dropped on the window is loaded, without the question.
void TMainForm::dropEvent(QDropEvent* event) {
    const QString path = DroppedXmlFile(event->mimeData()->urls());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    raise();
    activateWindow();
    // Loading is queued so the drop is finished before any of the loader's dialogs open.
    QMetaObject::invokeMethod(
        this, [this, path] { RunUserAction([this, path] { files->LoadDroppedFile(path); }); },
        Qt::QueuedConnection);
}

void TMainForm::ShowProgress(const QString& text) {
    dlgCommunicationSettings->ShowProgress(text);
    SteadyLabel::SetText(ProgressPanel, text);
}

void TMainForm::RxChannelChanged(TCustomSensor& record) {
    dlgRxChannels->UpdateChannelRow(record);
    dlgRxChannelsRAW->UpdateRow(record);
}

void TMainForm::TxChannelChanged(TCustomSensor& record) { dlgTxChannels->UpdateChannelRow(record); }

// One box at a time: ticks go on while it is open and could raise the same error again.
void TMainForm::ShowTickError(const QString& message) {
    // A call that comes in while the box is open returns at once, and its message is dropped, not
    // kept for later.
    if (tickErrorShowing) return;
    tickErrorShowing = true;
    prompts.Error(this, message);
    tickErrorShowing = false;
}

void TMainForm::LineLost(const QString& reason) {
    SetConnectedState(false);
    ResetViewsForDisconnect();
    progressLine->Clear();
    // lostAt is kept for the away time that ReconnectReturnedPort shows.
    lostAt = QDateTime::currentDateTime();
    ShowLinkHistory(tr("Connection lost at %1").arg(lostAt.toString(u"HH:mm:ss")));
    // Told from inside the port's own signal: the box waits until that has returned.
    QMetaObject::invokeMethod(
        this, [this, reason] { ShowLostNotice(reason); }, Qt::QueuedConnection);
    // Without the reconnect option the line stays disconnected and no watch starts.
    if (!dlgCommunicationSettings->PortFrame().ReconnectChecked()) return;
    portReturn.Start(komunikator->GetPortName());
    dataModule.Act_Disconnect->setEnabled(true);  // it ends the wait
    ShowWaitingForPort();
}

// A network port's name is long, and its host is what tells one gateway from another:
// the status grows into the tool bar's free room while it waits. Only a path longer
// than that room is cut, in the middle; the whole text is the tooltip.
void TMainForm::ShowWaitingForPort() {
    const QString text = tr("Waiting for %1 to return...").arg(portReturn.Path());
    const QFontMetrics metrics = Lb_CommStatus->fontMetrics();
    const int room = Lb_CommStatus->width() + topBarRoom->width();
    // For example, a 400 px text plus a 7 px average character gives 407, which fits a room of 256
    // + 300 = 556; a 600 px text in a room of 456 is cut in the middle at 456. The width is never
    // below StatusWidth, even when the room is smaller.
    const int width = std::clamp(metrics.horizontalAdvance(text) + metrics.averageCharWidth(),
                                 StatusWidth, std::max(room, StatusWidth));
    Lb_CommStatus->setFixedWidth(width);
    Lb_CommStatus->setText(metrics.elidedText(text, Qt::ElideMiddle, width));
    Lb_CommStatus->setToolTip(text);
}

// The lost port is back: connected as Connect does, with no question asked. A
// port that will not open yet is tried again at the watch's next look.
bool TMainForm::ReconnectReturnedPort() {
    if (updater && updater->isVisible()) return false;  // the updater has the port now
    try {
        StartLink(Session::Kept);
        // The list was rescanned while the port was away; it shows the port present again.
        dlgCommunicationSettings->PortFrame().RefreshPorts();
        // Whole seconds since the loss: lost at 10:00:00 and back at 10:00:42 gives 42 s.
        const qint64 away = lostAt.secsTo(QDateTime::currentDateTime());
        ShowLinkHistory(tr("Reconnected at %1 after %2 s")
                            .arg(QTime::currentTime().toString(u"HH:mm:ss"))
                            .arg(away));
        return true;
    } catch (const std::exception&) {
        // The watch stays on, so the next look tries again.
        ShowWaitingForPort();  // the failed open has shown its own status
        return false;
    }
}

// The lost line is told in a box that does not wait for an answer: it closes by
// itself when the link is back, so it never tells of a loss that is over.
void TMainForm::ShowLostNotice(const QString& reason) {
    // No box when the link was already back by the time this queued call ran, or when one is
    // already open.
    if (komunikator->Active() || lostNotice) return;
    lostNotice =
        new QMessageBox(QMessageBox::Critical, windowTitle(),
                        tr("The connection to the gateway was lost."), QMessageBox::Ok, this);
    lostNotice->setObjectName(QStringLiteral("LostNotice"));
    // The box deletes itself once closed; CloseLostNotice closes it when a link starts.
    lostNotice->setAttribute(Qt::WA_DeleteOnClose);
    lostNotice->setDetailedText(reason);
    MessageBox::Fit(*lostNotice);
    lostNotice->open();
}

void TMainForm::CloseLostNotice() {
    if (lostNotice) lostNotice->close();
}

void TMainForm::StopWaitingForPort() {
    if (!portReturn.Watching()) return;
    portReturn.Stop();
    // Disconnect stays enabled only while the link itself is active.
    dataModule.Act_Disconnect->setEnabled(komunikator->Active());
    Lb_CommStatus->setToolTip(QString());
    // Puts back the normal status text and width in place of the waiting text.
    ShowLinkState(komunikator->Counts());
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // The window closes only when QuerySaveChanges returns true; otherwise it stays open.
    if (dataModule.QuerySaveChanges(prompts, this, *session)) {
        event->accept();
    } else {
        event->ignore();
    }
}
