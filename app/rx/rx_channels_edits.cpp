// What the Rx channels view changes: saving and removing through the panel,
// typing into the table, the context menu, and the view's settings.
#include "app/channel_cell_edits.h"
#include "app/config/channel_file_commands.h"
#include "app/rx/rx_channels_view.h"
#include "channels/sensor_list.h"
#include "channels/strings_formatting.h"
#include "channels/supported_profiles.h"
#include "channels/typed_cells.h"
#include "gateway/gateway_session.h"
#include "gateway/gwy_komunikator.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSettings>

namespace {

// The settings group both LoadWindowSettings and SaveWindowSettings use.
const QString SettingsGroup = QStringLiteral("RxChannels");

}  // namespace

void TdlgRxChannels::Save() {
    const int n = selectedIndex;
    // Nothing is changed unless a channel is selected and the typed ID passes the mask checks.
    if (n < 0 || !ValidateNewId()) return;
    try {
        // A typed ID that does not convert shows the conversion's message and leaves the channel
        // as it was.
        newDevice.SetIDNumber(MskEdt_NewID->text());
    } catch (const EConvertError& e) {
        ShowMessage(QString::fromUtf8(e.what()));
        return;
    }
    try {
        // The EEP comes from the three combo boxes' positions. A list without a choice ends in an
        // exception, which is reported as a missing EEP.
        const TSupportedProfiles& catalogue = SupportedProfilesRx();
        const int r = CB_RORG->currentIndex();
        const int f = CB_FUNC->currentIndex();
        const int t = CB_TYPE->currentIndex();
        newDevice.SetRorg(static_cast<quint8>(catalogue.RorgNumber(r)));
        newDevice.SetFunc(static_cast<quint8>(catalogue.FuncNumber(r, f)));
        newDevice.SetType(static_cast<quint8>(catalogue.TypeNumber(r, f, t)));
    } catch (const std::exception&) {
        ShowMessage(QStringLiteral("   EEP is not selected.   "));
        return;
    }
    newDevice.Description = MskEdt_Description->text();
    const bool teachIn = nxRB_TeachIn->isChecked();
    // A device entered by hand has heard nothing yet: its signal is zeroed and it is marked as
    // assigned. A teach-in keeps the values the device came with.
    if (!teachIn) {
        newDevice.SetSignal(0);
        newDevice.Free = false;
    }
    grid_RxChannels->setFocus();
    TRxEnOcSensor& channel = Record(n);
    // The device is copied into the channel only after every check has passed, so a refusal never
    // leaves a channel half changed.
    channel.AssignAndNotify(newDevice);
    channel.EnableNotify();
    if (session) session->SetModified(true);
    // Offline, only the record and the modified flag change.
    if (!LinkOpen()) return;
    if (teachIn) {
        komunikator->SaveNewRxChannel(newDevice);
    } else {
        komunikator->SaveRxChannel(newDevice);
    }
}

bool TdlgRxChannels::ValidateNewId() {
    const QString shown = MskEdt_NewID->displayText();
    // The masked edit shows '_' for each character not yet typed. For example, with the first '_'
    // at position 5, that one character is selected and the user is told what is missing.
    const qsizetype missing = shown.indexOf(u'_');
    if (missing >= 0) {
        MskEdt_NewID->setFocus();
        MskEdt_NewID->setSelection(static_cast<int>(missing), 1);
        ShowMessage(QStringLiteral("   Missing character.   "));
        return false;
    }
    // An ID that reads as the empty Tx ID text is refused even though every character was typed.
    if (shown == QLatin1String(StringsFormatting::EmptyTxId)) {
        ShowMessage(QStringLiteral("   Invalid ID number.   "));
        MskEdt_NewID->setFocus();
        return false;
    }
    return true;
}

void TdlgRxChannels::Remove() {
    // Without a selected channel there is nothing to remove.
    if (selectedIndex < 0) return;
    TRxEnOcSensor& channel = Record(selectedIndex);
    channel.Reset();
    channel.Description.clear();
    channel.EnableNotify();
    grid_RxChannels->setFocus();
    if (session) session->SetModified(true);
    // The gateway is told the channel's position only.
    if (LinkOpen()) komunikator->RemoveRxChannel(selectedIndex);
}

