#pragma once

class QLabel;
class QPushButton;
class QTableView;

// The part of a channel view's configure panel that names the channel it works on:
// the title, the confirmations beside Save and Remove, and those two buttons. The
// table's selection names the channel; no selection, no target.
class ChannelPanelTarget {
public:
    // The focus goes back to the table when Save or Remove stop acting.
    ChannelPanelTarget(QLabel* title, QLabel* saveConfirm, QPushButton* save, QLabel* removeConfirm,
                       QPushButton* remove, QTableView* table);

    // "Configure Channel %d"; while connected, "Save to channel %d?" and "Remove channel %d?".
    void Show(int channel, bool linkOpen);
    // The channel is the target: Save and Remove act on it.
    void Enable();
    // No channel: the plain title, no confirmations, neither button.
    void ShowNone();

private:
    QLabel* title;
    QLabel* saveConfirm;
    QPushButton* save;
    QLabel* removeConfirm;
    QPushButton* remove;
    QTableView* table;
};

// The row a table's selection names, or -1.
int SelectedRow(const QTableView* table);
