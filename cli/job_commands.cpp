/*
 * Queues the gateway writes for the job commands and waits until they are acknowledged. RunJob
 * builds the Rx record first, so a bad ID or profile fails with the usage status before any port
 * is opened. It then opens the session, queues the jobs through Queue, and runs the event loop
 * until the 100 percent acknowledgement, a lost line or the timeout ends it.
 */
#include "cli/job_commands.h"

#include "channels/rx_sensor.h"
#include "channels/strings_formatting.h"
#include "cli/exit_codes.h"
#include "cli/gateway_session.h"
#include "gateway/service_settings.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace {

// The Rx channel record that rx assign saves; raises EConvertError for a bad text.
std::unique_ptr<TRxEnOcSensor> AssignedRecord(const CliArguments& arguments) {
    // Both constructor arguments are the chosen channel; the two setters that follow are where an
    // EConvertError for a bad ID or profile text comes from.
    auto record = std::make_unique<TRxEnOcSensor>(arguments.Channel, arguments.Channel);
    record->SetIDNumber(arguments.Id);
    record->SetDeviceType(arguments.Eep);
    return record;
}

// The named settings in the settings view's Save order, one write each.
void QueueSettings(TGWYKomunikator& gateway, std::vector<std::pair<size_t, quint16>> settings) {
    // Sorting puts the writes in the settings' Save order, whatever order the options came in; a
    // position named twice is queued twice, in ascending value order.
    std::sort(settings.begin(), settings.end());
    for (const auto& [position, value] : settings)
        gateway.WriteSetting(ServiceSettings::SaveOrder[position].Address, value);
}

void Queue(TGWYKomunikator& gateway, const CliArguments& arguments, const TRxEnOcSensor* record) {
    const int channel = arguments.Channel;
    switch (arguments.Command) {
        case CliCommand::RxAssign: gateway.SaveRxChannel(*record); break;
        case CliCommand::RxRemove: gateway.RemoveRxChannel(channel); break;
        case CliCommand::TxSend: gateway.SendTxNow(channel); break;
        case CliCommand::TxRemove: gateway.RemoveTxChannel(channel); break;
        case CliCommand::TxLrn: gateway.SetLearnFlag(channel, arguments.Values.front()); break;
        case CliCommand::TxOption: gateway.SetSendOption(channel, arguments.Values.front()); break;
        case CliCommand::SettingsSet: QueueSettings(gateway, arguments.Settings); break;
        // Set and any other command land here: the first value is written to the register at
        // Start. This branch and tx lrn and tx option take front(), so Values holds at least one
        // entry for them.
        default: gateway.SendData(arguments.Values.front(), arguments.Start); break;
    }
}

}  // namespace

int RunJob(const CliArguments& arguments, QTextStream& out, QTextStream& err) {
    std::unique_ptr<TRxEnOcSensor> record;
    if (arguments.Command == CliCommand::RxAssign) {
        try {
            record = AssignedRecord(arguments);
        } catch (const EConvertError& e) {
            err << e.what() << '\n';
            return ExitCode::Usage;
        }
    }
    const auto session = MakeGatewaySession(arguments.Link, err);
    if (!session) return ExitCode::Usage;
    TGWYKomunikator* gateway = &session->Link();
    if (!ConnectGateway(*gateway, err)) return ExitCode::PortUnavailable;

    bool acknowledged = false;
    QObject::connect(session.get(), &GatewaySession::JobAcknowledged,
                     [&](const TMessage& job, int percent) {
                         out << job.Text << Qt::endl;
                         // Only the acknowledgement that reports 100 percent ends the wait; the
                         // earlier ones are only printed.
                         if (percent == 100) {
                             acknowledged = true;
                             QCoreApplication::quit();
                         }
                     });
    // A port that goes away ends the wait at once; the link status tells why.
    QObject::connect(session.get(), &GatewaySession::LineLost, [] { QCoreApplication::quit(); });
    Queue(*gateway, arguments, record.get());
    // Each job has the reply time of one request.
    const auto jobs = static_cast<int>(gateway->Jobs().size());
    // The wait grows with the queue: three jobs with a 1000 ms timeout give 3000 ms, and an empty
    // queue still waits one timeout.
    QTimer::singleShot(arguments.Link.Timeout * std::max(1, jobs),
                       [] { QCoreApplication::quit(); });
    QCoreApplication::exec();

    // Both the timeout and a lost line leave acknowledged false; settling the unanswered request
    // first lets the printed counters include it.
    if (!acknowledged) {
        gateway->SettleUnansweredRequest();
        PrintLinkFailure(*gateway, err);
        return ExitCode::LinkFailure;
    }
    gateway->Disconnect();
    return ExitCode::Ok;
}
