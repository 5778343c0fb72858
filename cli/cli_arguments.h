#pragma once

#include "link/comm_settings.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <variant>
#include <vector>

// How to reach the gateway: the PC's port, its line settings and the unit address,
// and how long and how often to ask.
struct LinkOptions {
    QString Port;
    quint32 BaudRate = 115200;
    TParity Parity = TParity::None;
    TStopBits Stopbits = TStopBits::One;
    quint8 Address = 1;
    std::chrono::milliseconds Timeout{1000};
    int Retries = 2;
};

enum class CliCommand {
    Help,
    Version,
    Read,
    Write,
    Decode,
    Profiles,
    Monitor,
    RxAssign,
    RxRemove,
    TxSend,
    TxAssign,
    TxRemove,
    TxLrn,
    TxOption,
    Set,
    SettingsSet,
    Service,
    ConfigShow,
    ConfigPull,
    ConfigPush,
    Update,
};

struct CliArguments {
    CliCommand Command = CliCommand::Help;
    LinkOptions Link;
    quint16 Start = 0;            // read: first register; write: the register
    quint16 Count = 0;            // read: number of registers
    std::vector<quint16> Values;  // write: one value per register; decode: W1 .. W7
    QString Eep;                  // decode: the profile as typed
    bool Tx = false;              // decode, profiles: the transmit side; config: Tx channels
    bool Rx = false;              // config pull, push: Rx channels
    bool KindsNamed = false;      // config: --rx or --tx given, rather than both by default
    QString File;                 // config: the configuration file
    int Channel = 0;              // rx, tx: the channel
    QString Id;                   // rx assign: the device ID; tx assign: the sender
    QString DestinationId;        // tx assign: as typed
    QStringList TxValues;         // tx assign: V1 .. V7 as typed
    bool Json = false;            // monitor: JSON lines
    QString SaveLog;              // monitor: the telegram log's file, .csv or .xml
    bool Reconnect = false;       // monitor: wait for a lost port to return
    bool Traffic = false;         // monitor: print every frame on the line
    QString Record;               // monitor: the CSV file each row is appended to
    std::optional<std::chrono::seconds> Seconds;  // monitor: how long to run
    // settings set: positions in the settings' Save order, with their register values.
    std::vector<std::pair<size_t, quint16>> Settings;
};

// The parsed arguments, or the reason they are wrong.
std::variant<CliArguments, QString> ParseArguments(const QStringList& arguments);

QString UsageText();
