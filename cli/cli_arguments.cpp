/*
 * Turns a command line into a CliArguments value or an error message. ParseArguments builds a
 * Parser over the argument list and calls Run. Run first walks every argument, handing options and
 * their values to Option and collecting other words as positional, then dispatches on the first
 * positional word to a per-command method. That method checks the count and ranges of the
 * remaining words and fills result. Any failed check goes through Fail, which stores the message
 * in error for Run to return; after the command's own checks Run refuses options that belong to
 * other commands and a missing --port.
 */
#include "cli/cli_arguments.h"

#include "gateway/gwy_komunikator.h"
#include "gateway/send_options.h"
#include "gateway/service_settings.h"
#include "link/network_port_name.h"
#include "link/port_path.h"
#include "link/strict_number.h"

#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <optional>

namespace {

constexpr int MaxReadCount = 125;    // the most a Modbus read may ask for
constexpr int MaxWriteValues = 100;  // the most this system writes in one request
// Upper bounds for --retries and --timeout (60 000 ms, one minute); Number refuses anything above
// them with a range message.
constexpr int MaxRetries = 100;
constexpr int MaxTimeoutMs = 60'000;

// Parse state for one argument list: index is shared by Run's loop and Value, which moves it past
// an option's separate value; positional gathers the non-option words, from which Run takes the
// command and each command method reads its arguments; result accumulates what every step has
// accepted.
class Parser {
public:
    // Only a reference to the list is kept, so the list must outlive the parser; ParseArguments
    // satisfies this by using a temporary parser within the call.
    explicit Parser(const QStringList& args) : args(args) {}

