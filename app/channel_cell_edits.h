#pragma once

#include <QModelIndex>
#include <QString>

#include <functional>

class CellButtonDelegate;
class QTableView;
class TCustomSensor;

// What the Rx and Tx tables share when a typed cell changes a channel record.
namespace ChannelCellEdits {

// Makes a change the record may refuse (an ID or a type it cannot take): a refusal is
// told by its own message and changes nothing; a change taken is told to the record's
// consumers. True when taken.
bool Apply(TCustomSensor& record, const std::function<void()>& change,
           const std::function<void(const QString& message)>& tell);

// A refused text stays in its cell, which opens again for editing.
void ReopenRefused(QTableView* grid, CellButtonDelegate* delegate, const QModelIndex& cell,
                   const QString& text);

}  // namespace ChannelCellEdits
