/*
 * Turns the bridge's command line and an optional "key = value" configuration file into
 * BridgeOptions, or into the first problem found, as a message. ParseBridgeOptions first splits
 * "--key=value" words, then reads every --config file, then applies the command line's options
 * over what the files set. ApplyKey sends flags to ApplyFlag and valued keys to Apply, which has a
 * parser for each key: broker URL, gateway spec, password file, prefixes. The password from the
 * environment is taken before either source, so a password file replaces it. CheckWhole then
 * checks the options as a set, unless help was asked for.
 */
#include "bridge/bridge_options.h"

#include "gateway/gwy_komunikator.h"
#include "gateway/register_map.h"
#include "bridge/port_identity.h"
#include "link/network_port_name.h"
#include "link/strict_number.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <optional>

#include <sys/stat.h>

namespace {

using Problem = std::optional<QString>;

// "config" is listed so the command line accepts it with its value; ApplyKey still refuses it
// inside a file, so files cannot nest.
const QStringList ValuedKeys = {"config", "broker",  "username", "password-file",
                                "tls-ca", "gateway", "prefix",   "discovery-prefix"};
// On the command line a flag takes no value word; in a file it takes a true or false word through
// ApplyFlag.
const QStringList FlagKeys = {"allow-commands", "help"};

bool IsGatewayName(const QString& name) {
    // \A and \z pin the whole string, so a name with a trailing newline does not match.
    static const QRegularExpression pattern(QStringLiteral("\\A[a-z0-9_-]{1,32}\\z"));
    return pattern.match(name).hasMatch();
}

// Names whose topics are the bridge's own (PREFIX/bridge/status, PREFIX/bridge/gateways).
const QStringList ReservedGatewayNames = {QStringLiteral("bridge")};

// A topic prefix: levels of letters, digits, '_' and '-', so that nothing in it is
// an MQTT wildcard or a system topic.
bool IsTopicPrefix(const QString& prefix) {
    // Each level needs at least one character, so "a//b", a leading '/' or a trailing '/' does not
    // match.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+(/[A-Za-z0-9_-]+)*$"));
    return pattern.match(prefix).hasMatch();
}

// A number in digits alone, within its range.
std::optional<quint32> Number(const QString& text, quint32 low, quint32 high) {
    // The range is checked on the 64-bit value before the cast, so a number above high is refused
    // rather than cut down to 32 bits.
    const std::optional<qint64> n = ParseStrictNumber(text);
    if (!n || *n < low || *n > high) return std::nullopt;
    return static_cast<quint32>(*n);
}

// A text as it may be shown: whatever stands before an '@' may be a password.
QString Shown(const QString& text) {
    const qsizetype at = text.lastIndexOf(u'@');
    if (at < 0) return text;
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    return (scheme >= 0 && scheme < at ? text.left(scheme + 3) : QString()) + QStringLiteral("***") +
           text.mid(at);
}

Problem ParseBroker(const QString& text, BrokerAddress& broker) {
    // Refused before parsing, so credentials never reach the options, and the message shows them
    // masked.
    if (text.contains(u'@'))
        return QStringLiteral("\"%1\": the broker's address carries no user or password: give "
                              "--username and --password-file.")
            .arg(Shown(text));
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != "mqtt" && scheme != "mqtts") || url.host().isEmpty() ||
        !url.path().isEmpty() || url.hasQuery() || url.hasFragment()) {
        return QStringLiteral("\"%1\": the broker is mqtt://HOST[:PORT] or mqtts://HOST[:PORT].")
            .arg(text);
    }
    broker.Tls = scheme == "mqtts";
    // With no port in the URL the default is used: 1883 for mqtt, 8883 for mqtts.
    const int port = url.port(broker.Tls ? 8883 : 1883);
    if (port < 1 || port > 65535)
        return QStringLiteral("\"%1\": the broker's port must be 1 to 65535.").arg(text);
    broker.Host = url.host();
    broker.Port = static_cast<quint16>(port);
    return std::nullopt;
}


// The gateway's table is in hundreds of baud: 19200 is looked up as 192, and 19250 fails the % 100
// test.
bool OfferedBitRate(quint32 rate) {
    return rate % 100 == 0 && rate / 100 <= 0xFFFF &&
           TGWYKomunikator::IndexOfBaudRate(static_cast<quint16>(rate / 100)) >= 0;
}

