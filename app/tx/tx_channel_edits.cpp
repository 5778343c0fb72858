/*
 * Applies edits from the TX channel table to the session's TX channel records. Save and Remove
 * replace or reset a whole channel, and CellEdited takes one cell. Every accepted change marks the
 * session modified. All but description edits are also sent to the link when it is active. Record
 * needs a session, while LinkOpen and MarkModified do nothing harmful without one.
 */
#include "app/tx/tx_channel_edits.h"

#include "app/channel_cell_edits.h"
#include "app/tx/tx_channels_model.h"
#include "channels/sensor_list.h"
#include "channels/strings_formatting.h"
#include "channels/tx_sensor.h"
#include "channels/typed_cells.h"
#include "gateway/gateway_session.h"
#include "gateway/gwy_komunikator.h"

#include <QTableView>

TxChannelEdits::TxChannelEdits(QTableView* channelTable, CellButtonDelegate* delegate,
                               TxChannelsModel* channelModel)
    : table(channelTable), cellDelegate(delegate), model(channelModel) {}

bool TxChannelEdits::LinkOpen() const { return session && session->Link().Active(); }

TTxEnOcSensor& TxChannelEdits::Record(int index) const {
    // The result is dereferenced unchecked, so callers need a session and an index that names a TX
    // channel.
    return *session->TxChannels().Get<TTxEnOcSensor>(index);
}

void TxChannelEdits::MarkModified() {
    if (session) session->SetModified(true);
}

void TxChannelEdits::Save(int index, TTxEnOcSensor& telegram) {
    TTxEnOcSensor& channel = Record(index);
    // The stored channel's LRN and Send flags are kept, not the incoming telegram's, and the
    // channel is marked in use.
    telegram.SetLRN(channel.LRN);
    telegram.SetSend(channel.Send);
    telegram.Free = false;
    table->setFocus();
    channel.AssignAndNotify(telegram);
    channel.EnableNotify();
    MarkModified();
    if (LinkOpen()) session->Link().SaveTxChannel(telegram);
}

void TxChannelEdits::Remove(int index) {
    TTxEnOcSensor& channel = Record(index);
    channel.Reset();
    channel.Description.clear();
    channel.EnableNotify();
    table->setFocus();
    MarkModified();
    if (LinkOpen()) session->Link().RemoveTxChannel(index);
}

bool TxChannelEdits::CellEdited(int row, int column, const QString& text) {
    TTxEnOcSensor& record = Record(row);
    // A description is only marked modified; it is not sent to the link.
    if (column == TxChannelsModel::colDescription) {
        record.Description = text;
        record.EnableNotify();
        MarkModified();
        return true;
    }
    const bool id = column == TxChannelsModel::colIDNum || column == TxChannelsModel::colDestID;
    if (!id && column != TxChannelsModel::colDevType) return false;
    // The same text as the model already shows is no edit: nothing changes and false comes back.
    if (text == model->Text(row, column)) return false;
    const bool applied = id ? ApplyId(record, column, text) : ApplyType(record, text);
    if (!applied) {
        // A refused value reopens the editor on that cell with the text as typed, so it can be
        // corrected.
        ChannelCellEdits::ReopenRefused(table, cellDelegate, model->index(row, column), text);
        return false;
    }
    MarkModified();
    if (LinkOpen()) session->Link().SaveTxChannel(record);
    // The whole viewport repaints, since one applied value can change other cells of the row.
    table->viewport()->update();
    return true;
}

bool TxChannelEdits::ApplyId(TTxEnOcSensor& record, int column, const QString& text) {
    return ChannelCellEdits::Apply(
        record,
        [&] {
            if (column == TxChannelsModel::colIDNum) {
                record.SetIDNumber(TypedCells::IdText(text));
            } else {
                record.SetDestinationID(TypedCells::IdText(text));
            }
        },
        Tell);
}

bool TxChannelEdits::ApplyType(TTxEnOcSensor& record, const QString& text) {
    return ChannelCellEdits::Apply(
        record, [&] { TypedCells::SetDeviceType(record, text, StringsFormatting::Direction::Tx); },
        Tell);
}
