// What the Tx channels view changes: saving and removing through the panel, the
// learn box, the send options and the SEND button, and typing into the table.
#include "app/channel_cell_edits.h"
#include "app/config/channel_file_commands.h"
#include "app/tx/tx_channels_view.h"
#include "channels/panel_messages.h"
#include "channels/sensor_list.h"
#include "channels/strings_formatting.h"
#include "channels/supported_profiles.h"
#include "channels/supported_profiles_tx.h"
#include "channels/tx_channel_checks.h"
#include "channels/typed_cells.h"
#include "gateway/gateway_session.h"
#include "gateway/gwy_komunikator.h"

#include <QClipboard>
#include <QGuiApplication>

// Builds the channel in the scratch record from the panel's boxes and returns at the first
// refusal, after its message. The chosen channel itself is only assigned at the end, so a refusal
// leaves it as it was.
void TdlgTxChannels::Save() {
    const int n = selectedIndex;
    // A negative index means no row is selected. ValidateIds shows its own message and puts the
    // focus on the box it refuses.
    if (n < 0 || !ValidateIds()) return;
    try {
        // A text the record cannot convert throws EConvertError, and the exception's own text is
        // shown.
        scratch.SetIDNumber(MskEdt_NewID->text());
        scratch.SetDestinationID(MskEdt_DestID->text());
    } catch (const EConvertError& e) {
        ShowMessage(QString::fromUtf8(e.what()));
        return;
    }
    // With both arguments true, an empty box does not end the check early, and each valid value is
    // written into scratch.
    if (!ValuesValid(true, true)) return;
    try {
        // The three combo positions become RORG, FUNC and TYPE numbers through the Tx catalogue.
        // Any std::exception in that lookup is reported as EepNotSelected.
        const TSupportedProfiles& catalogue = SupportedProfilesTx();
        const int r = CB_RORG->currentIndex();
        const int f = CB_FUNC->currentIndex();
        const int t = CB_TYPE->currentIndex();
        scratch.SetRorg(static_cast<quint8>(catalogue.RorgNumber(r)));
        scratch.SetFunc(static_cast<quint8>(catalogue.FuncNumber(r, f)));
        scratch.SetType(static_cast<quint8>(catalogue.TypeNumber(r, f, t)));
    } catch (const std::exception&) {
        ShowMessage(QString::fromLatin1(PanelMessages::EepNotSelected));
        return;
    }
    scratch.Description = MskEdt_Description->text();
    TTxEnOcSensor& channel = Record(n);
    // A save keeps the channel's learn flag and send option.
    scratch.SetLRN(channel.LRN);
    scratch.SetSend(channel.Send);
    // Free false marks the channel assigned, so the model fills its ID, type, value, learn and
    // send cells.
    scratch.Free = false;
    grid_TxChannels->setFocus();
    channel.AssignAndNotify(scratch);
    channel.EnableNotify();
    // session stays null until Bind, and only then is the configuration marked modified.
    if (session) session->SetModified(true);
    // The telegram is written to the gateway only while the link is open. Offline, only the record
    // and the modified flag change.
    if (LinkOpen()) komunikator->SaveTxChannel(scratch);
}

// '_' is the blank of the ID masks, so any '_' left means a digit is missing. That blank is
// selected to show the user where.
bool TdlgTxChannels::ShowMissingCharacter(QLineEdit* box) {
    const qsizetype missing = box->displayText().indexOf(u'_');
    if (missing < 0) return false;
    box->setFocus();
    box->setSelection(static_cast<int>(missing), 1);
    ShowMessage(QString::fromLatin1(PanelMessages::MissingCharacter));
    return true;
}

