#include "cli/job_commands.h"

#include "channels/rx_sensor.h"
#include "channels/strings_formatting.h"
#include "cli/exit_codes.h"
#include "cli/gateway_session.h"
#include "gateway/register_map.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// The Rx channel record that rx assign saves; raises EConvertError for a bad text.
std::unique_ptr<TRxEnOcSensor> AssignedRecord(const CliArguments& arguments) {
    auto record = std::make_unique<TRxEnOcSensor>(arguments.Channel, arguments.Channel);
    record->SetIDNumber(arguments.Id);
    record->SetDeviceType(arguments.Eep);
    return record;
}

void Queue(TGWYKomunikator& gateway, const CliArguments& arguments, const TRxEnOcSensor* record) {
    switch (arguments.Command) {
        case CliCommand::RxAssign: gateway.SaveRxChannel(*record); break;
        case CliCommand::RxRemove: gateway.RemoveRxChannel(arguments.Channel); break;
        case CliCommand::TxSend:
            gateway.SendData(GatewayMap::SendOption::Immediately,
                             GatewayMap::TxSendOptionWrite(arguments.Channel).Start);
            break;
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
    auto gateway = MakeGatewaySession(arguments.Link, err);
    if (!gateway) return ExitCode::Usage;
    if (!ConnectGateway(*gateway, err)) return ExitCode::PortUnavailable;

    bool acknowledged = false;
    gateway->AddProgressHandler(
        [&](const TMessage& job, int percent) {
            out << job.Text << Qt::endl;
            if (percent == 100) {
                acknowledged = true;
                QCoreApplication::quit();
            }
        },
        &out);
    // A port that goes away ends the wait at once; the link status tells why.
    gateway->SetLineLostHandler([](const QString&) { QCoreApplication::quit(); });
    Queue(*gateway, arguments, record.get());
    QTimer::singleShot(arguments.Link.Timeout, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();

    if (!acknowledged) {
        gateway->SettleUnansweredRequest();
        PrintLinkFailure(*gateway, err);
        return ExitCode::LinkFailure;
    }
    gateway->Disconnect();
    return ExitCode::Ok;
}
