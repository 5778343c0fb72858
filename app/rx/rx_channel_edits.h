#pragma once

#include <QString>

#include <functional>

class CellButtonDelegate;
class GatewaySession;
class QTableView;
class RxChannelsModel;
class TNewRxEnOcSensor;
class TRxEnOcSensor;

// What the Rx Channels page changes in its channel records, and in the gateway while it
// is connected: a device saved to a channel or removed from it, and a typed table cell.
// Each change marks the configuration as not saved.
class RxChannelEdits {
public:
    RxChannelEdits(QTableView* table, CellButtonDelegate* delegate, RxChannelsModel* model);

    void Bind(GatewaySession* gateway) { session = gateway; }

    // The panel's device onto the channel at `index`: a teach-in's device is new to the
    // gateway, one entered by hand replaces what the channel held.
    void Save(int index, const TNewRxEnOcSensor& device, bool teachIn);
    void Remove(int index);
    // A typed cell: the description is taken at once; an ID or a type is applied to the
    // channel and, when connected, written to the gateway. True when the text is taken.
    bool CellEdited(int row, int column, const QString& text);

    // How refusals reach the user.
    std::function<void(const QString& message)> Tell;

private:
    bool ApplyId(TRxEnOcSensor& record, const QString& text);
    bool ApplyType(TRxEnOcSensor& record, const QString& text);
    void MarkModified();
    bool LinkOpen() const;
    TRxEnOcSensor& Record(int index) const;

    QTableView* table;
    CellButtonDelegate* cellDelegate;
    RxChannelsModel* model;
    GatewaySession* session = nullptr;
};
