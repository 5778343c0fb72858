#pragma once

#include "files/configuration_file.h"

#include <functional>

class ChannelContextMenu;
class ConfigurationFiles;
class QTableView;

// The file and clipboard commands of a channel view's context menu, and the files
// dropped on its table: on the Description column they load descriptions only.
// `selectedRow` answers the selected channel's position (-1 for none) and
// `assigned` whether that channel holds a device or telegram.
void AttachChannelFileCommands(ChannelContextMenu* menu, QTableView* table, int descriptionColumn,
                               ConfigurationFiles* files, ConfigurationFile::Kind kind,
                               std::function<int()> selectedRow, std::function<bool()> assigned);
