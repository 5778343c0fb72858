#include "channels/supported_profiles.h"

#include <QDir>
#include <QFile>

// Embedded texts live in the Qt resource system as ":/<type>/<name>". Callers name
// them as the program always has, in any case, so both levels are matched without
// regard to case.

namespace {

// The entry of this directory whose name matches without regard to case; empty when
// there is none.
QString FindEntry(const QString& directory, const QString& name, QDir::Filters kind) {
    const QStringList entries = QDir(directory).entryList(kind | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return directory + QLatin1Char('/') + entry;
        }
    }
    return {};
}

[[noreturn]] void RaiseResourceError(const QString& name, const QString& type,
                                     const QString& reason) {
    throw EResourceError(
        QStringLiteral("Resource %1 of type %2: %3").arg(name, type, reason).toStdString());
}

}  // namespace

QByteArray LoadResourceText(const QString& name, const QString& type) {
    const QString typeDirectory = FindEntry(QStringLiteral(":"), type, QDir::Dirs);
    const QString path =
        typeDirectory.isEmpty() ? QString() : FindEntry(typeDirectory, name, QDir::Files);
    if (path.isEmpty()) {
        RaiseResourceError(name, type, QStringLiteral("the resource cannot be found."));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        RaiseResourceError(name, type, file.errorString());
    }
    const QByteArray text = file.readAll();
    if (text.isEmpty()) {
        RaiseResourceError(name, type, QStringLiteral("the resource is empty."));
    }
    return text;
}
