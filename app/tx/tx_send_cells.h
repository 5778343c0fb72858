#pragma once

#include "app/prompts.h"

#include <QObject>
#include <QString>

class GatewaySession;
class QComboBox;
class QTableView;
class TTxEnOcSensor;
class TxChannelsModel;

// The Tx table's cells that act when clicked: the learn flag, the send options'
// drop-down and "send now". Each writes to the gateway at once; none is a change of
// the configuration to save.
class TxSendCells : public QObject {
    Q_OBJECT
public:
    // What the gateway refuses is told over `messages`.
    TxSendCells(QTableView* grid, TxChannelsModel* model, Prompts& prompts,
                Prompts::Place messages);

    void Bind(GatewaySession* session) { this->session = session; }

    // A click in the learn, send-option or SEND cell of a row.
    void Clicked(int row, int column);
    // The send option at this position of the list, for the row whose cell was clicked last.
    void OptionChosen(int position);

private:
    void ToggleLearn(int row);
    void DropOptions(int row);
    void SendNow(int row);
    TTxEnOcSensor& Record(int row) const;

    QTableView* grid;
    TxChannelsModel* model;
    // The drop-down of the "SEND Options" cells: at least 400 pixels wide, and as wide as
    // its longest entry, twenty entries high.
    QComboBox* options;
    Prompts& prompts;
    Prompts::Place messages;
    GatewaySession* session = nullptr;
    int optionRow = -1;
};
