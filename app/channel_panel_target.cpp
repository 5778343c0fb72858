/*
 * Writes the configure panel's title and its confirmations for the selected channel, and enables
 * or disables Save and Remove. Show names a channel, Enable lets both buttons act, and ShowNone
 * returns the panel to no target. The table is kept only so that disabling a focused button can
 * hand the focus back to it.
 */
#include "app/channel_panel_target.h"

#include "app/focus_keeping.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ChannelPanelTarget", text); }

}  // namespace

ChannelPanelTarget::ChannelPanelTarget(QLabel* titleLabel, QLabel* saveConfirmLabel,
                                       QPushButton* saveButton, QLabel* removeConfirmLabel,
                                       QPushButton* removeButton, QTableView* channelTable)
    : title(titleLabel),
      saveConfirm(saveConfirmLabel),
      save(saveButton),
      removeConfirm(removeConfirmLabel),
      remove(removeButton),
      table(channelTable) {}

void ChannelPanelTarget::Show(int channel, bool linkOpen) {
    title->setText(Tr("Configure Channel %1").arg(channel));
    // The confirmation texts exist only while the link is open; otherwise they are emptied.
    if (linkOpen) {
        saveConfirm->setText(Tr("Save to channel %1?").arg(channel));
        removeConfirm->setText(Tr("Remove channel %1?").arg(channel));
    } else {
        saveConfirm->clear();
        removeConfirm->clear();
    }
}

void ChannelPanelTarget::Enable() {
    save->setEnabled(true);
    remove->setEnabled(true);
}

void ChannelPanelTarget::ShowNone() {
    title->setText(Tr("Configure Channel"));
    saveConfirm->clear();
    removeConfirm->clear();
    // The table is passed so the focus has somewhere to go when a focused button becomes disabled.
    SetEnabledKeepingFocus(save, false, table);
    SetEnabledKeepingFocus(remove, false, table);
}

int SelectedRow(const QTableView* table) {
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    // With the table's single selection, the first selected row is the only one.
    return rows.isEmpty() ? -1 : rows.first().row();
}
