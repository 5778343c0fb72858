#pragma once

#include "app/comm/frame_pocitadlo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <functional>

class Prompts;
class TGWYKomunikator;

// The link choices: the PC's serial port, speed, unit address, parity and stop
// bits, the USB preset, the "Connected" box and the link counters. Every choice
// reaches the communicator at once.
class TFrame_Komunikace : public QWidget {
    Q_OBJECT
public:
    explicit TFrame_Komunikace(Prompts& prompts, QWidget* parent = nullptr);

    // Where the port names come from; tests give their own.
    std::function<QStringList()> ListPorts;
    // A port always listed: the one named on the command line or remembered.
    void AddKnownPort(const QString& port);
    // The network ports that connected lately, the latest first; kept between runs.
    QStringList NetworkPorts() const { return networkPorts; }
    void SetNetworkPorts(const QStringList& ports);
    // The link opened on this port: a network port joins the ports kept.
    void PortConnected(const QString& port);
    // A kept network port leaves the list (its entry's menu, or Delete in the open list).
    void ForgetNetworkPort(const QString& port);

    void Bind(TGWYKomunikator* komunikator);
    void RefreshPorts();
    // The port Connect opens; the list shows it, marked while it is missing.
    QString ChosenPort() const { return chosenPort; }

    // As if the user had chosen: the communicator and the USB box follow.
    void ChoosePort(const QString& port);
    void ChooseBaud(int position);
    void ChooseAddress(int position);
    void ChooseParity(int position);
    void ChooseStopbits(int position);
    void SetUsbChecked(bool checked);
    // The link state as the main window sets it; the port list follows.
    void SetConnected(bool connected);
    void ShowCounts(const TPocitadloCounts& counts);

    // The lists of the link's settings, as kept between runs by their positions.
    enum class Choice { Baud, Address, Parity, Stopbits };
    int Position(Choice choice) const;
    int Count(Choice choice) const;
    bool UsbChecked() const;
    // "Reconnect when the port returns".
    bool ReconnectChecked() const;
    void SetReconnectChecked(bool checked);

    // While another window has the port, the list is not rescanned.
    void PausePortRescan();
    void ResumePortRescan();

signals:
    void ConnectRequested();
    void DisconnectRequested();
    // The user chose a port, or cleared "Reconnect when the port returns".
    void PortChosen();
    void ReconnectChanged(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPorts();
    void AttachNetworkPortRemoval();
    void ChooseNetworkPort();
    void RememberNetworkPort(const QString& port);
    void EnablePortChoice(bool enabled);
    void UpdateUsbBox();
    void ConnectBoxClicked(bool checked);
    void ApplyUsbPreset();
    QComboBox* List(Choice choice) const;

    QComboBox* AfPortComboBox1;
    QToolButton* SpeedButton_ReScan;
    QComboBox* ComboBox_BaudRate;
    QComboBox* ComboBox_Addr;
    QComboBox* Cb_Parity;
    QComboBox* Cb_Stopbit;
    QCheckBox* ChB_USB;
    QCheckBox* ChB_Connect;
    QCheckBox* ChB_Reconnect;
    TFrame_Pocitadlo* Frame_Pocitadlo1;
    QTimer* Timer_Update;

    Prompts& prompts;
    TGWYKomunikator* komunikator = nullptr;
    QStringList knownPorts;
    QStringList listedPorts;
    QStringList networkPorts;
    QString chosenPort;
};

// The system's serial ports, with the stable /dev/serial/by-id names where present.
QStringList SystemSerialPorts();
