#include "app/recent_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace RecentFolders {

namespace {

QString Key(Kind kind) {
    static const char* const names[] = {"Configuration", "Log",        "Recording",
                                        "Traffic",       "PlotExport", "Firmware"};
    return QStringLiteral("Folders/") + QLatin1String(names[static_cast<int>(kind)]);
}

// The documents folder where there is one. A folder that does not exist would
// reach a file dialog as a file name to propose ("Documents"), so without it the
// home folder serves.
QString FirstFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

}  // namespace

QString For(Kind kind) {
    const QString folder = QSettings().value(Key(kind)).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    return FirstFolder();
}

void Remember(Kind kind, const QString& chosenPath) {
    if (chosenPath.isEmpty()) return;
    QSettings().setValue(Key(kind), QFileInfo(chosenPath).absolutePath());
}

}  // namespace RecentFolders
