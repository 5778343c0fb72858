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

}  // namespace

QString For(Kind kind) {
    const QString folder = QSettings().value(Key(kind)).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void Remember(Kind kind, const QString& chosenPath) {
    if (chosenPath.isEmpty()) return;
    QSettings().setValue(Key(kind), QFileInfo(chosenPath).absolutePath());
}

}  // namespace RecentFolders
