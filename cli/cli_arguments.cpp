#include "cli/cli_arguments.h"

#include "link/port_path.h"

#include <QMap>
#include <QRegularExpression>

#include <optional>

namespace {

constexpr int MaxReadCount = 125;    // the most a Modbus read may ask for
constexpr int MaxWriteValues = 100;  // the most this system writes in one request
constexpr int MaxRetries = 100;
constexpr int MaxTimeoutMs = 60'000;

// Decimal digits, or hexadecimal digits after 0x; nothing else (no sign, no space).
std::optional<qint64> ParseNumber(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("\\A(?:[0-9]+|0[xX][0-9A-Fa-f]+)\\z"));
    if (!number.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const bool hex = text.size() > 1 && (text[1] == u'x' || text[1] == u'X');
    const qint64 value = hex ? text.mid(2).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

class Parser {
public:
    explicit Parser(const QStringList& args) : args(args) {}

    std::variant<CliArguments, QString> Run() {
        for (index = 0; index < args.size(); ++index) {
            const QString& arg = args[index];
            if (arg == QLatin1String("--")) {
                positional += args.mid(index + 1);
                break;
            }
            if (arg.startsWith(u'-') && arg.size() > 1) {
                if (!Option(arg)) {
                    return error;
                }
            } else {
                positional << arg;
            }
        }
        if (informational) {
            result.Command = *informational;
            return result;
        }
        if (positional.isEmpty()) {
            return QStringLiteral("a command is missing");
        }
        const QString command = positional.takeFirst();
        if (command == QLatin1String("decode")) {
            result.Command = CliCommand::Decode;
            return Decode() ? std::variant<CliArguments, QString>(result) : error;
        }
        if (command == QLatin1String("profiles")) {
            result.Command = CliCommand::Profiles;
            if (!positional.isEmpty()) return QStringLiteral("profiles takes no arguments");
            return result;
        }
        if (result.Tx) return QStringLiteral("--tx belongs to decode and profiles");
        if (command == QLatin1String("read")) {
            result.Command = CliCommand::Read;
            if (!Read()) return error;
        } else if (command == QLatin1String("write")) {
            result.Command = CliCommand::Write;
            if (!Write()) return error;
        } else if (command == QLatin1String("monitor")) {
            result.Command = CliCommand::Monitor;
            if (!positional.isEmpty()) return QStringLiteral("monitor takes no arguments");
        } else if (command == QLatin1String("rx") || command == QLatin1String("tx") ||
                   command == QLatin1String("set")) {
            if (!Job(command)) return error;
        } else {
            return QStringLiteral("unknown command '%1'").arg(command);
        }
        if (result.Command != CliCommand::Monitor && (result.Json || result.Seconds)) {
            return QStringLiteral("--json and --seconds belong to monitor");
        }
        if (result.Link.Port.isEmpty()) {
            return QStringLiteral("--port is missing");
        }
        return result;
    }

private:
    bool Fail(const QString& message) {
        error = message;
        return false;
    }

    // The value of an option given as "--name value" or "--name=value".
    std::optional<QString> Value(const QString& arg) {
        const qsizetype equals = arg.indexOf(u'=');
        if (equals >= 0) {
            return arg.mid(equals + 1);
        }
        if (index + 1 >= args.size()) {
            Fail(QStringLiteral("%1 needs a value").arg(arg));
            return std::nullopt;
        }
        return args[++index];
    }

    bool Number(const QString& name, const QString& text, qint64 low, qint64 high, qint64& out) {
        const auto value = ParseNumber(text);
        if (!value || *value < low || *value > high) {
            return Fail(QStringLiteral("%1 must be a number from %2 to %3, not '%4'")
                            .arg(name)
                            .arg(low)
                            .arg(high)
                            .arg(text));
        }
        out = *value;
        return true;
    }

    bool Option(const QString& arg) {
        const QString name = arg.section(u'=', 0, 0);
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            informational = CliCommand::Help;
            return true;
        }
        if (name == QLatin1String("--version")) {
            if (informational != CliCommand::Help) informational = CliCommand::Version;
            return true;
        }
        if (name == QLatin1String("--tx")) {
            result.Tx = true;
            return true;
        }
        if (name == QLatin1String("--json")) {
            result.Json = true;
            return true;
        }
        static const QStringList valued = {"--port",    "--baud",    "--parity",  "--stopbits",
                                           "--address", "--timeout", "--retries", "--seconds"};
        if (!valued.contains(name)) {
            return Fail(QStringLiteral("unknown option '%1'").arg(name));
        }
        const auto value = Value(arg);
        if (!value) {
            return false;
        }
        return LinkOption(name, *value);
    }

    bool LinkOption(const QString& name, const QString& value) {
        static const QMap<QString, TParity> parities = {
            {"none", TParity::None}, {"odd", TParity::Odd}, {"even", TParity::Even}};
        static const QMap<QString, TStopBits> stopbits = {{"1", TStopBits::One},
                                                          {"2", TStopBits::Two}};
        LinkOptions& link = result.Link;
        qint64 n = 0;
        if (name == QLatin1String("--port")) {
            link.Port = SerialPortPath(value);
            return !value.isEmpty() || Fail(QStringLiteral("--port needs a path"));
        }
        if (name == QLatin1String("--parity")) {
            const auto parity = parities.constFind(value);
            if (parity == parities.cend()) {
                return Fail(QStringLiteral("--parity must be none, odd or even"));
            }
            link.Parity = *parity;
            return true;
        }
        if (name == QLatin1String("--stopbits")) {
            const auto bits = stopbits.constFind(value);
            if (bits == stopbits.cend()) return Fail(QStringLiteral("--stopbits must be 1 or 2"));
            link.Stopbits = *bits;
            return true;
        }
        if (name == QLatin1String("--baud")) {
            if (!Number(name, value, 50, 4'000'000, n)) return false;
            link.BaudRate = static_cast<quint32>(n);
        } else if (name == QLatin1String("--address")) {
            if (!Number(name, value, 1, 247, n)) return false;
            link.Address = static_cast<quint8>(n);
        } else if (name == QLatin1String("--timeout")) {
            if (!Number(name, value, 1, MaxTimeoutMs, n)) return false;
            link.Timeout = std::chrono::milliseconds(n);
        } else if (name == QLatin1String("--seconds")) {
            if (!Number(name, value, 1, 7 * 24 * 3600, n)) return false;
            result.Seconds = std::chrono::seconds(n);
        } else if (name == QLatin1String("--retries")) {
            if (!Number(name, value, 0, MaxRetries, n)) return false;
            link.Retries = static_cast<int>(n);
        }
        return true;
    }

    bool Read() {
        if (positional.size() != 2) {
            return Fail(QStringLiteral("read needs START and COUNT"));
        }
        qint64 start = 0;
        qint64 count = 0;
        if (!Number(QStringLiteral("START"), positional[0], 0, 65535, start) ||
            !Number(QStringLiteral("COUNT"), positional[1], 1, MaxReadCount, count)) {
            return false;
        }
        if (start + count > 65536) {
            return Fail(QStringLiteral("the registers must end at 65535"));
        }
        result.Start = static_cast<quint16>(start);
        result.Count = static_cast<quint16>(count);
        return true;
    }

    // rx assign CH ID EEP, rx remove CH, tx send CH, set REGISTER VALUE: the ID and
    // EEP texts are judged when the command runs, with the system's own messages.
    bool Job(const QString& command) {
        const QString verb = command == QLatin1String("set") ? QString() : positional.value(0);
        if (!verb.isEmpty()) positional.removeFirst();
        qint64 n = 0;
        if (command == QLatin1String("set")) {
            result.Command = CliCommand::Set;
            if (positional.size() != 2) return Fail(QStringLiteral("set needs REGISTER and VALUE"));
            qint64 value = 0;
            if (!Number(QStringLiteral("REGISTER"), positional[0], 0, 65535, n) ||
                !Number(QStringLiteral("VALUE"), positional[1], 0, 65535, value)) {
                return false;
            }
            result.Start = static_cast<quint16>(n);
            result.Values = {static_cast<quint16>(value)};
            return true;
        }
        if (command == QLatin1String("rx") && verb == QLatin1String("assign")) {
            result.Command = CliCommand::RxAssign;
            if (positional.size() != 3)
                return Fail(QStringLiteral("rx assign needs CH, ID and EEP"));
            result.Id = positional[1];
            result.Eep = positional[2];
        } else if (command == QLatin1String("rx") && verb == QLatin1String("remove")) {
            result.Command = CliCommand::RxRemove;
            if (positional.size() != 1) return Fail(QStringLiteral("rx remove needs CH"));
        } else if (command == QLatin1String("tx") && verb == QLatin1String("send")) {
            result.Command = CliCommand::TxSend;
            if (positional.size() != 1) return Fail(QStringLiteral("tx send needs CH"));
        } else {
            return Fail(QStringLiteral("%1 takes assign, remove (rx) or send (tx)").arg(command));
        }
        if (!Number(QStringLiteral("CH"), positional[0], 0, 39, n)) return false;
        result.Channel = static_cast<int>(n);
        return true;
    }

    // The EEP text is judged when the command runs, with the system's own message.
    bool Decode() {
        if (positional.size() < 2 || positional.size() > 8) {
            return Fail(QStringLiteral("decode needs an EEP and one to seven values"));
        }
        result.Eep = positional[0];
        for (qsizetype i = 1; i < positional.size(); ++i) {
            qint64 value = 0;
            if (!Number(QStringLiteral("W%1").arg(i), positional[i], 0, 65535, value)) return false;
            result.Values.push_back(static_cast<quint16>(value));
        }
        return true;
    }

    bool Write() {
        if (positional.size() < 2) {
            return Fail(QStringLiteral("write needs REGISTER and at least one VALUE"));
        }
        if (positional.size() - 1 > MaxWriteValues) {
            return Fail(QStringLiteral("write takes at most %1 values").arg(MaxWriteValues));
        }
        qint64 start = 0;
        if (!Number(QStringLiteral("REGISTER"), positional[0], 0, 65535, start)) {
            return false;
        }
        if (start + positional.size() - 1 > 65536) {
            return Fail(QStringLiteral("the registers must end at 65535"));
        }
        result.Start = static_cast<quint16>(start);
        for (qsizetype i = 1; i < positional.size(); ++i) {
            qint64 value = 0;
            if (!Number(QStringLiteral("VALUE"), positional[i], 0, 65535, value)) {
                return false;
            }
            result.Values.push_back(static_cast<quint16>(value));
        }
        return true;
    }

    const QStringList& args;
    qsizetype index = 0;
    QStringList positional;
    CliArguments result;
    std::optional<CliCommand> informational;  // --help or --version, which need nothing else
    QString error;
};

}  // namespace

