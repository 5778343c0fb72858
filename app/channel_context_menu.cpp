/*
 * Builds the context menu of a channel table and gives each action a fixed object name. The four
 * row commands are also added to the table as widget-scoped shortcuts, so the menu items and the
 * keys are the same actions. PopupAt sets which of those commands are enabled for the click and
 * shows the menu. Hiding the menu enables them all again, so the keys keep working.
 */
#include "app/channel_context_menu.h"

#include <QTableView>

ChannelContextMenu::ChannelContextMenu(const QString& direction, QTableView* owner, QWidget* parent)
    : QMenu(parent), table(owner) {
    setObjectName(QStringLiteral("PopupMenu1"));
    Copy = addAction(tr("Copy"));
    Copy->setShortcut(QKeySequence::Copy);
    Extract = addAction(tr("Extract"));
    Extract->setShortcut(QKeySequence::Cut);
    Paste = addAction(tr("Paste"));
    Paste->setShortcut(QKeySequence::Paste);
    addSeparator();
    Remove = addAction(tr("Remove"));
    Remove->setShortcut(QKeySequence::Delete);
    addSeparator();
    LoadDescriptions = addAction(tr("Load Descriptions..."));
    LoadDescriptions->setStatusTip(
        tr("Load descriptions from XML file. (Drag and drop a file onto the Description column.)"));
    LoadChannels = addAction(tr("Load Channels..."));
    LoadChannels->setStatusTip(
        tr("Load %1 channels from XML file. (Drag and drop a file onto the table.)")
            .arg(direction));
    SaveChannels = addAction(tr("Save Channels..."));
    SaveChannels->setStatusTip(tr("Save %1 channels to XML file.").arg(direction));
    // Object names are fixed strings, independent of the translated texts.
    const std::pair<QAction*, const char*> names[] = {
        {Copy, "MenuCopy"},
        {Extract, "MenuExtract"},
        {Paste, "MenuPaste"},
        {Remove, "MenuRemove"},
        {LoadDescriptions, "MenuLoadDescriptions"},
        {LoadChannels, "MenuLoadChannels"},
        {SaveChannels, "MenuSaveChannels"},
    };
    for (const auto& [command, name] : names)
        command->setObjectName(QString::fromLatin1(name));
    for (QAction* command : {Copy, Extract, Paste, Remove}) {
        // WidgetShortcut fires the key only while the table itself has the focus, so an open cell
        // editor keeps its own keys.
        command->setShortcutContext(Qt::WidgetShortcut);
        table->addAction(command);
    }
    // The keys use these actions too, and a disabled action ignores its key: once the menu
    // is gone they are enabled again, and each command checks its target itself.
    connect(this, &QMenu::aboutToHide, this, [this] {
        for (QAction* command : {Copy, Extract, Paste, Remove})
            command->setEnabled(true);
    });
}

void ChannelContextMenu::PopupAt(const QPoint& position, bool channelSelected, bool assigned,
                                 bool clipboardText) {
    // A click outside every row shows no menu and leaves the enabled states as they are.
    if (!table->indexAt(position).isValid()) return;
    for (QAction* rowCommand : {Copy, Extract, Remove})
        rowCommand->setEnabled(channelSelected && assigned);
    // Paste needs a selected channel but not an assigned one, so it can fill a free channel.
    Paste->setEnabled(channelSelected && clipboardText);
    popup(table->viewport()->mapToGlobal(position));
}
