#pragma once

#include <QString>

#include <functional>

class CellButtonDelegate;
class GatewaySession;
class QTableView;
class TTxEnOcSensor;
class TxChannelsModel;

// What the Tx Channels page changes in its channel records, and in the gateway while it
// is connected: a telegram saved to a channel or removed from it, and a typed table cell.
// Each change marks the configuration as not saved.
class TxChannelEdits {
public:
    TxChannelEdits(QTableView* table, CellButtonDelegate* delegate, TxChannelsModel* model);

    void Bind(GatewaySession* gateway) { session = gateway; }

    // The panel's telegram onto the channel at `index`; it takes the channel's learn
    // flag and send option, which a save keeps.
    void Save(int index, TTxEnOcSensor& telegram);
    void Remove(int index);
    // A typed cell: the description is taken at once; an ID or a type is applied to the
    // channel and, when connected, written to the gateway. True when the text is taken.
    bool CellEdited(int row, int column, const QString& text);

    // How refusals reach the user.
    std::function<void(const QString& message)> Tell;

private:
    bool ApplyId(TTxEnOcSensor& record, int column, const QString& text);
    bool ApplyType(TTxEnOcSensor& record, const QString& text);
    void MarkModified();
    bool LinkOpen() const;
    TTxEnOcSensor& Record(int index) const;

    QTableView* table;
    CellButtonDelegate* cellDelegate;
    TxChannelsModel* model;
    GatewaySession* session = nullptr;
};
