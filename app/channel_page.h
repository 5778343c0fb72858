#pragma once

#include "files/configuration_file.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ChannelContextMenu;
class ChannelEdits;
class ChannelPanelTarget;
class ConfigurationFiles;
class GatewaySession;
class QAction;
class QLabel;
class QPushButton;
class QTableView;
class QWidget;
class TRxEnOcSensor;
class TSensorList;

// What the Rx and Tx Channels pages share around their channel table: the selected
// channel is the panel's target, the panel shows that channel again when a load, a paste,
// a typed cell or the gateway changes it, and the context menu acts on it.
class ChannelPage : public QObject {
    Q_OBJECT
public:
    // The panel's widgets that name the target.
    struct Target {
        QLabel* title;
        QLabel* saveConfirm;
        QPushButton* save;
        QLabel* removeConfirm;
        QPushButton* remove;
    };

    // `direction` ("Rx" or "Tx") names the channels in the menu's hints; `scratch` is the
    // panel's record, which takes the selected channel's index and number; `edits` clear
    // a channel removed.
    ChannelPage(const QString& direction, QTableView* table, const Target& target,
                TRxEnOcSensor& scratch, ChannelEdits& edits, QWidget* page);
    ~ChannelPage() override;

    void Bind(GatewaySession* session, TSensorList* channels);

    // Fills the page's own boxes with an assigned record.
    std::function<void(const TRxEnOcSensor& record)> ShowFields;
    // Empties the boxes of a selected channel that was freed under the panel.
    std::function<void()> ClearFields;
    // Everything of a record that the panel shows: a change of it shows the record again.
    std::function<QString(const TRxEnOcSensor& record)> Contents;

    int SelectedIndex() const { return selectedIndex; }
    // A channel is selected and holds a device or telegram.
    bool AssignedSelected() const;
    bool LinkOpen() const;
    TRxEnOcSensor& Record(int index) const;

    // Clears the selected channel, if any.
    void RemoveSelected();

    // The record in the panel, as the target.
    void Show(const TRxEnOcSensor& record);
    // The selected channel's record changed: the panel shows it as it now is, so that
    // Save cannot write the old contents back.
    void ShowAgainIfChanged(const TRxEnOcSensor& record);
    // The link opened or closed: the confirmations beside Save and Remove follow it,
    // for the channel that stays selected.
    void ShowLinkState();

    ChannelContextMenu* Menu() const { return menu; }
    // A command on the assigned selected channel, before the menu's file commands.
    void AddChannelCommand(QAction* command);
    // The file and clipboard commands of the menu, and files dropped on the table.
    void AttachFiles(ConfigurationFiles* files, ConfigurationFile::Kind kind,
                     int descriptionColumn);

    // What the two tables share: whole rows selected one at a time, a menu of their own,
    // no row header; Tab leaves the table.
    static void SetUpTable(QTableView* table);

private:
    void SelectionChanged();
    void RowSelected(int row);
    void NothingSelected();
    void ContextMenuRequested(const QPoint& position);

    QTableView* table;
    TRxEnOcSensor& scratch;
    ChannelEdits& edits;
    std::unique_ptr<ChannelPanelTarget> target;
    ChannelContextMenu* menu;
    QList<QAction*> channelCommands;
    GatewaySession* session = nullptr;
    TSensorList* channels = nullptr;
    int selectedIndex = -1;
    QString shownRecord;  // what the panel shows of the selected record, to see it change
};
