#include "app/channel_edits.h"

#include "app/channel_cell_edits.h"
#include "channels/new_rx_sensor.h"
#include "channels/sensor_list.h"
#include "channels/strings_formatting.h"
#include "channels/tx_sensor.h"
#include "channels/typed_cells.h"

#include <QTableView>

ChannelEdits::ChannelEdits(Direction channelDirection, const Columns& typedColumns,
                           QTableView* channelTable, CellButtonDelegate* delegate)
    : direction(channelDirection),
      columns(typedColumns),
      table(channelTable),
      cellDelegate(delegate) {}

bool ChannelEdits::LinkOpen() const { return session && session->Link().Active(); }

TRxEnOcSensor& ChannelEdits::Record(int index) const {
    return *session->Channels(direction).Get<TRxEnOcSensor>(index);
}

void ChannelEdits::MarkModified() {
    if (session) session->SetModified(true);
}

void ChannelEdits::SaveDevice(int index, const TNewRxEnOcSensor& device, bool teachIn) {
    table->setFocus();
    TRxEnOcSensor& channel = Record(index);
    channel.AssignAndNotify(device);
    channel.EnableNotify();
    MarkModified();
    if (!LinkOpen()) return;
    if (teachIn) {
        session->Link().SaveNewRxChannel(device);
    } else {
        session->Link().SaveRxChannel(device);
    }
}

void ChannelEdits::SaveTelegram(int index, TTxEnOcSensor& telegram) {
    auto& channel = static_cast<TTxEnOcSensor&>(Record(index));
    telegram.SetLRN(channel.LRN);
    telegram.SetSend(channel.Send);
    telegram.Free = false;
    table->setFocus();
    channel.AssignAndNotify(telegram);
    channel.EnableNotify();
    MarkModified();
    if (LinkOpen()) session->Link().SaveTxChannel(telegram);
}

void ChannelEdits::Remove(int index) {
    TRxEnOcSensor& channel = Record(index);
    channel.Reset();
    channel.Description.clear();
    channel.EnableNotify();
    table->setFocus();
    MarkModified();
    if (!LinkOpen()) return;
    if (direction == Direction::Rx) {
        session->Link().RemoveRxChannel(index);
    } else {
        session->Link().RemoveTxChannel(index);
    }
}

bool ChannelEdits::CellEdited(int row, int column, const QString& text) {
    TRxEnOcSensor& record = Record(row);
    if (column == columns.description) {
        record.Description = text;
        record.EnableNotify();
        MarkModified();
        return true;
    }
    const bool id = column == columns.id || column == columns.destination;
    if (!id && column != columns.type) return false;
    const QModelIndex cell = table->model()->index(row, column);
    if (text == cell.data(Qt::EditRole).toString()) return false;
    if (!Apply(record, column, text)) {
        ChannelCellEdits::ReopenRefused(table, cellDelegate, cell, text);
        return false;
    }
    MarkModified();
    if (LinkOpen()) WriteToGateway(record);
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
                static_cast<TTxEnOcSensor&>(record).SetDestinationID(TypedCells::IdText(text));
            } else {
                TypedCells::SetDeviceType(record, text,
                                          direction == Direction::Rx
                                              ? StringsFormatting::Direction::Rx
                                              : StringsFormatting::Direction::Tx);
            }
        },
        Tell);
}

void ChannelEdits::WriteToGateway(const TRxEnOcSensor& record) {
    if (direction == Direction::Rx) {
        session->Link().SaveRxChannel(record);
    } else {
        session->Link().SaveTxChannel(static_cast<const TTxEnOcSensor&>(record));
    }
}
