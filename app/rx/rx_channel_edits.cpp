/*
 * Edits the session's Rx channel records in place, marks the session modified, and while the link
 * is active sends each change to the gateway through the session's link. Bind must come before any
 * edit, because Record uses the session without checking it.
 */
#include "app/rx/rx_channel_edits.h"

#include "app/channel_cell_edits.h"
#include "app/rx/rx_channels_model.h"
#include "channels/new_rx_sensor.h"
#include "channels/sensor_list.h"
#include "channels/strings_formatting.h"
#include "channels/typed_cells.h"
#include "gateway/gateway_session.h"
#include "gateway/gwy_komunikator.h"

#include <QTableView>

RxChannelEdits::RxChannelEdits(QTableView* channelTable, CellButtonDelegate* delegate,
                               RxChannelsModel* channelModel)
    : table(channelTable), cellDelegate(delegate), model(channelModel) {}

// An unbound editor counts as offline.
bool RxChannelEdits::LinkOpen() const { return session && session->Link().Active(); }

TRxEnOcSensor& RxChannelEdits::Record(int index) const {
    // The index must name a channel of the session's Rx list; the pointer returned is used without
    // a check.
    return *session->RxChannels().Get<TRxEnOcSensor>(index);
}

void RxChannelEdits::MarkModified() {
    if (session) session->SetModified(true);
}

void RxChannelEdits::Save(int index, const TNewRxEnOcSensor& device, bool teachIn) {
    table->setFocus();
    // The record changes and is marked modified before the link is checked, so an offline edit is
    // still kept and can be saved later.
    TRxEnOcSensor& channel = Record(index);
    channel.AssignAndNotify(device);
    channel.EnableNotify();
    MarkModified();
    if (!LinkOpen()) return;
    // A teach-in's device goes to the gateway as a new channel; otherwise the channel's contents
    // are replaced.
    if (teachIn) {
        session->Link().SaveNewRxChannel(device);
    } else {
        session->Link().SaveRxChannel(device);
    }
}

void RxChannelEdits::Remove(int index) {
    TRxEnOcSensor& channel = Record(index);
    // The record is reset and its description cleared; the gateway is told the channel's position
    // only.
    channel.Reset();
    channel.Description.clear();
    channel.EnableNotify();
    table->setFocus();
    MarkModified();
    if (LinkOpen()) session->Link().RemoveRxChannel(index);
}

bool RxChannelEdits::CellEdited(int row, int column, const QString& text) {
    TRxEnOcSensor& record = Record(row);
    if (column == RxChannelsModel::colDescription) {
        record.Description = text;
        record.EnableNotify();
        MarkModified();
        return true;
    }
    if (column != RxChannelsModel::colIDNum && column != RxChannelsModel::colDevType) return false;
    // Text equal to what the table already shows changes nothing and writes nothing to the
    // gateway.
    if (text == model->Text(row, column)) return false;
    const bool applied =
        column == RxChannelsModel::colIDNum ? ApplyId(record, text) : ApplyType(record, text);
    if (!applied) {
        // A refused ID or type reopens the cell's editor with the typed text, so the user can
        // correct it instead of retyping.
        ChannelCellEdits::ReopenRefused(table, cellDelegate, model->index(row, column), text);
        return false;
    }
    MarkModified();
    if (LinkOpen()) session->Link().SaveRxChannel(record);
    table->viewport()->update();
    return true;
}

bool RxChannelEdits::ApplyId(TRxEnOcSensor& record, const QString& text) {
    // Apply runs the setter on the record and sends any refusal to Tell, which must be set before
    // the first typed cell.
    return ChannelCellEdits::Apply(
        record, [&] { record.SetIDNumber(TypedCells::IdText(text)); }, Tell);
}

bool RxChannelEdits::ApplyType(TRxEnOcSensor& record, const QString& text) {
    return ChannelCellEdits::Apply(
        record, [&] { TypedCells::SetDeviceType(record, text, StringsFormatting::Direction::Rx); },
        Tell);
}
