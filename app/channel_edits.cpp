/*
 * Applies a Channels page's edits through the GatewaySession set by Bind, which must come before
 * any edit. A save or a removal first gives the focus back to the table. CellEdited takes a
 * description straight into the record. An ID, a destination or a type goes through Apply, which
 * reports a refusal through prompts and reopens the cell holding the refused text.
 */
#include "app/channel_edits.h"

#include "app/channel_cell_edits.h"
#include "channels/new_rx_sensor.h"
#include "channels/sensor_list.h"
#include "channels/strings_formatting.h"
#include "channels/tx_sensor.h"
#include "channels/typed_cells.h"

#include <QTableView>

ChannelEdits::ChannelEdits(Direction channelDirection, const Columns& typedColumns,
                           QTableView* channelTable, CellButtonDelegate* delegate,
                           Prompts& shownPrompts, Prompts::Place messagesPlace)
    : direction(channelDirection),
      columns(typedColumns),
      table(channelTable),
      cellDelegate(delegate),
      prompts(shownPrompts),
      messages(std::move(messagesPlace)) {}

// Records of either direction are reached through the Rx type. The destination branch casts back
// to the Tx type.
TRxEnOcSensor& ChannelEdits::Record(int index) const {
    return *session->Channels(direction).Get<TRxEnOcSensor>(index);
}

void ChannelEdits::SaveDevice(int index, const TNewRxEnOcSensor& device, bool teachIn) {
    table->setFocus();
    session->AssignRx(index, device, teachIn);
}

void ChannelEdits::SaveTelegram(int index, TTxEnOcSensor& telegram) {
    table->setFocus();
    session->SaveTx(index, telegram);
}

void ChannelEdits::Remove(int index) {
    table->setFocus();
    session->FreeChannel(direction, index);
}

bool ChannelEdits::CellEdited(int row, int column, const QString& text) {
    TRxEnOcSensor& record = Record(row);
    if (column == columns.description) {
        record.Description = text;
        record.EnableNotify();
        session->SetModified(true);
        return true;
    }
    // With destination set to -1 no real column matches it, so a table without that column has
    // only the ID and type branches.
    const bool id = column == columns.id || column == columns.destination;
    if (!id && column != columns.type) return false;
    const QModelIndex cell = table->model()->index(row, column);
    // Text equal to the cell's current value skips Apply and RecordEdited and counts as not taken.
    if (text == cell.data(Qt::EditRole).toString()) return false;
    if (!Apply(record, column, text)) {
        // The refused text goes back into a reopened editor, so the user can correct it rather
        // than type it again.
        ChannelCellEdits::ReopenRefused(table, cellDelegate, cell, text);
        return false;
    }
    session->RecordEdited(direction, row);
    table->viewport()->update();
    return true;
}

bool ChannelEdits::Apply(TRxEnOcSensor& record, int column, const QString& text) {
    return ChannelCellEdits::Apply(
        record,
        [&] {
            if (column == columns.id) {
                record.SetIDNumber(TypedCells::IdText(text));
            } else if (column == columns.destination) {
                // This branch runs only for a table that has a destination column.
                static_cast<TTxEnOcSensor&>(record).SetDestinationID(TypedCells::IdText(text));
            } else {
                // Every other column reaching this lambda is the type column, because CellEdited
                // has already returned for all other columns.
                TypedCells::SetDeviceType(record, text, direction);
            }
        },
        [this](const QString& message) { prompts.Error(messages, message); });
}