Problem ParseGateway(const QString& text, BridgedGateway& gateway) {
    // The first '=' ends the name; the rest is the port followed by comma-separated settings.
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return QStringLiteral("\"%1\": a gateway is NAME=PORT[,baud=N][,address=N].").arg(text);
    gateway.Name = text.left(equals);
    if (!IsGatewayName(gateway.Name)) {
        return QStringLiteral("\"%1\": a gateway's name is 1 to 32 of a-z, 0-9, _ and -.")
            .arg(gateway.Name);
    }
    if (ReservedGatewayNames.contains(gateway.Name))
        return QStringLiteral("\"%1\": the name is the bridge's own topic level; choose another.")
            .arg(gateway.Name);
    // "hall=/dev/ttyUSB0,baud=19200,address=3" gives the port "/dev/ttyUSB0" and the parts
    // "baud=19200" and "address=3".
    QStringList parts = text.mid(equals + 1).split(u',');
    gateway.Port = parts.takeFirst().trimmed();
    if (gateway.Port.isEmpty()) return QStringLiteral("\"%1\": the gateway has no port.").arg(text);
    const ParsedPortName port = ParsePortName(gateway.Port);
    // ParsePortName's own message is passed on unchanged.
    if (!port.error.isEmpty()) return port.error;
    for (const QString& part : parts) {
        // A part with no '=' is taken whole as the key with an empty value: "baud" alone fails as
        // a speed, and any other word fails as an unknown setting. A setting given twice keeps its
        // last value.
        const QString key = part.section(u'=', 0, 0);
        const QString value = part.section(u'=', 1);
        if (key == "baud") {
            const auto rate = Number(value, 1, 4'000'000);
            if (!rate || !OfferedBitRate(*rate))
                return QStringLiteral("\"%1\": \"%2\" is not a speed the gateway offers.")
                    .arg(text, value);
            gateway.BaudRate = *rate;
        } else if (key == "address") {
            const auto address = Number(value, 1, 247);
            if (!address) return QStringLiteral("\"%1\": the address must be 1 to 247.").arg(text);
            gateway.Address = static_cast<quint8>(*address);
        } else {
            return QStringLiteral("\"%1\": unknown gateway setting \"%2\".").arg(text, key);
        }
    }
    return std::nullopt;
}

// As ssh refuses a private key that others can read, a password file must be its
// owner's alone.
Problem ReadPassword(const QString& path, BridgeOptions& options) {
    // The mode is taken with fstat on the opened handle, so the file checked is the file read.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: the password file cannot be read.").arg(path);
    struct stat status {};
    if (::fstat(file.handle(), &status) != 0 || !S_ISREG(status.st_mode))
        return QStringLiteral("%1: the password file is no regular file.").arg(path);
    // Any group or other bit refuses the file, even write or execute: 0640 and 0601 fail, while
    // 0600 and 0400 pass.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return QStringLiteral(
                   "%1: the password file can be read by others (mode %2); make it its owner's "
                   "alone (chmod 600).")
            .arg(path)
            .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }
    // Only the first line is used, bounded in length and trimmed, newline included.
    options.Password = QString::fromUtf8(file.readLine(4096)).trimmed();
    options.PasswordFile = path;
    return std::nullopt;
}

// Applies one option; gateways add up, other values override.
Problem Apply(const QString& key, const QString& value, BridgeOptions& options) {
    // Each branch matches one key, and the others fall through to nothing. A key that matches no
    // branch is accepted here, so ApplyKey must filter keys before this is called.
    if (key == "broker") return ParseBroker(value, options.Broker);
    if (key == "username") options.Username = value;
    if (key == "password-file") return ReadPassword(value, options);
    if (key == "tls-ca") {
        if (!QFile::exists(value)) return QStringLiteral("%1: no such CA file.").arg(value);
        options.TlsCa = value;
    }
    if (key == "prefix" || key == "discovery-prefix") {
        if (!IsTopicPrefix(value)) {
            return QStringLiteral("\"%1\": a %2 is topic levels of A-Z, a-z, 0-9, _ and -.")
                .arg(value, key);
        }
        (key == "prefix" ? options.Prefix : options.DiscoveryPrefix) = value;
    }
    if (key == "gateway") {
        BridgedGateway gateway;
        // The gateway is added only when its whole spec parses.
        if (const Problem problem = ParseGateway(value, gateway)) return problem;
        options.Gateways.push_back(gateway);
    }
    return std::nullopt;
}

