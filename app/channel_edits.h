#pragma once

#include "app/prompts.h"
#include "gateway/gateway_session.h"

#include <QString>

class CellButtonDelegate;
class QTableView;
class TNewRxEnOcSensor;
class TRxEnOcSensor;
class TTxEnOcSensor;

// What a Channels page changes in its channel records, and in the gateway while it is
// connected: a device or telegram saved to a channel or removed from it, and a typed
// table cell. Each change marks the configuration as not saved.
class ChannelEdits {
public:
    using Direction = GatewaySession::Direction;

    // The table's columns that take typed text; `destination` is -1 where there is none.
    struct Columns {
        int description;
        int id;
        int destination;
        int type;
    };

    // Refusals are told over `messages`.
    ChannelEdits(Direction direction, const Columns& columns, QTableView* table,
                 CellButtonDelegate* delegate, Prompts& prompts, Prompts::Place messages);

    void Bind(GatewaySession* gateway) { session = gateway; }

    // A device onto the Rx channel at `index`: a teach-in's device is new to the gateway,
    // one entered by hand replaces what the channel held.
    void SaveDevice(int index, const TNewRxEnOcSensor& device, bool teachIn);
    // A telegram onto the Tx channel at `index`; it takes the channel's learn flag and send
    // option, which a save keeps.
    void SaveTelegram(int index, TTxEnOcSensor& telegram);
    void Remove(int index);
    // A typed cell: the description is taken at once; an ID or a type is applied to the
    // channel and, when connected, written to the gateway. True when the text is taken.
    bool CellEdited(int row, int column, const QString& text);

private:
    bool Apply(TRxEnOcSensor& record, int column, const QString& text);
    TRxEnOcSensor& Record(int index) const;

    Direction direction;
    Columns columns;
    QTableView* table;
    CellButtonDelegate* cellDelegate;
    Prompts& prompts;
    Prompts::Place messages;
    GatewaySession* session = nullptr;
};
