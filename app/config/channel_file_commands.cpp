/*
 * Connects a channel view's context-menu actions to ConfigurationFiles for the given channel kind,
 * and routes XML files dropped on the table to the same loader.
 */
#include "app/config/channel_file_commands.h"

#include "app/channel_context_menu.h"
#include "app/config/configuration_files.h"
#include "app/config/xml_drops.h"

#include <QAction>

void AttachChannelFileCommands(ChannelContextMenu* menu, QTableView* table, int descriptionColumn,
                               ConfigurationFiles* files, ConfigurationFile::Kind kind,
                               std::function<int()> selectedRow, std::function<bool()> assigned) {
    // The keys reach these commands without the menu: each checks its target again.
    QObject::connect(menu->Copy, &QAction::triggered, menu, [=] {
        if (selectedRow() >= 0 && assigned()) files->CopyChannel(kind, selectedRow());
    });
    QObject::connect(menu->Extract, &QAction::triggered, menu, [=] {
        if (selectedRow() < 0 || !assigned()) return;
        files->CopyChannel(kind, selectedRow());
        // Extract copies first and then triggers Remove, so the channel reaches the clipboard
        // before it is cleared.
        menu->Remove->trigger();  // removes and marks the configuration changed
    });
    // Paste checks nothing here, because PasteChannel itself ignores a negative row or a clipboard
    // holding no channel.
    QObject::connect(menu->Paste, &QAction::triggered, menu,
                     [=] { files->PasteChannel(kind, selectedRow()); });
    QObject::connect(menu->LoadDescriptions, &QAction::triggered, menu,
                     [=] { files->LoadChannelsFromFile(kind, true); });
    QObject::connect(menu->LoadChannels, &QAction::triggered, menu,
                     [=] { files->LoadChannelsFromFile(kind, false); });
    QObject::connect(menu->SaveChannels, &QAction::triggered, menu,
                     [=] { files->SaveChannelsToFile(kind); });
    // A drop on the description column loads only descriptions, and a drop on any other column
    // loads whole channels; both use the dropped path with no file dialog.
    AcceptXmlDrops(table, [=](const QString& path, int column) {
        files->LoadChannelsFromFile(kind, column == descriptionColumn, path);
    });
}
