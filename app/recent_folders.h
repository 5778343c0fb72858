#pragma once

#include <QString>

// The folder each kind of file was last chosen in, kept in the settings, so that a
// file dialog opens where the technician last worked with that kind of file. Before
// the first choice it is the user's documents folder, or the home folder where there
// is none.
namespace RecentFolders {

enum class Kind { Configuration, Log, Recording, Traffic, PlotExport, Firmware };

QString For(Kind kind);
// The folder of a file just chosen; an empty path (a cancelled dialog) changes nothing.
void Remember(Kind kind, const QString& chosenPath);

}  // namespace RecentFolders