    std::variant<CliArguments, QString> Run() {
        // Options are all handled before any command is looked at, so "--port /dev/x read 0 1" and
        // "read 0 1 --port /dev/x" give the same result.
        for (index = 0; index < args.size(); ++index) {
            const QString& arg = args[index];
            // Everything after a bare "--" is positional, even words that start with '-', and the
            // scan stops there.
            if (arg == QLatin1String("--")) {
                positional += args.mid(index + 1);
                break;
            }
            // A negative number is a value (to be refused as one), not an option.
            if (arg.startsWith(u'-') && arg.size() > 1 && !arg[1].isDigit()) {
                // A lone "-" has size 1 and so is positional; a failing option ends the scan at
                // once, leaving later arguments unread and returning that option's message.
                if (!Option(arg)) {
                    return error;
                }
            } else {
                positional << arg;
            }
        }
        // --help or --version anywhere wins over every other word and check, even an unknown
        // command or a missing --port; only an unknown option or a bad option value met during the
        // scan still fails first.
        if (informational) {
            result.Command = *informational;
            return result;
        }
        if (positional.isEmpty()) {
            return QStringLiteral("a command is missing");
        }
        // The first positional word is the command; takeFirst leaves only its arguments in
        // positional for the command methods to index from 0.
        const QString command = positional.takeFirst();
        if (command == QLatin1String("decode")) {
            result.Command = CliCommand::Decode;
            // The conditional needs one type for both branches, so result is wrapped in the
            // variant explicitly and error converts to it; decode, profiles and config return
            // here, before the --tx, --rx, monitor-option and --port checks below.
            return Decode() ? std::variant<CliArguments, QString>(result) : error;
        }
        if (command == QLatin1String("profiles")) {
            result.Command = CliCommand::Profiles;
            if (!positional.isEmpty()) return QStringLiteral("profiles takes no arguments");
            return result;
        }
        if (command == QLatin1String("config")) {
            return Config() ? std::variant<CliArguments, QString>(result) : error;
        }
        // --tx and --rx are plain flags set during the scan; every command handled from here on
        // refuses them.
        if (result.Tx) return QStringLiteral("--tx belongs to decode, profiles and config");
        if (result.Rx) return QStringLiteral("--rx belongs to config");
        if (command == QLatin1String("read")) {
            result.Command = CliCommand::Read;
            if (!Read()) return error;
        } else if (command == QLatin1String("write")) {
            result.Command = CliCommand::Write;
            if (!Write()) return error;
        } else if (command == QLatin1String("monitor")) {
            result.Command = CliCommand::Monitor;
            if (!positional.isEmpty()) return QStringLiteral("monitor takes no arguments");
        } else if (command == QLatin1String("update")) {
            result.Command = CliCommand::Update;
            // IMAGE is stored as given; whether the file exists is not checked here.
            if (positional.size() != 1) return QStringLiteral("update needs IMAGE");
            result.File = positional.front();
        } else if (command == QLatin1String("service")) {
            result.Command = CliCommand::Service;
            if (!positional.isEmpty()) return QStringLiteral("service takes no arguments");
        } else if (command == QLatin1String("rx") || command == QLatin1String("tx") ||
                   command == QLatin1String("set") || command == QLatin1String("settings")) {
            // Job covers rx, tx, set and settings, each of which picks its own Command and verb.
            if (!Job(command)) return error;
        } else {
            return QStringLiteral("unknown command '%1'").arg(command);
        }
        // The scan accepts any known option for any command, so monitor's own options are refused
        // here, once the command is known, for everything but monitor.
        if (result.Command != CliCommand::Monitor &&
            (result.Json || result.Reconnect || result.Traffic || result.Seconds ||
             !result.SaveLog.isEmpty() || !result.Record.isEmpty())) {
            return QStringLiteral(
                "--json, --reconnect, --traffic, --seconds, --save-log and --record belong to "
                "monitor");
        }
        // --repeater and the --comN- options fill Settings during the scan; only settings set may
        // carry them.
        if (result.Command != CliCommand::SettingsSet && !result.Settings.empty()) {
            return QStringLiteral("--repeater and --com0-/--com1- options belong to settings set");
        }
        // The port check comes last, so argument mistakes are reported before a missing --port.
        if (result.Link.Port.isEmpty()) {
            return QStringLiteral("--port is missing");
        }
        return result;
    }

private:
    // Stores the message for Run and returns false, so callers can write "return Fail(...)" or
    // "return ok || Fail(...)"; a later Fail overwrites an earlier message.
    bool Fail(const QString& message) {
        error = message;
        return false;
    }

    // The value of an option given as "--name value" or "--name=value".
    std::optional<QString> Value(const QString& arg) {
        // --name=value takes everything after the first '=', even an empty text, so "--port="
        // yields an empty value; otherwise the next argument is consumed whatever it looks like,
        // so "--port --json" takes "--json" as the port.
        const qsizetype equals = arg.indexOf(u'=');
        if (equals >= 0) {
            return arg.mid(equals + 1);
        }
        // A valued option given last has nothing to take: the message is recorded and the nullopt
        // makes Option return false.
        if (index + 1 >= args.size()) {
            Fail(QStringLiteral("%1 needs a value").arg(arg));
            return std::nullopt;
        }
        return args[++index];
    }

