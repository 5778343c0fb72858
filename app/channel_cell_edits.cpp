/*
 * Shared steps for a typed channel cell. Apply runs the change; an EConvertError becomes a message
 * passed to tell and a false result, and only a change that was taken calls EnableNotify.
 * ReopenRefused hands the refused text to the delegate and opens the cell again.
 */
#include "app/channel_cell_edits.h"

#include "app/cell_button_delegate.h"
#include "channels/custom_sensor.h"
#include "channels/strings_formatting.h"

#include <QTableView>
#include <QTimer>

namespace ChannelCellEdits {

bool Apply(TCustomSensor& record, const std::function<void()>& change,
           const std::function<void(const QString& message)>& tell) {
    try {
        change();
    } catch (const EConvertError& e) {
        tell(QString::fromUtf8(e.what()));
        return false;
    }
    record.EnableNotify();
    return true;
}

void ReopenRefused(QTableView* grid, CellButtonDelegate* delegate, const QModelIndex& cell,
                   const QString& text) {
    delegate->ReopenWith(cell, text);
    // The zero timer defers edit() until the current editor has closed. With the grid as context,
    // the call is dropped if the grid is gone first.
    QTimer::singleShot(0, grid, [grid, cell] { grid->edit(cell); });
}

}  // namespace ChannelCellEdits
