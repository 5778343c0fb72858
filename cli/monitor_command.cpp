/*
 * Runs the monitor: keeps the gateway's read cycle going and prints each telegram, service block,
 * bus frame and link change until it is stopped, then prints every channel's snapshot and the link
 * counters. MonitorPrinter turns each event into a JSON line or a table row. The same telegram row
 * also goes to the optional CSV recorder and to an in-memory log that is saved at the end. The run
 * ends on Ctrl+C or SIGTERM, on the --seconds timer, or on a lost port when reconnecting is off.
 * The exit status tells whether anything was heard, whether the line held and whether every file
 * was written.
 */
#include "cli/monitor_command.h"

#include "channels/channel_json.h"
#include "channels/rx_sensor.h"
#include "channels/sensor_list.h"
#include "channels/strings_formatting.h"
#include "channels/tx_sensor.h"
#include "cli/exit_codes.h"
#include "cli/gateway_session.h"
#include "cli/json_line.h"
#include "files/telegram_log.h"
#include "files/telegram_log_file.h"
#include "files/telegram_log_recorder.h"
#include "files/telegram_log_row.h"
#include "gateway/register_map.h"
#include "link/bus_frame_text.h"
#include "link/port_return_watch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

#include <csignal>

namespace {

// Set by the signal handler and polled by a timer in RunMonitor; sig_atomic_t is the type that a
// handler may write.
volatile std::sig_atomic_t interrupted = 0;

// The handler only sets the flag; quitting the event loop is left to the polling timer.
void Interrupt(int) { interrupted = 1; }

// A status that already tells why nothing was heard.
bool TellsWhy(quint8 status) {
    // Each of these statuses already names a failure; for any other status, the monitor settles
    // the awaited reply so that the counters show why.
    return status == StatusBytesMissing || status == StatusCrcError || status == StatusTimeout ||
           status == StatusException || status == StatusCommunicationError;
}

// A channel as the bridge publishes it.
QJsonObject Record(const TCustomSensor& record) {
    // The static casts rely on Kind() matching the record's real type.
    if (record.Kind() == TCustomSensor::TxKind)
        return ChannelJson::Tx(static_cast<const TTxEnOcSensor&>(record));
    return ChannelJson::Rx(static_cast<const TRxEnOcSensor&>(record));
}

// What the monitor prints: JSON lines, or a table for a person.
class MonitorPrinter {
public:
    MonitorPrinter(QTextStream& out, bool json) : out(out), json(json) {}

    // Set from each service block and used in every telegram row; it stays empty until the first
    // service block is read.
    QString transceiverId;

    void Service(std::span<const quint16> block) {
        using namespace GatewayMap::Service;
        // Each version is taken from the block at the word that WordOf gives for its register.
        const QString software = StringsFormatting::VersionText(block[WordOf(SoftwareVersion)]);
        const QString hardware = StringsFormatting::VersionText(block[WordOf(HardwareVersion)]);
        if (json) {
            Line(JsonLine()
                     .Add("event", "service")
                     .Add("sw_version", software)
                     .Add("hw_version", hardware)
                     .Add("transceiver_id", transceiverId)
                     .Text());
        } else {
            Line(QStringLiteral("Gateway %1 (hardware %2), transceiver %3")
                     .arg(software, hardware, transceiverId));
        }
    }

    void Telegram(const TCustomSensor& record) {
        const TelegramLogRow row = MakeTelegramLogRow(record, transceiverId);
        if (json) {
            Line(JsonLine()
                     .Add("event", "telegram")
                     .Add("direction", row.Direction)
                     .Add(Record(record))
                     .Add("rorg", row.Rorg)
                     .Add("data_hex", row.DataHex)
                     .Text());
        } else {
            // The channel is given width 2, so channel 7 prints as " 7" and the columns line up.
            Line(QStringLiteral("%1  %2 %3  %4  %5  %6  [%7]  %8  #%9  %10 dBm  error %11")
                     .arg(row.Time, row.Direction)
                     .arg(row.Channel, 2)
                     .arg(row.Id, row.Type, row.Rorg, row.DataHex, row.Values)
                     .arg(row.Counter)
                     .arg(row.SignalDbm)
                     .arg(row.Error));
        }
    }

