#pragma once

#include <QMenu>

class QTableView;

// The context menu of a channel table: copy, extract, paste and remove the selected
// channel, and the configuration-file commands of the view's direction ("Rx" or
// "Tx"). Its row commands' keys act on the table itself, not on an open cell
// editor, whose own Delete and clipboard keys belong to the text.
class ChannelContextMenu : public QMenu {
    Q_OBJECT
public:
    ChannelContextMenu(const QString& direction, QTableView* table, QWidget* parent);

    // Shows the menu at a point of the table; outside the rows there is no menu.
    // Copy, Extract and Remove act on an assigned selected channel, Paste on any
    // selected one while the clipboard holds text; the file items always act.
    void PopupAt(const QPoint& position, bool channelSelected, bool assigned, bool clipboardText);

    QAction* Copy;
    QAction* Extract;
    QAction* Paste;
    QAction* Remove;
    QAction* LoadDescriptions;
    QAction* LoadChannels;
    QAction* SaveChannels;

private:
    QTableView* table;
};
