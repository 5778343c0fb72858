#pragma once

#include <QIODevice>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

// One gateway the bridge serves: its name in topics, and how it is reached.
struct BridgedGateway {
    QString Name;  // [a-z0-9_-]{1,32}
    QString Port;  // a serial port, or a network port's name
    quint32 BaudRate = 115200;
    quint8 Address = 1;
};

struct BrokerAddress {
    QString Host;
    quint16 Port = 1883;
    bool Tls = false;  // mqtts://, or a CA file given
};

// What the bridge runs with, from the command line and a configuration file.
struct BridgeOptions {
    BrokerAddress Broker;
    QString Username;
    QString Password;      // from a file or the environment, never the command line
    QString PasswordFile;  // where it came from, when from a file
    QString TlsCa;
    std::vector<BridgedGateway> Gateways;
    QString Prefix = QStringLiteral("veltrosa");
    QString DiscoveryPrefix = QStringLiteral("homeassistant");
    bool AllowCommands = false;
    bool Help = false;
};

// A configuration file's line longer than this is refused.
inline constexpr int MaxConfigLineBytes = 64 * 1024;

// The environment variable a password may come from.
inline constexpr char PasswordVariable[] = "VELTROSA_BRIDGE_PASSWORD";

// The options, or the reason they are refused. `--config FILE` reads the file's
// "key = value" lines first, the keys being the options' names without "--"; the
// command line adds to them and overrides single values.
std::variant<BridgeOptions, QString> ParseBridgeOptions(const QStringList& arguments,
                                                        const QProcessEnvironment& environment);

// A configuration's "key = value" lines, named as `name` in what is refused, applied to
// the options; the reason when a line is refused.
std::optional<QString> ReadBridgeConfig(QIODevice& device, const QString& name,
                                        BridgeOptions& options);

QString BridgeUsage();