bool TdlgTxChannels::ValidateIds() {
    // The sender box is checked before the destination box, so only the first incomplete box is
    // reported.
    if (ShowMissingCharacter(MskEdt_NewID) || ShowMissingCharacter(MskEdt_DestID)) return false;
    if (nxRB_Manually->isChecked()) {
        try {
            // The user sees the corrected ID and saves again.
            if (const auto corrected = TxChannelChecks::CorrectedBaseId(MskEdt_NewID->text())) {
                MskEdt_NewID->setText(*corrected);
                ShowMessage(QString::fromLatin1(PanelMessages::InvalidBaseId));
                MskEdt_NewID->setFocus();
                return false;
            }
        } catch (const EConvertError& e) {
            ShowMessage(QString::fromUtf8(e.what()));
            return false;
        }
    }
    // A destination equal to the empty Tx ID is refused, even when it is fully typed.
    if (MskEdt_DestID->text() == QLatin1String(StringsFormatting::EmptyTxId)) {
        ShowMessage(QString::fromLatin1(PanelMessages::InvalidIdNumber));
        MskEdt_DestID->setFocus();
        return false;
    }
    return true;
}

void TdlgTxChannels::Remove() {
    if (selectedIndex < 0) return;
    TTxEnOcSensor& channel = Record(selectedIndex);
    // Reset and a cleared description leave the channel as if never defined. The gateway is told
    // by index, not by record.
    channel.Reset();
    channel.Description.clear();
    channel.EnableNotify();
    grid_TxChannels->setFocus();
    if (session) session->SetModified(true);
    if (LinkOpen()) komunikator->RemoveTxChannel(selectedIndex);
}

// ---------------------------------------------------------------- typing into the table

bool TdlgTxChannels::CellEdited(int row, int column, const QString& text) {
    TTxEnOcSensor& record = Record(row);
    // A description is taken as typed and only marks the configuration modified. It is not written
    // to the gateway here.
    if (column == TxChannelsModel::colDescription) {
        record.Description = text;
        record.EnableNotify();
        if (session) session->SetModified(true);
        return true;
    }
    const bool id = column == TxChannelsModel::colIDNum || column == TxChannelsModel::colDestID;
    // Columns other than the description, the two IDs and the type never take text.
    if (!id && column != TxChannelsModel::colDevType) return false;
    // Unchanged text counts as not taken, so nothing is written and nothing is marked modified.
    if (text == Model->Text(row, column)) return false;
    const bool applied = id ? ApplyId(record, column, text) : ApplyType(record, text);
    // A refused text reopens the editor on the same cell with the typed text, so the user can
    // correct it rather than retype it.
    if (!applied) {
        ChannelCellEdits::ReopenRefused(grid_TxChannels, cellDelegate, Model->index(row, column),
                                        text);
        return false;
    }
    if (session) session->SetModified(true);
    if (LinkOpen()) komunikator->SaveTxChannel(record);
    // The viewport is repainted at once rather than waiting for the record's notification.
    grid_TxChannels->viewport()->update();
    return true;
}

bool TdlgTxChannels::ApplyId(TTxEnOcSensor& record, int column, const QString& text) {
    // Apply runs the setter on the record and passes refusals to ShowMessage. The column decides
    // whether the sender or the destination is set.
    return ChannelCellEdits::Apply(
        record,
        [&] {
            if (column == TxChannelsModel::colIDNum) {
                record.SetIDNumber(TypedCells::IdText(text));
            } else {
                record.SetDestinationID(TypedCells::IdText(text));
            }
        },
        ShowMessage);
}

bool TdlgTxChannels::ApplyType(TTxEnOcSensor& record, const QString& text) {
    return ChannelCellEdits::Apply(
        record, [&] { TypedCells::SetDeviceType(record, text, StringsFormatting::Direction::Tx); },
        ShowMessage);
}

void TdlgTxChannels::ContextMenuRequested(const QPoint& position) {
    // The three flags are: a row is selected, the selected channel is assigned, and the clipboard
    // holds text.
    PopupMenu1->PopupAt(position, selectedIndex >= 0,
                        selectedIndex >= 0 && !Record(selectedIndex).Free,
                        !QGuiApplication::clipboard()->text().isEmpty());
}

void TdlgTxChannels::AttachFiles(ConfigurationFiles* files) {
    // The lambdas read the selection when a command runs, not when the commands are attached.
    AttachChannelFileCommands(
        PopupMenu1, grid_TxChannels, TxChannelsModel::colDescription, files,
        ConfigurationFile::Kind::Tx, [this] { return selectedIndex; },
        [this] { return selectedIndex >= 0 && !Record(selectedIndex).Free; });
}