    // A change of the link while the monitor waits for a lost port: a JSON line
    // whatever the output's form, for scripts that watch the run.
    void Link(const QString& state, const QString& port, const QString& reason = {}) {
        JsonLine line;
        line.Add("event", "link")
            .Add("state", state)
            .Add("port", port)
            .Add("time", QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
        // The reason member appears only when a reason is given: "lost" carries one, while
        // "connected" and "waiting" do not.
        if (!reason.isEmpty()) line.Add("reason", reason);
        Line(line.Text());
    }

    // A frame on the line, as the console's Bus Traffic page shows it.
    void Frame(const TBusFrame& frame) {
        if (!json) {
            Line(BusFrameText::Line(frame));
            return;
        }
        JsonLine line;
        line.Add("event", "frame")
            .Add("time", QDateTime::fromMSecsSinceEpoch(frame.TimeMs).toString(Qt::ISODateWithMs))
            .Add("direction", BusFrameText::Direction(frame));
        // Frames without a reply time carry a negative ReplyMs and get no reply_ms member.
        if (frame.ReplyMs >= 0) line.Add("reply_ms", qint64(frame.ReplyMs));
        line.Add("text", BusFrameText::Decoded(frame))
            .Add("error", BusFrameText::IsError(frame))
            .Add("bytes", BusFrameText::Hex(frame.Bytes));
        Line(line.Text());
    }

    void Snapshot(const TRxEnOcSensor& r) {
        if (json) {
            Line(JsonLine()
                     .Add("event", "snapshot")
                     .Add("direction", "rx")
                     .Add("free", r.Free)
                     .Add(ChannelJson::Rx(r))
                     .Add("delay_s", qint64(r.Delay_s))
                     .Add("signal_bars", qint64(r.SignalBars))
                     .Add("error_text", r.GetErrorText())
                     .Add("raw_id", r.RawID)
                     .Add("raw_rorg", r.RawRorg)
                     .Add("data_bytes", r.DataBytes)
                     .Text());
        } else {
            // A free channel shows a padded placeholder in place of its ID, which keeps the later
            // columns in place.
            Line(
                QStringLiteral("Rx %1  %2  %3  %4  #%5  %6 s  %7 dBm (%8/5)  %9  raw %10 %11 [%12]")
                    .arg(r.Channel, 2)
                    .arg(r.Free ? QStringLiteral("free       ") : r.IDNumber, r.DeviceType,
                         StringsFormatting::JoinFilled(r.ValueTexts))
                    .arg(r.Counter)
                    .arg(r.Delay_s)
                    .arg(r.Signal_dBm)
                    .arg(r.SignalBars)
                    .arg(r.GetErrorText(), r.RawID, r.RawRorg,
                         StringsFormatting::JoinFilled(r.DataBytes)));
        }
    }

    void Snapshot(const TTxEnOcSensor& t) {
        if (json) {
            Line(JsonLine()
                     .Add("event", "snapshot")
                     .Add("direction", "tx")
                     .Add("free", t.Free)
                     .Add(ChannelJson::Tx(t))
                     .Text());
        } else {
            Line(QStringLiteral("Tx %1  %2 -> %3  %4  %5  learn %6  send %7")
                     .arg(t.Channel, 2)
                     .arg(t.IDNumber, t.DestinationID, t.DeviceType,
                          StringsFormatting::JoinFilled(t.ValueTexts))
                     .arg(t.LRN)
                     .arg(t.Send));
        }
    }

private:
    void Line(const QString& text) { out << text << Qt::endl; }

    QTextStream& out;
    bool json;
};

// The log as "Save Log..." writes it; the name as given, its extension choosing the format.
bool SaveLog(const TelegramLog& log, const QString& path, QTextStream& err) {
    // Only an .xml extension, in any letter case, picks XML; any other name, including one with no
    // extension, is saved as CSV.
    const bool xml =
        QFileInfo(path).suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0;
    const auto error = TelegramLogFile::Save(
        log, path, xml ? TelegramLogFile::Format::Xml : TelegramLogFile::Format::Csv);
    if (error) err << *error << Qt::endl;
    return !error;
}

}  // namespace

int RunMonitor(const CliArguments& arguments, QTextStream& out, QTextStream& err) {
    const auto session = MakeGatewaySession(arguments.Link, err);
    if (!session) return ExitCode::Usage;
    TGWYKomunikator* gateway = &session->Link();
    TSensorList* rx = &session->RxChannels();
    TSensorList* tx = &session->TxChannels();

    MonitorPrinter printer(out, arguments.Json);
    TelegramLog log;
    TelegramLogRecorder recorder;
    // The recorder starts before the port is opened, so a file it cannot open fails the run before
    // there is any traffic on the link.
    if (!arguments.Record.isEmpty()) {
        if (const auto error =
                recorder.Start(arguments.Record, TelegramLogFile::LocaleCsvSeparator())) {
            err << *error << Qt::endl;
            return ExitCode::BadFile;
        }
    }
    bool recordFailed = false;
    QObject::connect(
        session.get(), &GatewaySession::Telegram,
        [&](int, GatewaySession::Direction, const std::shared_ptr<const TCustomSensor>& record) {
            printer.Telegram(*record);
            const TelegramLogRow row = MakeTelegramLogRow(*record, printer.transceiverId);
            // A failed append is reported and remembered, but the row still goes into the log and
            // the monitor keeps running; the exit status shows the failure at the end.
            if (const auto error = recorder.Append(row)) {
                err << *error << Qt::endl;
                recordFailed = true;
            }
            log.Add(row);
        });
    bool serviceShown = false;
    bool wholeGatewayRead = false;  // the first full read is through: every record holds its words
    QObject::connect(session.get(), &GatewaySession::RegistersRead, [&] {
        // RegistersRead also fires during the first full read; only a read after the state has
        // left InitialRead marks every record as filled.
        if (gateway->State() != TGWYKomunikator::InitialRead) wholeGatewayRead = true;
    });
    QObject::connect(session.get(), &GatewaySession::ServiceBlockRead,
                     [&](const std::vector<quint16>& words) {
                         printer.transceiverId = TransceiverIdText(words);
                         // The service line is printed once, but every later service block still
                         // updates the transceiver ID.
                         if (!serviceShown) printer.Service(words);
                         serviceShown = true;
                     });
    if (arguments.Traffic)
        QObject::connect(session.get(), &GatewaySession::BusFrame,
                         [&printer](const TBusFrame& frame) { printer.Frame(frame); });
    QObject::connect(session.get(), &GatewaySession::TickError,
                     [&err](const QString& message) { err << message << Qt::endl; });
    bool lineLost = false;
    // Called at each look at the returning port: true ends the wait, and false keeps the watch
    // going.
    PortReturnWatch portReturn([&] {
        try {
            gateway->Connect();
        } catch (const std::exception&) {
            return false;  // there, but not ready yet: the next look tries again
        }
        printer.Link(QStringLiteral("connected"), gateway->GetPortName());
        return true;
    });
    QObject::connect(session.get(), &GatewaySession::LineLost, [&](const QString& reason) {
        err << reason << Qt::endl;
        // With --reconnect the loop keeps running while the watch waits for the port; without it,
        // the run ends as a link failure.
        if (arguments.Reconnect) {
            printer.Link(QStringLiteral("lost"), gateway->GetPortName(), reason);
            printer.Link(QStringLiteral("waiting"), gateway->GetPortName());
            portReturn.Start(gateway->GetPortName());
            return;
        }
        lineLost = true;
        QCoreApplication::quit();
    });
    // Every handler is connected before the port opens, so the first events of the read cycle
    // reach them.
    if (!ConnectGateway(*gateway, err)) return ExitCode::PortUnavailable;

    // The handlers are installed only once the port is open; the 100 ms timer turns the flag into
    // a quit from inside the event loop.
    std::signal(SIGINT, Interrupt);
    std::signal(SIGTERM, Interrupt);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [] {
        if (interrupted) QCoreApplication::quit();
    });
    watch.start(100);
    // The seconds convert to the timer's milliseconds: --seconds 30 quits after 30000 ms.
    if (arguments.Seconds) QTimer::singleShot(*arguments.Seconds, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    // A run that stops while it waits for the port counts as a lost line, whatever ended the loop.
    if (portReturn.Watching()) {
        portReturn.Stop();
        lineLost = true;  // ended while the port was still away
    }

    // Heard means at least one accepted reply; with none, the run exits with the link failure
    // status even if nothing else went wrong.
    const bool heard = gateway->Counts().Rx > 0;
    // A run that heard nothing ends on the reason: the last failure, or the reply
    // still awaited, counted now. Closing the port would only say "Disconnected".
    if (!heard && !TellsWhy(gateway->Counts().Status)) gateway->SettleUnansweredRequest();
    // Copied before Disconnect, so the counters printed below are the run's last ones.
    const TPocitadloCounts last = gateway->Counts();
    gateway->Disconnect();
    // Cutting the session's signals keeps handlers that capture this function's locals from
    // running after this point.
    session->disconnect();
    // A channel never read would show as free, which the gateway may not say.
    for (int i = 0; wholeGatewayRead && i < rx->Count(); ++i)
        printer.Snapshot(*rx->Get<TRxEnOcSensor>(i));
    for (int i = 0; wholeGatewayRead && i < tx->Count(); ++i)
        printer.Snapshot(*tx->Get<TTxEnOcSensor>(i));
    PrintLinkCounts(last, err);
    // The recorder is stopped before the log is saved, so the record file is closed whichever
    // status the run returns below.
    recorder.Stop();
    if (!arguments.SaveLog.isEmpty() && !SaveLog(log, arguments.SaveLog, err))
        return ExitCode::BadFile;
    // A save error is returned first, then a record error; only then does the link result choose
    // between failure and Ok.
    if (recordFailed) return ExitCode::BadFile;
    return lineLost || !heard ? ExitCode::LinkFailure : ExitCode::Ok;
}