    bool Number(const QString& name, const QString& text, qint64 low, qint64 high, qint64& out) {
        const auto value = ParseStrictNumber(text);
        // The range is inclusive and also rejects whatever ParseStrictNumber refuses; "--address
        // 248" fails with "--address must be a number from 1 to 247, not '248'".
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
        // section keeps the text before the first '=', so "--baud=9600" is looked up as "--baud";
        // a flag written as "--json=1" also matches, and its '=' part is ignored.
        const QString name = arg.section(u'=', 0, 0);
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            informational = CliCommand::Help;
            return true;
        }
        if (name == QLatin1String("--version")) {
            // --help outranks --version in either order: --version sets informational only when
            // --help has not already done so.
            if (informational != CliCommand::Help) informational = CliCommand::Version;
            return true;
        }
        if (name == QLatin1String("--tx")) {
            result.Tx = true;
            return true;
        }
        if (name == QLatin1String("--rx")) {
            result.Rx = true;
            return true;
        }
        if (name == QLatin1String("--json")) {
            result.Json = true;
            return true;
        }
        if (name == QLatin1String("--reconnect")) {
            result.Reconnect = true;
            return true;
        }
        if (name == QLatin1String("--traffic")) {
            result.Traffic = true;
            return true;
        }
        // Only these names and the setting names take a value; the flags above never consume the
        // next argument.
        static const QStringList valued = {"--port",     "--baud",    "--parity",  "--stopbits",
                                           "--address",  "--timeout", "--retries", "--seconds",
                                           "--save-log", "--record"};
        // Setting names pass here by prefix alone; SettingOption later refuses a prefix with an
        // unknown field, such as --com0-speed, as an unknown option.
        const bool setting = name == QLatin1String("--repeater") ||
                             name.startsWith(QLatin1String("--com0-")) ||
                             name.startsWith(QLatin1String("--com1-"));
        if (!valued.contains(name) && !setting) {
            return Fail(QStringLiteral("unknown option '%1'").arg(name));
        }
        const auto value = Value(arg);
        if (!value) {
            return false;
        }
        return setting ? SettingOption(name, *value) : LinkOption(name, *value);
    }