// A typed cell: the description is taken at once; an ID or a type is applied to the
// channel and, when connected, written to the gateway.
bool TdlgRxChannels::CellEdited(int row, int column, const QString& text) {
    TRxEnOcSensor& record = Record(row);
    if (column == RxChannelsModel::colDescription) {
        record.Description = text;
        record.EnableNotify();
        if (session) session->SetModified(true);
        return true;
    }
    if (column != RxChannelsModel::colIDNum && column != RxChannelsModel::colDevType) return false;
    // Text equal to what the table already shows changes nothing and writes nothing to the
    // gateway.
    if (text == Model->Text(row, column)) return false;
    const bool applied =
        column == RxChannelsModel::colIDNum ? ApplyId(record, text) : ApplyType(record, text);
    if (!applied) {
        // A refused ID or type reopens the cell's editor with the typed text, so the user can
        // correct it instead of retyping.
        ChannelCellEdits::ReopenRefused(grid_RxChannels, cellDelegate, Model->index(row, column),
                                        text);
        return false;
    }
    if (session) session->SetModified(true);
    if (LinkOpen()) komunikator->SaveRxChannel(record);
    grid_RxChannels->viewport()->update();
    return true;
}

bool TdlgRxChannels::ApplyId(TRxEnOcSensor& record, const QString& text) {
    return ChannelCellEdits::Apply(
        record, [&] { record.SetIDNumber(TypedCells::IdText(text)); }, ShowMessage);
}

bool TdlgRxChannels::ApplyType(TRxEnOcSensor& record, const QString& text) {
    return ChannelCellEdits::Apply(
        record, [&] { TypedCells::SetDeviceType(record, text, StringsFormatting::Direction::Rx); },
        ShowMessage);
}

void TdlgRxChannels::BuildContextMenu() {
    // The shared channel menu's actions are kept under this view's own names, so the rest of the
    // view uses them as its own.
    PopupMenu1 = new ChannelContextMenu(QStringLiteral("Rx"), grid_RxChannels, this);
    MenuCopy = PopupMenu1->Copy;
    MenuExtract = PopupMenu1->Extract;
    MenuPaste = PopupMenu1->Paste;
    MenuRemove = PopupMenu1->Remove;
    MenuLoadDescriptions = PopupMenu1->LoadDescriptions;
    MenuLoadChannels = PopupMenu1->LoadChannels;
    MenuSaveChannels = PopupMenu1->SaveChannels;
    MenuPlotValues = new QAction(tr("Plot values..."), PopupMenu1);
    MenuPlotValues->setStatusTip(tr("Plots the channel's values over time in a window of its own"));
    // Plot values goes in before the file commands, with a separator between them.
    PopupMenu1->insertAction(PopupMenu1->LoadDescriptions, MenuPlotValues);
    PopupMenu1->insertSeparator(PopupMenu1->LoadDescriptions);
    connect(MenuPlotValues, &QAction::triggered, this, [this] {
        // Only an assigned channel can be plotted; a free or unselected one is ignored.
        if (selectedIndex < 0 || Record(selectedIndex).Free) return;
        emit PlotValuesRequested(selectedIndex);
    });
    connect(MenuRemove, &QAction::triggered, this, [this] {
        // A free channel has nothing to remove, so the action does nothing there.
        if (selectedIndex < 0 || Record(selectedIndex).Free) return;
        Remove();
        if (session) session->SetModified(true);
    });
}

void TdlgRxChannels::ContextMenuRequested(const QPoint& position) {
    // The menu's states are worked out afresh each time it opens: a selection, an assigned
    // channel, and whether the clipboard holds text.
    MenuPlotValues->setEnabled(selectedIndex >= 0 && !Record(selectedIndex).Free);
    PopupMenu1->PopupAt(position, selectedIndex >= 0,
                        selectedIndex >= 0 && !Record(selectedIndex).Free,
                        !QGuiApplication::clipboard()->text().isEmpty());
}

void TdlgRxChannels::LoadWindowSettings() {
    QSettings settings;
    // If nothing was saved before, the splitter keeps its built-in layout.
    if (!settings.childGroups().contains(SettingsGroup)) return;
    settings.beginGroup(SettingsGroup);
    Splitter->restoreState(settings.value(QStringLiteral("Splitter")).toByteArray());
    settings.endGroup();
}

void TdlgRxChannels::SaveWindowSettings() const {
    QSettings settings;
    settings.beginGroup(SettingsGroup);
    // Size, position and splitter state are written under one group.
    settings.setValue(QStringLiteral("State"), 0);
    settings.setValue(QStringLiteral("Width"), width());
    settings.setValue(QStringLiteral("Height"), height());
    settings.setValue(QStringLiteral("Left"), x());
    settings.setValue(QStringLiteral("Top"), y());
    settings.setValue(QStringLiteral("Splitter"), Splitter->saveState());
    settings.endGroup();
}

void TdlgRxChannels::AttachFiles(ConfigurationFiles* files) {
    // The selection and whether it is assigned are passed as functions, so each file command reads
    // them when it runs, not when it is attached.
    AttachChannelFileCommands(
        PopupMenu1, grid_RxChannels, RxChannelsModel::colDescription, files,
        ConfigurationFile::Kind::Rx, [this] { return selectedIndex; },
        [this] { return selectedIndex >= 0 && !Record(selectedIndex).Free; });
}
