#include "cli/tx_assign_command.h"

#include "channels/panel_messages.h"
#include "channels/strings_formatting.h"
#include "channels/supported_profiles.h"
#include "channels/supported_profiles_tx.h"
#include "channels/tx_channel_checks.h"
#include "channels/tx_sensor.h"
#include "cli/exit_codes.h"
#include "cli/gateway_session.h"
#include "cli/register_session.h"
#include "gateway/register_codec.h"
#include "gateway/register_map.h"

#include <memory>
#include <optional>

namespace {

using namespace StringsFormatting;

// A check that failed, with the message the Tx view would show.
struct Refusal {
    QString Message;
};

// 00-00-00-00 (the gateway's own ID), a base ID, or any other ID, which is
// written as given: the Tx view saves a sender it read from the gateway that way.
void CheckSender(const QString& sender) {
    ParseIdText(sender);  // raises with "Invalid ID number string."
    if (TxChannelChecks::IsBaseIdForm(sender) && TxChannelChecks::CorrectedBaseId(sender))
        throw Refusal{QString::fromLatin1(PanelMessages::InvalidBaseId)};
}

void CheckDestination(const QString& destination) {
    ParseIdText(destination);
    if (destination == QLatin1String(EmptyTxId))
        throw Refusal{QString::fromLatin1(PanelMessages::InvalidIdNumber)};
}

// Only the profiles a Tx channel can send.
void CheckProfile(const QString& eep) {
    const auto bytes = ParseEepText(eep);
    if (SupportedProfilesTx().TypeIndex(bytes[0], bytes[1], bytes[2]) < 0)
        throw EConvertError(InvalidEepText);
}

// The channel as the arguments describe it; raises Refusal or EConvertError.
std::unique_ptr<TTxEnOcSensor> ChannelOf(const CliArguments& arguments) {
    CheckSender(arguments.Id);
    CheckDestination(arguments.DestinationId);
    std::array<quint16, 7> values{};
    for (int i = 0; i < arguments.TxValues.size(); ++i) {
        const auto value = TxChannelChecks::TxValue(arguments.TxValues[i]);
        if (!value) throw Refusal{QString::fromLatin1(PanelMessages::InvalidNumber)};
        values[static_cast<size_t>(i)] = *value;
    }
    CheckProfile(arguments.Eep);
    auto record = std::make_unique<TTxEnOcSensor>(arguments.Channel, arguments.Channel);
    record->SetIDNumber(arguments.Id.toUpper());
    record->SetDestinationID(arguments.DestinationId.toUpper());
    record->SetDeviceType(arguments.Eep);
    for (int i = 0; i < 7; ++i)
        record->SetTxValue(i, values[static_cast<size_t>(i)]);
    record->Free = false;
    return record;
}

}  // namespace

int RunTxAssign(const CliArguments& arguments, QTextStream& out, QTextStream& err) {
    std::unique_ptr<TTxEnOcSensor> record;
    try {
        record = ChannelOf(arguments);
    } catch (const Refusal& refusal) {
        err << refusal.Message << '\n';
        return ExitCode::Usage;
    } catch (const EConvertError& e) {
        err << e.what() << '\n';
        return ExitCode::Usage;
    }
    auto session = OpenRegisterSession(arguments.Link, err);
    if (!session) return ExitCode::PortUnavailable;

    // The learn flag and the send option stay as the gateway has them.
    const quint16 learn = GatewayMap::TxLearnWrite(arguments.Channel).Start;
    const auto kept = session->Exchange(ModbusRtu::Request::Read(learn, 2));
    if (!kept || kept->Words.size() < 2) {
        PrintLinkFailure(session->Master(), err);
        return ExitCode::LinkFailure;
    }
    record->SetLRN(kept->Words[0]);
    record->SetSend(kept->Words[1]);
    const auto words = RegisterCodec::TxWords(*record);
    const quint16 start = GatewayMap::TxWrite(arguments.Channel).Start;
    if (!session->Exchange(ModbusRtu::Request::WriteMany(start, {words.begin(), words.end()}))) {
        PrintLinkFailure(session->Master(), err);
        return ExitCode::LinkFailure;
    }
    out << QStringLiteral("Tx channel %1 saved.").arg(arguments.Channel) << '\n';
    return ExitCode::Ok;
}