std::variant<CliArguments, QString> ParseArguments(const QStringList& arguments) {
    return Parser(arguments).Run();
}

QString UsageText() {
    return QStringLiteral(
        "Usage: veltrosa-cli read  --port PATH [options] START COUNT\n"
        "       veltrosa-cli write --port PATH [options] REGISTER VALUE [VALUE ...]\n"
        "       veltrosa-cli monitor --port PATH [options] [--seconds S] [--json]\n"
        "       veltrosa-cli rx assign CH ID EEP | rx remove CH | tx send CH |\n"
        "                    set REGISTER VALUE   --port PATH [options]\n"
        "       veltrosa-cli decode EEP [--tx] W1 [W2 ... W7]\n"
        "       veltrosa-cli profiles [--tx]\n"
        "\n"
        "read and write reach holding registers of the gateway over Modbus RTU.\n"
        "read prints one line per register: <register> <value>, in decimal.\n"
        "write sends one value with function 6 and up to 100 with function 16.\n"
        "monitor runs the console's read cycle, prints each telegram as the gateway\n"
        "reports it and, after S seconds or at Ctrl+C, every channel.\n"
        "rx, tx and set queue the console's own write job, wait for the gateway's\n"
        "acknowledgement (up to --timeout) and print the job's text.\n"
        "decode prints the seven value texts that value registers W1 .. W7 stand for\n"
        "on a channel of that EEP (received, or sent with --tx).\n"
        "profiles lists the profiles a receive (or, with --tx, a transmit) channel\n"
        "can take: EEP, RORG, FUNC and TYPE titles and the TYPE icon, tab-separated.\n"
        "Numbers are decimal, or hexadecimal with 0x.\n"
        "\n"
        "Options:\n"
        "  --port PATH             serial port: /dev/ttyUSB0, /dev/serial/by-id/..., a pty link\n"
        "  --baud N                bit rate (default 115200)\n"
        "  --parity none|odd|even  parity (default none)\n"
        "  --stopbits 1|2          stop bits (default 1)\n"
        "  --address N             unit address 1 to 247 (default 1)\n"
        "  --timeout MS            wait for each reply up to MS milliseconds (default 1000)\n"
        "  --retries N             ask again up to N more times (default 2)\n"
        "  --seconds S             monitor: stop after S seconds (default: at Ctrl+C)\n"
        "  --json                  monitor: one JSON object per line\n"
        "  --tx                    decode and profiles: the transmit side\n"
        "  -h, --help              show this text\n"
        "  --version               show the version\n"
        "\n"
        "Exit status: 0 done; 2 no acceptable reply; 3 the port cannot be opened;\n"
        "64 wrong arguments.\n");
}
