/*
 * Returns the first local file among the dropped URLs whose last suffix matches, in any case;
 * otherwise empty.
 */
#include "app/dropped_files.h"

#include <QFileInfo>

QString FirstDroppedFile(const QList<QUrl>& urls, const QString& suffix) {
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0) return path;
    }
    return {};
}