Problem ApplyFlag(const QString& key, const QString& value, BridgeOptions& options) {
    bool on = true;
    // An empty value means on: a bare flag on the command line, or "allow-commands" with no '=' in
    // a file.
    if (value == "false" || value == "no" || value == "0") {
        on = false;
    } else if (!value.isEmpty() && value != "true" && value != "yes" && value != "1") {
        return QStringLiteral("\"%1\": %2 is true or false.").arg(value, key);
    }
    (key == "help" ? options.Help : options.AllowCommands) = on;
    return std::nullopt;
}

Problem ApplyKey(const QString& key, const QString& value, BridgeOptions& options) {
    // "password" gets its own message instead of "unknown option", pointing to the file or the
    // environment.
    if (key == "password")
        return QStringLiteral(
                   "A password is never taken as an option: use --password-file FILE "
                   "or the environment variable %1.")
            .arg(QLatin1String(PasswordVariable));
    if (FlagKeys.contains(key)) return ApplyFlag(key, value, options);
    if (!ValuedKeys.contains(key) || key == "config")
        return QStringLiteral("unknown option \"%1\"").arg(key);
    return Apply(key, value, options);
}

Problem ReadConfigFile(const QString& path, BridgeOptions& options) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("%1: the configuration file cannot be read.").arg(path);
    // ReadBridgeConfig prefixes every problem with this path and a line number.
    return ReadBridgeConfig(file, path, options);
}

// "--key=value" as "--key" "value", so that the value is never taken for part of the
// option's name (nor shown as such).
QStringList SplitJoinedValues(const QStringList& arguments) {
    QStringList words;
    for (const QString& argument : arguments) {
        const qsizetype equals = argument.indexOf(u'=');
        if (argument.startsWith(QLatin1String("--")) && equals > 2) {
            words << argument.left(equals) << argument.mid(equals + 1);
        } else {
            words << argument;
        }
    }
    return words;
}