    bool LinkOption(const QString& name, const QString& value) {
        // Lookups in these maps are exact and case-sensitive: "--parity Even" or "--stopbits 1.5"
        // is refused.
        static const QMap<QString, TParity> parities = {
            {"none", TParity::None}, {"odd", TParity::Odd}, {"even", TParity::Even}};
        static const QMap<QString, TStopBits> stopbits = {{"1", TStopBits::One},
                                                          {"2", TStopBits::Two}};
        LinkOptions& link = result.Link;
        qint64 n = 0;
        if (name == QLatin1String("--save-log")) {
            // Only the extension decides, compared in lower case: log.CSV and log.xml pass,
            // log.txt or a name without a dot fails; the file itself is not opened here.
            const QString suffix = QFileInfo(value).suffix().toLower();
            if (suffix != QLatin1String("csv") && suffix != QLatin1String("xml"))
                return Fail(QStringLiteral("--save-log needs a file ending in .csv or .xml"));
            result.SaveLog = value;
            return true;
        }
        if (name == QLatin1String("--record")) {
            if (QFileInfo(value).suffix().toLower() != QLatin1String("csv"))
                return Fail(QStringLiteral("--record needs a file ending in .csv"));
            result.Record = value;
            return true;
        }
        if (name == QLatin1String("--port")) {
            // Link.Port receives SerialPortPath's form of the text; an error from ParsePortName is
            // reported before the empty-path message, and a non-empty value with no error makes
            // the expression true.
            link.Port = SerialPortPath(value);
            const QString badName = ParsePortName(value).error;
            if (!badName.isEmpty()) return Fail(badName);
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
            // A failing Number returns at once; a passing one falls through to the shared return
            // true. Ranges: baud 50 to 4 000 000, address 1 to 247, timeout 1 to 60 000 ms,
            // seconds 1 to 604 800 (7 × 24 × 3600, one week), retries 0 to 100.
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

    // START may be 0 to 65535 and COUNT 1 to 125; the last register read is start + count - 1.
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
        // The sum may reach 65536 exactly: START 65530 with COUNT 6 ends at 65535 and passes,
        // while COUNT 7 fails.
        if (start + count > 65536) {
            return Fail(QStringLiteral("the registers must end at 65535"));
        }
        // The checks above keep both numbers within 16 bits, so the casts keep every accepted
        // value unchanged.
        result.Start = static_cast<quint16>(start);
        result.Count = static_cast<quint16>(count);
        return true;
    }

    // rx assign CH ID EEP, rx remove CH, tx send|remove CH, tx assign CH SENDER DEST EEP
    // [V1 .. V7], tx lrn CH 0|1, tx option CH CODE, set REGISTER VALUE, settings set:
    // IDs, EEPs and Tx values are judged when the command runs, with the system's
    // own messages.
    bool Job(const QString& command) {
        // set has no verb, so positional keeps REGISTER VALUE; for the others the first word is
        // the verb and is removed, leaving CH first. value(0) gives an empty text when no word
        // follows, so "tx" alone fails below as an unknown verb.
        const QString verb = command == QLatin1String("set") ? QString() : positional.value(0);
        if (!verb.isEmpty()) positional.removeFirst();
        if (command == QLatin1String("set")) return Set();
        if (command == QLatin1String("settings")) {
            if (verb != QLatin1String("set")) return Fail(QStringLiteral("settings takes set"));
            result.Command = CliCommand::SettingsSet;
            if (!positional.isEmpty())
                return Fail(QStringLiteral("settings set takes options only"));
            // Settings is already filled here because the whole argument scan finishes before Run
            // dispatches to Job.
            if (result.Settings.empty())
                return Fail(QStringLiteral("settings set needs at least one setting"));
            return true;
        }
        const std::pair<const char*, CliCommand> verbs[] = {
            {"rx assign", CliCommand::RxAssign}, {"rx remove", CliCommand::RxRemove},
            {"tx send", CliCommand::TxSend},     {"tx assign", CliCommand::TxAssign},
            {"tx remove", CliCommand::TxRemove}, {"tx lrn", CliCommand::TxLrn},
            {"tx option", CliCommand::TxOption},
        };
        // Command and verb are joined, as in "tx lrn", to match the table; each verb's Command is
        // set before its arguments are checked.
        const QString name = command + u' ' + verb;
        const auto known = std::find_if(std::begin(verbs), std::end(verbs), [&](const auto& v) {
            return name == QLatin1String(v.first);
        });
        if (known == std::end(verbs)) {
            return Fail(command == QLatin1String("rx")
                            ? QStringLiteral("rx takes assign or remove")
                            : QStringLiteral("tx takes assign, remove, send, lrn or option"));
        }
        result.Command = known->second;
        // JobArguments checks the word count first, and every case needs at least one word, so
        // positional[0] exists when CH is read. A wrong count is therefore reported before a bad
        // CH.
        if (!JobArguments(name)) return false;
        qint64 n = 0;
        // CH must be 0 to 39 for every rx and tx verb.
        if (!Number(QStringLiteral("CH"), positional[0], 0, 39, n)) return false;
        result.Channel = static_cast<int>(n);
        return true;
    }

    bool JobArguments(const QString& name) {
        switch (result.Command) {
            case CliCommand::RxAssign:
                if (positional.size() != 3)
                    return Fail(QStringLiteral("rx assign needs CH, ID and EEP"));
                result.Id = positional[1];
                result.Eep = positional[2];
                return true;
            case CliCommand::TxAssign:
                // positional holds CH, SENDER, DEST, EEP and zero to seven values, so 4 to 11
                // words; mid(4) takes the values and is empty when none are given.
                if (positional.size() < 4 || positional.size() > 11)
                    return Fail(QStringLiteral(
                        "tx assign needs CH, SENDER, DEST, EEP and up to seven values"));
                result.Id = positional[1];
                result.DestinationId = positional[2];
                result.Eep = positional[3];
                result.TxValues = positional.mid(4);
                return true;
            case CliCommand::TxLrn: {
                qint64 value = 0;
                if (positional.size() != 2)
                    return Fail(QStringLiteral("tx lrn needs CH and 0 or 1"));
                if (!Number(QStringLiteral("the learn flag"), positional[1], 0, 1, value))
                    return false;
                // Values carries the learn flag as its only word, 0 or 1.
                result.Values = {static_cast<quint16>(value)};
                return true;
            }
            case CliCommand::TxOption: {
                qint64 code = 0;
                if (positional.size() != 2)
                    return Fail(QStringLiteral("tx option needs CH and CODE"));
                if (!Number(QStringLiteral("CODE"), positional[1], 0, 65535, code) ||
                    SendOptions::PositionOf(static_cast<int>(code)) < 0) {
                    return Fail(
                        QStringLiteral("CODE must be a send option: 0, 1, 2, 3 or 101 to 111"));
                }
                result.Values = {static_cast<quint16>(code)};
                return true;
            }
            default:
                // rx remove, tx send and tx remove take CH alone.
                if (positional.size() != 1) return Fail(QStringLiteral("%1 needs CH").arg(name));
                return true;
        }
    }

    bool Set() {
        result.Command = CliCommand::Set;
        // REGISTER goes into Start and VALUE into Values as one word, the same fields write uses.
        if (positional.size() != 2) return Fail(QStringLiteral("set needs REGISTER and VALUE"));
        qint64 address = 0;
        qint64 value = 0;
        if (!Number(QStringLiteral("REGISTER"), positional[0], 0, 65535, address) ||
            !Number(QStringLiteral("VALUE"), positional[1], 0, 65535, value)) {
            return false;
        }
        result.Start = static_cast<quint16>(address);
        result.Values = {static_cast<quint16>(value)};
        return true;
    }

    // --repeater and --comN-...: a gateway setting with the register value it stands for.
    bool SettingOption(const QString& name, const QString& value) {
        using ServiceSettings::Field;
        // mid(2, 4) takes the four letters after "--": "--com1-baud" gives "com1", port 1 and
        // field "baud" from position 7, while "--repeater" gives "repe", port -1 and field
        // "repeater".
        const QString port = name.mid(2, 4);
        const int portNumber = port == QLatin1String("com0")   ? 0
                               : port == QLatin1String("com1") ? 1
                                                               : -1;
        const QString field = portNumber < 0 ? name.mid(2) : name.mid(7);
        static const QMap<QString, Field> fields = {
            {"repeater", Field::Repeater}, {"baud", Field::Baud},
            {"address", Field::Address},   {"parity", Field::Parity},
            {"stopbits", Field::Stopbits}, {"delay", Field::Delay}};
        const auto kind = fields.constFind(field);
        const auto& order = ServiceSettings::SaveOrder;
        // The setting is located in ServiceSettings::SaveOrder by kind and port, the repeater
        // matching NoPort; an unknown field, or a kind and port pair absent from SaveOrder, ends
        // as an unknown option.
        const auto entry = std::find_if(order.begin(), order.end(), [&](const auto& e) {
            return kind != fields.cend() && e.Kind == *kind &&
                   e.Port == (*kind == Field::Repeater ? ServiceSettings::NoPort : portNumber);
        });
        if (entry == order.end()) return Fail(QStringLiteral("unknown option '%1'").arg(name));
        const auto registerValue = SettingValue(entry->Kind, name, value);
        if (!registerValue) return false;
        // Settings holds pairs of SaveOrder position and register value, in the order each setting
        // was first named; naming one again replaces its value in place.
        const auto position = static_cast<size_t>(entry - order.begin());
        const auto named = std::find_if(result.Settings.begin(), result.Settings.end(),
                                        [&](const auto& s) { return s.first == position; });
        if (named != result.Settings.end()) {
            named->second = *registerValue;  // named twice: the last one counts
        } else {
            result.Settings.emplace_back(position, *registerValue);
        }
        return true;
    }

    std::optional<quint16> SettingValue(ServiceSettings::Field kind, const QString& name,
                                        const QString& value) {
        using ServiceSettings::Field;
        static const QMap<QString, quint16> parities = {{"none", 0}, {"odd", 1}, {"even", 2}};
        qint64 n = 0;
        switch (kind) {
            // For these fields the register value is the number itself within its range: repeater
            // 0 to 2, address 1 to 247, delay 0 to 200, stop bits 1 to 2.
            case Field::Repeater:
                if (!Number(name, value, 0, 2, n)) return std::nullopt;
                return static_cast<quint16>(n);
            case Field::Address:
                if (!Number(name, value, 1, 247, n)) return std::nullopt;
                return static_cast<quint16>(n);
            case Field::Delay:
                if (!Number(name, value, 0, 200, n)) return std::nullopt;
                return static_cast<quint16>(n);
            case Field::Stopbits:
                if (!Number(name, value, 1, 2, n)) return std::nullopt;
                return static_cast<quint16>(n);
            case Field::Parity:
                // Parity words are exact: none gives 0, odd 1, even 2.
                if (!parities.contains(value)) {
                    Fail(QStringLiteral("%1 must be none, odd or even").arg(name));
                    return std::nullopt;
                }
                return parities.value(value);
            case Field::Baud: {
                const auto rate = ParseStrictNumber(value);
                // The register holds the bit rate in hundreds, so 9600 becomes 96 and 115200
                // becomes 1152. The rate must be a multiple of 100, must fit 16 bits after
                // dividing (at most 6 553 500) and must be one IndexOfBaudRate finds; 9650 already
                // fails the multiple test.
                if (!rate || *rate % 100 != 0 || *rate / 100 > 0xFFFF ||
                    TGWYKomunikator::IndexOfBaudRate(static_cast<quint16>(*rate / 100)) < 0) {
                    Fail(QStringLiteral("%1 must be a bit rate the gateway offers, such as 9600 or "
                                        "115200, not '%2'")
                             .arg(name, value));
                    return std::nullopt;
                }
                return static_cast<quint16>(*rate / 100);
            }
        }
        return std::nullopt;
    }

    // config show FILE, config pull|push FILE [--rx] [--tx]: the file is judged when
    // the command runs; show needs no port.
    bool Config() {
        // An absent verb gives an empty text, which is not in the map and so fails with the verb
        // message.
        const QString verb = positional.value(0);
        static const QMap<QString, CliCommand> verbs = {{"show", CliCommand::ConfigShow},
                                                        {"pull", CliCommand::ConfigPull},
                                                        {"push", CliCommand::ConfigPush}};
        if (!verbs.contains(verb)) return Fail(QStringLiteral("config takes show, pull or push"));
        result.Command = verbs.value(verb);
        // positional must be exactly the verb and FILE; FILE is stored as given and read only when
        // the command runs.
        if (positional.size() != 2) return Fail(QStringLiteral("config %1 needs FILE").arg(verb));
        result.File = positional[1];
        if (result.Command == CliCommand::ConfigShow) {
            if (result.Rx || result.Tx)
                return Fail(QStringLiteral("config show takes no --rx or --tx"));
            return true;
        }
        // KindsNamed records whether --rx or --tx was given, which the flags alone no longer show
        // once both are set for the neither case.
        result.KindsNamed = result.Rx || result.Tx;
        if (!result.Rx && !result.Tx) result.Rx = result.Tx = true;  // neither named: both
        // Config returns to Run before Run's own option checks, so it refuses the monitor and
        // settings options itself.
        if (result.Json || result.Seconds || !result.SaveLog.isEmpty() ||
            !result.Record.isEmpty() || !result.Settings.empty())
            return Fail(
                QStringLiteral("config %1 takes --rx, --tx and the link options").arg(verb));
        // pull and push need a port, while show returned above without one.
        return !result.Link.Port.isEmpty() || Fail(QStringLiteral("--port is missing"));
    }

    // The EEP text is judged when the command runs, with the system's own message.
    bool Decode() {
        // An EEP plus one to seven words makes 2 to 8 positional words.
        if (positional.size() < 2 || positional.size() > 8) {
            return Fail(QStringLiteral("decode needs an EEP and one to seven values"));
        }
        result.Eep = positional[0];
        for (qsizetype i = 1; i < positional.size(); ++i) {
            qint64 value = 0;
            // Messages number values by position after the EEP: the third word is checked as W2.
            if (!Number(QStringLiteral("W%1").arg(i), positional[i], 0, 65535, value)) return false;
            result.Values.push_back(static_cast<quint16>(value));
        }
        return true;
    }

    bool Write() {
        if (positional.size() < 2) {
            return Fail(QStringLiteral("write needs REGISTER and at least one VALUE"));
        }
        // REGISTER plus at most MaxWriteValues values, so up to 101 words in all.
        if (positional.size() - 1 > MaxWriteValues) {
            return Fail(QStringLiteral("write takes at most %1 values").arg(MaxWriteValues));
        }
        qint64 start = 0;
        if (!Number(QStringLiteral("REGISTER"), positional[0], 0, 65535, start)) {
            return false;
        }
        // The last register written is start + values - 1: REGISTER 65500 with 36 values ends at
        // 65535 and passes, with 37 it fails.
        if (start + positional.size() - 1 > 65536) {
            return Fail(QStringLiteral("the registers must end at 65535"));
        }
        result.Start = static_cast<quint16>(start);
        // Values are checked one by one; the first bad one stops the loop, leaving earlier values
        // already pushed, and Run then returns only the error.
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
    // Shared by Run's loop and Value, so an option's separate value is skipped by the loop.
    qsizetype index = 0;
    QStringList positional;
    CliArguments result;
    std::optional<CliCommand> informational;  // --help or --version, which need nothing else
    // The message from the last Fail; Run returns it whenever a step reports false.
    QString error;
};

}  // namespace

// Each call builds a fresh Parser, so no state carries over between calls.
std::variant<CliArguments, QString> ParseArguments(const QStringList& arguments) {
    return Parser(arguments).Run();
}

// Fixed help text, not built from MaxWriteValues or the ranges checked above, so a change to any
// of them needs a matching edit here.
QString UsageText() {
    return QStringLiteral(
        "Usage: veltrosa-cli read  --port PATH [options] START COUNT\n"
        "       veltrosa-cli write --port PATH [options] REGISTER VALUE [VALUE ...]\n"
        "       veltrosa-cli monitor --port PATH [options] [--seconds S] [--json] [--reconnect]\n"
        "                    [--traffic] [--save-log FILE.csv|FILE.xml] [--record FILE.csv]\n"
        "       veltrosa-cli rx assign CH ID EEP | rx remove CH | tx send CH |\n"
        "                    set REGISTER VALUE   --port PATH [options]\n"
        "       veltrosa-cli tx assign CH SENDER DEST EEP [V1 ... V7] | tx remove CH |\n"
        "                    tx lrn CH 0|1 | tx option CH CODE   --port PATH [options]\n"
        "       veltrosa-cli settings set [--repeater 0-2] [--com0-baud BD] [--com0-address N]\n"
        "                    [--com0-parity none|odd|even] [--com0-stopbits 1|2] [--com0-delay "
        "MS]\n"
        "                    [the same for --com1-...]   --port PATH [options]\n"
        "       veltrosa-cli service --port PATH [options]\n"
        "       veltrosa-cli update IMAGE.bin --port PATH [options]\n"
        "       veltrosa-cli config show FILE\n"
        "       veltrosa-cli config pull|push FILE [--rx] [--tx] --port PATH [options]\n"
        "       veltrosa-cli decode EEP [--tx] W1 [W2 ... W7]\n"
        "       veltrosa-cli profiles [--tx]\n"
        "\n"
        "read and write reach holding registers of the gateway over Modbus RTU.\n"
        "read prints one line per register: <register> <value>, in decimal.\n"
        "write sends one value with function 6 and up to 100 with function 16.\n"
        "monitor runs the console's read cycle, prints each telegram as the gateway\n"
        "reports it and, after S seconds or at Ctrl+C, every channel.\n"
        "rx, tx, set and settings set queue the console's own write jobs, wait for the\n"
        "gateway's acknowledgement (up to --timeout) and print each job's text.\n"
        "tx assign saves a Tx channel as the Tx view does: SENDER is a base ID\n"
        "FF-FF-FF-01 to FF-FF-FF-28, 00-00-00-00 for the gateway's own ID, or any other\n"
        "ID, written as given (as the Tx view keeps a sender read from the gateway);\n"
        "missing values are 0; the channel keeps its learn flag and send option.\n"
        "settings set writes only the settings named, one register each, in the order\n"
        "of the settings view's Save; BD is a bit rate in Bd (9600, 115200, ...).\n"
        "service prints the gateway's service registers as the settings view lists them.\n"
        "config show prints a configuration file's report as the load dialog shows it.\n"
        "config pull reads the whole gateway and saves FILE as the console's Save XML\n"
        "does (keeping the descriptions FILE already has); config push loads FILE and\n"
        "rewrites the gateway's channels as a connected Load XML does. --rx and --tx\n"
        "choose the channels; neither means both for pull, and for push the kinds\n"
        "FILE holds. pull reads each ID and Tx block again until two reads agree;\n"
        "push reads each block back and writes it again while it differs. A block\n"
        "not confirmed in three tries fails the run with exit 2, naming its channels.\n"
        "monitor --save-log writes the telegram log at the end, as CSV or XML by the\n"
        "file's extension; monitor --record appends each row to a CSV file as it\n"
        "arrives, so the rows heard so far survive a crash. monitor --reconnect waits\n"
        "for a lost port to return and goes on, printing a JSON line at each change:\n"
        "{\"event\":\"link\",\"state\":\"lost\"|\"waiting\"|\"connected\",...}.\n"
        "monitor --traffic prints every request and reply on the line as the console's\n"
        "Bus Traffic page shows it: time, TX or RX, reply time, decoded text, bytes.\n"
        "update programs IMAGE.bin into the gateway through its boot loader, as the\n"
        "console's updater does, printing each step; Ctrl+C cancels.\n"
        "decode prints the seven value texts that value registers W1 .. W7 stand for\n"
        "on a channel of that EEP (received, or sent with --tx).\n"
        "profiles lists the profiles a receive (or, with --tx, a transmit) channel\n"
        "can take: EEP, RORG, FUNC and TYPE titles and the TYPE icon, tab-separated.\n"
        "Numbers are decimal, or hexadecimal with 0x.\n"
        "\n"
        "Options:\n"
        "  --port PATH             serial port: /dev/ttyUSB0, /dev/serial/by-id/..., a pty link;\n"
        "                          or a network port: tcp://HOST:PORT (raw bytes),\n"
        "                          rfc2217://HOST:PORT (telnet, sets the far line's settings),\n"
        "                          modbus+tcp://HOST:PORT (Modbus TCP; --address is the unit)\n"
        "  --baud N                bit rate (default 115200)\n"
        "  --parity none|odd|even  parity (default none)\n"
        "  --stopbits 1|2          stop bits (default 1)\n"
        "  --address N             unit address 1 to 247 (default 1)\n"
        "  --timeout MS            wait for each reply up to MS milliseconds (default 1000);\n"
        "                          one that does not come is followed by as long a rest\n"
        "  --retries N             ask again up to N more times (default 2)\n"
        "  --seconds S             monitor: stop after S seconds (default: at Ctrl+C)\n"
        "  --json                  monitor: one JSON object per line\n"
        "  --tx                    decode and profiles: the transmit side; config: Tx channels\n"
        "  --rx                    config: Rx channels\n"
        "  -h, --help              show this text\n"
        "  --version               show the version\n"
        "\n"
        "Exit status: 0 done; 2 no acceptable reply; 3 the port cannot be opened;\n"
        "4 a firmware update failed; 64 wrong arguments; 65 a bad file; 130 interrupted.\n");
}
