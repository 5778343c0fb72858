/*
 * Carries out the user's channel edits on a session. Each edit looks up the record and changes it.
 * Commit then enables the record's notification, marks the configuration modified, and runs the
 * write only while the link is active. SetLearnFlag, SendTxNow and SetSendOption never go through
 * Commit, so they leave Modified as it is. SendTxNow and SetSendOption throw on a closed link
 * before they touch anything.
 */
#include "channels/new_rx_sensor.h"
#include "channels/tx_sensor.h"
#include "gateway/gateway_session.h"
#include "gateway/register_map.h"
#include "link/link_texts.h"

namespace {

// The channel must be one the list holds; the result is dereferenced as given.
TRxEnOcSensor& RecordOf(TSensorList& records, int channel) {
    return *records.Get<TRxEnOcSensor>(channel);
}

TTxEnOcSensor& TxRecordOf(TSensorList& records, int channel) {
    return *records.Get<TTxEnOcSensor>(channel);
}

}  // namespace

void GatewaySession::Commit(TRxEnOcSensor& record, const std::function<void()>& write) {
    record.EnableNotify();
    modified = true;
    if (link->Active()) write();
}

void GatewaySession::AssignRx(int channel, const TNewRxEnOcSensor& device, bool taughtIn) {
    TRxEnOcSensor& record = RecordOf(*rx, channel);
    record.AssignAndNotify(device);
    // The lambda captures by reference, which holds because Commit calls it before returning.
    Commit(record, [&] {
        if (taughtIn) {
            link->SaveNewRxChannel(device);
        } else {
            link->SaveRxChannel(device);
        }
    });
}

void GatewaySession::SaveTx(int channel, TTxEnOcSensor& telegram) {
    TTxEnOcSensor& record = TxRecordOf(*tx, channel);
    // The incoming telegram takes over the record's learn flag and send option, so saving it
    // leaves both as they were. Setting Free to false marks the channel defined.
    telegram.SetLRN(record.LRN);
    telegram.SetSend(record.Send);
    telegram.Free = false;
    record.AssignAndNotify(telegram);
    Commit(record, [&] { link->SaveTxChannel(telegram); });
}

void GatewaySession::FreeChannel(Direction direction, int channel) {
    // Both directions are handled through the TRxEnOcSensor view of the record.
    TRxEnOcSensor& record = RecordOf(Channels(direction), channel);
    record.Reset();
    record.Description.clear();
    Commit(record, [&] {
        if (direction == Direction::Rx) {
            link->RemoveRxChannel(channel);
        } else {
            link->RemoveTxChannel(channel);
        }
    });
}

void GatewaySession::RecordEdited(Direction direction, int channel) {
    TRxEnOcSensor& record = RecordOf(Channels(direction), channel);
    Commit(record, [&] {
        if (direction == Direction::Rx) {
            link->SaveRxChannel(record);
        } else {
            // A Tx record reached through the Rx-typed reference is cast back for the Tx write.
            link->SaveTxChannel(static_cast<const TTxEnOcSensor&>(record));
        }
    });
}

// Only the link is told here: no record changes, and the modified flag is left alone.
void GatewaySession::RewriteChannels(Direction direction, const TSensorList& records) {
    if (direction == Direction::Rx) {
        link->RewriteRxChannels(records);
    } else {
        link->RewriteTxChannels(records);
    }
}

void GatewaySession::SetLearnFlag(int channel, bool on) {
    const quint16 value = on ? 1 : 0;
    TxRecordOf(*tx, channel).SetLRN(value);
    if (link->Active()) link->SetLearnFlag(channel, value);
}

void GatewaySession::SendTxNow(int channel) {
    // The check comes before the link call, so a closed link leaves the record unchanged.
    if (!link->Active()) throw ECommError(LinkTexts::PortInactive);
    link->SendTxNow(channel);
    TTxEnOcSensor& record = TxRecordOf(*tx, channel);
    record.SetSend(GatewayMap::SendOption::Immediately);
    record.EnableNotify();
}

void GatewaySession::SetSendOption(int channel, quint16 option) {
    if (!link->Active()) throw ECommError(LinkTexts::PortInactive);
    link->SetSendOption(channel, option);
    // Channel 3 with a chaining option and channel 4 defined updates channels 3 and 4. The last
    // channel, or one whose next channel is free, updates only itself.
    const bool chained = GatewayMap::SendOption::IsChain(option) && channel + 1 < tx->Count() &&
                         !TxRecordOf(*tx, channel + 1).Free;
    for (int n = channel; n <= (chained ? channel + 1 : channel); ++n) {
        TxRecordOf(*tx, n).SetSend(option);
        TxRecordOf(*tx, n).EnableNotify();
    }
}
