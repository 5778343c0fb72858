/*
 * Keeps a channel table, its configure panel and its context menu in step around one selected
 * channel. A selection change updates selectedIndex and the panel's scratch record and names the
 * target through ChannelPanelTarget. No selection clears them. ShowFields, ClearFields and
 * Contents are supplied by the owning page. Contents is kept as shownRecord so that
 * ShowAgainIfChanged redraws only on a real change. Bind must set the session and the record list
 * before any selection is handled.
 */
#include "app/channel_page.h"

#include "app/channel_context_menu.h"
#include "app/channel_edits.h"
#include "app/channel_panel_target.h"
#include "app/config/channel_file_commands.h"
#include "channels/rx_sensor.h"
#include "channels/sensor_list.h"
#include "gateway/gateway_session.h"
#include "gateway/gwy_komunikator.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableView>

ChannelPage::ChannelPage(const QString& direction, QTableView* channelTable, const Target& parts,
                         TRxEnOcSensor& panelRecord, ChannelEdits& recordEdits, QWidget* page)
    : QObject(page),
      table(channelTable),
      scratch(panelRecord),
      edits(recordEdits),
      target(std::make_unique<ChannelPanelTarget>(parts.title, parts.saveConfirm, parts.save,
                                                  parts.removeConfirm, parts.remove, channelTable)),
      menu(new ChannelContextMenu(direction, channelTable, page)) {
    // The selection names the target, however it changed: a click, a key, a screen
    // reader. The current cell alone (the focus frame) names nothing.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ChannelPage::SelectionChanged);
    connect(table, &QWidget::customContextMenuRequested, this, &ChannelPage::ContextMenuRequested);
    // The Remove key reaches this action even when no menu was shown, so the assigned check runs
    // again here.
    connect(menu->Remove, &QAction::triggered, this, [this] {
        if (AssignedSelected()) RemoveSelected();
    });
}

ChannelPage::~ChannelPage() = default;

void ChannelPage::SetUpTable(QTableView* table) {
    table->setTabKeyNavigation(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->verticalHeader()->hide();
    // Rows have a fixed height of 33 pixels.
    table->verticalHeader()->setDefaultSectionSize(33);
}

void ChannelPage::Bind(GatewaySession* gateway, TSensorList* records) {
    session = gateway;
    channels = records;
}

// Without a bound session the link counts as closed.
bool ChannelPage::LinkOpen() const { return session && session->Link().Active(); }

TRxEnOcSensor& ChannelPage::Record(int index) const { return *channels->Get<TRxEnOcSensor>(index); }

bool ChannelPage::AssignedSelected() const {
    // selectedIndex holds the selected record's own Index, or -1 with no selection.
    return selectedIndex >= 0 && !Record(selectedIndex).Free;
}

void ChannelPage::SelectionChanged() {
    const int row = SelectedRow(table);
    if (row < 0) {
        NothingSelected();
    } else {
        RowSelected(row);
    }
}

void ChannelPage::RowSelected(int row) {
    selectedIndex = Record(row).Index;
    // The scratch record takes the index and channel number, so a Save from the panel targets the
    // selected channel.
    scratch.Index = Record(row).Index;
    scratch.Channel = Record(row).Channel;
    Show(Record(row));
    target->Enable();
}

// No selection, no target: the panel names no channel and neither button acts.
void ChannelPage::NothingSelected() {
    selectedIndex = -1;
    scratch.Index = -1;
    scratch.Channel = -1;
    target->ShowNone();
}

void ChannelPage::RemoveSelected() {
    if (selectedIndex >= 0) edits.Remove(selectedIndex);
}

void ChannelPage::Show(const TRxEnOcSensor& record) {
    target->Show(record.Channel, LinkOpen());
    // Contents is stored so that ShowAgainIfChanged can compare against it later.
    shownRecord = Contents(record);
    // A free record does not fill the boxes; they keep what they showed.
    if (!record.Free) ShowFields(record);
}

void ChannelPage::ShowAgainIfChanged(const TRxEnOcSensor& record) {
    // Only the selected record is redrawn, and only when Contents differs from what was shown.
    if (record.Index != selectedIndex || Contents(record) == shownRecord) return;
    // Show does not touch the boxes for a free record, so a channel freed under the panel is
    // cleared here first.
    if (record.Free) ClearFields();
    Show(record);
}

void ChannelPage::ShowLinkState() {
    // Only the title and the confirmations change; the boxes keep what the user may have typed.
    if (selectedIndex >= 0) target->Show(Record(selectedIndex).Channel, LinkOpen());
}

void ChannelPage::AddChannelCommand(QAction* command) {
    channelCommands.append(command);
    // Each command goes directly before the file commands, followed by its own separator. With
    // commands A and B added, the menu reads Remove, separator, A, separator, B, separator, Load
    // Descriptions.
    menu->insertAction(menu->LoadDescriptions, command);
    menu->insertSeparator(menu->LoadDescriptions);
}

void ChannelPage::ContextMenuRequested(const QPoint& position) {
    // Added channel commands are enabled afresh each time the menu is about to show.
    for (QAction* command : channelCommands)
        command->setEnabled(AssignedSelected());
    menu->PopupAt(position, selectedIndex >= 0, AssignedSelected(),
                  !QGuiApplication::clipboard()->text().isEmpty());
}

void ChannelPage::AttachFiles(ConfigurationFiles* files, ConfigurationFile::Kind kind,
                              int descriptionColumn) {
    // The lambdas read the selection when a command runs, not when the commands are attached.
    AttachChannelFileCommands(
        menu, table, descriptionColumn, files, kind, [this] { return selectedIndex; },
        [this] { return AssignedSelected(); });
}
