#pragma once

#include "app/comm/communication_view.h"
#include "app/data_module.h"
#include "app/log/telegram_log_view.h"
#include "app/rx/rx_channels_view.h"
#include "app/rxraw/rx_raw_view.h"
#include "app/settings/gwy_settings_view.h"
#include "app/traffic/bus_traffic_view.h"
#include "app/tx/tx_channels_view.h"
#include "channels/sensor_list.h"
#include "gateway/gateway_session.h"
#include "link/port_return_watch.h"

#include <QDateTime>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>

#include <functional>
#include <memory>

class ConfigurationFiles;
class MainWindowSettings;
class Prompts;
class THelpOpener;
class TForm_Programmer;
class TdlgAboutKelvora;
class TdlgPicturelist;
class TrendPlots;

// The console's window: it owns the gateway communicator and the 80 channel
// records, shows the views in tabs, runs the connect and disconnect flows and
// keeps its placement and the PC port settings between runs.
class ProgressLine;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    using PortFactory = std::function<std::unique_ptr<SerialPort>()>;

    // A port named on the command line is listed and chosen. Without a port
    // factory the system's serial port is used; without prompts the window shows
    // its own boxes and dialogs.
    TMainForm(TDataModule1& dataModule, const QString& commandLinePort = {}, PortFactory ports = {},
              Prompts* prompts = nullptr, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The firmware updater, made on first use and kept.
    TForm_Programmer& Updater();
    // The updater's own port (the system's serial port unless a test gives one),
    // and the program arguments it reads when it is made.
    PortFactory UpdaterPortFactory;
    QStringList updaterArguments;

    // Shows the window as the stored or the starting placement says.
    void ShowPlaced();

    GatewaySession& Gateway() { return *session; }
    TGWYKomunikator& Komunikator() { return *komunikator; }
    ConfigurationFiles& Files() { return *files; }
    TSensorList& RxList() { return *rxList; }
    TSensorList& TxList() { return *txList; }
    TrendPlots& Plots() { return *plots; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    // False when the link could not be opened (the error has been shown).
    bool ConnectGateway();
    void DisconnectGateway();
    void UpdateFirmware();
    // What the session tells the window.
    void SetConnectedState(bool connected);
    void ShowLinkState(const TPocitadloCounts& counts);
    void ReadAnswer(quint16 start, std::span<const quint16> words);
    void ServiceDataRead(std::span<const quint16> words);
    void JobProgress(const TMessage& job, int percent);
    void RxChannelChanged(TCustomSensor& record);
    void TxChannelChanged(TCustomSensor& record);

    void BuildTopBar();
    void BuildTabs();
    void BuildPageKeys();
    void BuildMenus();
    void BuildStatusBar();
    void FollowSession();
    void PlaceWindow();
    void ShowProgress(const QString& text);
    void ShowLinkHistory(const QString& text);
    void ResetViewsForDisconnect();
    void ShowTickError(const QString& message);
    void LineLost(const QString& reason);
    // Starts the link and the views' first full read; throws when the port will not open.
    // A connect the user asked for starts a new session: the records and the log are
    // emptied. A reconnect by the port watch keeps them.
    enum class Session { New, Kept };
    void StartLink(Session session);
    void ShowLostNotice(const QString& reason);
    void CloseLostNotice();
    bool ReconnectReturnedPort();
    void StopWaitingForPort();
    void ShowWaitingForPort();
    MainWindowSettings StoredSettings();
    void RunUserAction(const std::function<void()>& action);
    void BuildFileActions();
    void SaveLogClicked();

    QToolButton* iSpdBtn_Connect;
    QToolButton* iSpdBtn_Disconnect;
    QLabel* Lb_CommStatus;
    QTabWidget* PageControl1;
    QLabel* HintPanel;         // status bar panel 0: the long hint
    QLabel* ProgressPanel;     // status bar panel 1: the progress text
    QLabel* LinkHistoryPanel;  // when the line was lost and when it came back
    QFrame* linkHistoryEnd;    // and the line that sets it apart
    QWidget* topBarRoom;       // the tool bar's free room, right of the link status
    ProgressLine* progressLine;
    TdlgCommunicationSettings* dlgCommunicationSettings;
    TdlgRxChannels* dlgRxChannels;
    TdlgRxChannelsRAW* dlgRxChannelsRAW;
    TdlgTxChannels* dlgTxChannels;
    TdlgTelegramLog* dlgTelegramLog;
    TdlgGWYSettings* dlgGWYSettings;
    TdlgBusTraffic* dlgBusTraffic;
    TdlgPicturelist* dlgPicturelist;
    QAction* MenuConnect;
    QAction* MenuDisconnect;

    TDataModule1& dataModule;
    std::unique_ptr<Prompts> ownPrompts;
    Prompts& prompts;
    std::unique_ptr<GatewaySession> session;
    TGWYKomunikator* komunikator = nullptr;  // the session's
    TSensorList* rxList = nullptr;
    TSensorList* txList = nullptr;
    std::unique_ptr<THelpOpener> helpOpener;
    ConfigurationFiles* files = nullptr;
    TForm_Programmer* updater = nullptr;
    TdlgAboutKelvora* aboutBox = nullptr;
    TrendPlots* plots = nullptr;
    Qt::WindowStates placedState = Qt::WindowNoState;
    bool tickErrorShowing = false;
    QPointer<QMessageBox> lostNotice;  // open while the line is away
    QDateTime lostAt;

    PortReturnWatch portReturn{[this] { return ReconnectReturnedPort(); }};
};