Problem CheckWhole(const BridgeOptions& options) {
    // The checks run in order, and only the first failure is reported.
    if (options.Broker.Host.isEmpty())
        return QStringLiteral("No broker: give --broker mqtt://HOST:PORT.");
    if (options.Gateways.empty()) return QStringLiteral("No gateway: give --gateway NAME=PORT.");
    if (!options.PasswordFile.isEmpty() && options.Username.isEmpty())
        return QStringLiteral("--password-file needs --username: a password goes with a user.");
    QSet<QString> names;
    QHash<QString, QString> ports;  // each identity of a port, and the port's name as given
    for (const BridgedGateway& gateway : options.Gateways) {
        if (names.contains(gateway.Name))
            return QStringLiteral("The gateway name \"%1\" is given twice.").arg(gateway.Name);
        names.insert(gateway.Name);
        // Two gateways collide if their ports share any identity; the message names the spelling
        // that was given first.
        for (const QString& identity : PortIdentities(gateway.Port)) {
            if (ports.contains(identity)) {
                return QStringLiteral("The port \"%1\" is given to two gateways (as \"%2\" too).")
                    .arg(gateway.Port, ports.value(identity));
            }
            ports.insert(identity, gateway.Port);
        }
    }
    // A gateway's device in Home Assistant is PREFIX_NAME, a channel's PREFIX_NAME_rxN:
    // "hall_rx1" beside "hall" would be one device twice.
    static const QRegularExpression channelLike(QStringLiteral("\\A(.+)_(?:rx|tx)([0-9]+)\\z"));
    // "hall_rx1" beside "hall" is refused, since 1 is a channel number. A number at or above
    // GatewayMap::ChannelCount names no channel, so it passes, and so does "hall_rx1" with no
    // "hall".
    for (const QString& name : names) {
        const auto match = channelLike.match(name);
        if (match.hasMatch() && names.contains(match.captured(1)) &&
            match.captured(2).toInt() < GatewayMap::ChannelCount) {
            return QStringLiteral("The gateway name \"%1\" is the name of a channel of \"%2\"; "
                                  "choose another.")
                .arg(name, match.captured(1));
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> ReadBridgeConfig(QIODevice& device, const QString& name,
                                        BridgeOptions& options) {
    int lineNumber = 0;
    while (!device.atEnd()) {
        ++lineNumber;
        // A chunk that is over the limit and has no newline means the line ran past the limit. A
        // line within the limit arrives whole with its newline.
        const QByteArray bytes = device.readLine(MaxConfigLineBytes + 2);
        if (bytes.size() > MaxConfigLineBytes && !bytes.endsWith('\n')) {
            return QStringLiteral("%1:%2: the line is longer than %3 bytes.")
                .arg(name)
                .arg(lineNumber)
                .arg(MaxConfigLineBytes);
        }
        const QString line = QString::fromUtf8(bytes).trimmed();
        // Blank lines and lines starting with '#' or ';' are skipped.
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';')) continue;
        const QString key = line.section(u'=', 0, 0).trimmed();
        // A line with no '=' gets a null value, which ApplyFlag takes as on, so "allow-commands"
        // alone switches commands on.
        const QString value = line.contains(u'=') ? line.section(u'=', 1).trimmed() : QString();
        if (const Problem problem = ApplyKey(key, value, options))
            return QStringLiteral("%1:%2: %3").arg(name).arg(lineNumber).arg(*problem);
    }
    return std::nullopt;
}

std::variant<BridgeOptions, QString> ParseBridgeOptions(const QStringList& arguments,
                                                        const QProcessEnvironment& environment) {
    BridgeOptions options;
    options.Password = environment.value(QLatin1String(PasswordVariable));
    // The file first, wherever --config stands, so that the command line overrides it.
    const QStringList words = SplitJoinedValues(arguments);
    // Files are read in the order given. A trailing "--config" with no value is skipped here and
    // reported by the second loop as needing a value.
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        if (words[i] != "--config") continue;
        if (const Problem problem = ReadConfigFile(words[i + 1], options)) return *problem;
    }
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& argument = words[i];
        if (!argument.startsWith("--"))
            return QStringLiteral("unexpected argument \"%1\"").arg(Shown(argument));
        const QString key = argument.mid(2);
        if (FlagKeys.contains(key)) {
            // An empty value cannot fail in ApplyFlag. A word after a flag is not consumed, so
            // "--help true" stops at "true" as an unexpected argument.
            ApplyFlag(key, {}, options);
            continue;
        }
        // "password" is let through so that ApplyKey can give its guidance, after the value word
        // is taken.
        if (key != "password" && !ValuedKeys.contains(key))
            return QStringLiteral("unknown option \"%1\"").arg(argument);
        if (i + 1 >= words.size()) return QStringLiteral("%1 needs a value").arg(argument);
        // The next word is always taken as the value, even if it starts with "--": "--username
        // --prefix" makes "--prefix" the user name.
        const QString value = words[++i];
        // Config files were already read in the first loop, so they are skipped here and not read
        // twice.
        if (key == "config") continue;
        if (const Problem problem = ApplyKey(key, value, options)) return *problem;
    }
    // Help returns before CheckWhole, so usage can be asked for without a broker or a gateway.
    if (options.Help) return options;
    if (const Problem problem = CheckWhole(options)) return *problem;
    return options;
}

QString BridgeUsage() {
    return QStringLiteral(
        "Usage: veltrosa-bridge --broker mqtt://HOST:PORT [--username U] [--password-file F]\n"
        "                       [--tls-ca FILE] --gateway NAME=PORT[,baud=N][,address=N] ...\n"
        "                       [--prefix veltrosa] [--discovery-prefix homeassistant]\n"
        "                       [--allow-commands] [--config FILE]\n"
        "\n"
        "Brings gateways into MQTT: each gateway's channels, service block and link, as\n"
        "retained JSON under PREFIX/NAME/, and Home Assistant's discovery under the\n"
        "discovery prefix. NAME is 1 to 32 of a-z, 0-9, _ and -. PORT is a serial port or\n"
        "tcp://, rfc2217:// or modbus+tcp://HOST:PORT. mqtts:// or --tls-ca uses TLS.\n"
        "The password comes from --password-file or $VELTROSA_BRIDGE_PASSWORD.\n"
        "--allow-commands takes PREFIX/NAME/tx/N/send (empty, or {\"values\":[...]}).\n"
        "--config FILE reads \"key = value\" lines with the options' names as keys\n"
        "(gateway may repeat; allow-commands = true).\n");
}
