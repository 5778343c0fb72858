#include "link/port_path.h"

#include "link/network_port_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

QString SerialPortPath(const QString& name) {
    if (name.isEmpty() || IsNetworkPortName(name)) return name;
    // A relative path is the current folder's: the serial port would take it as a
    // name under /dev.
    if (name.contains(u'/'))
        return QDir::isRelativePath(name) ? QDir::current().absoluteFilePath(name) : name;
    if (QFileInfo::exists(name)) return QDir::current().absoluteFilePath(name);
    return QStringLiteral("/dev/") + name;
}

std::optional<QString> WhyNotASerialPort(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    if (S_ISCHR(info.st_mode)) return std::nullopt;
    return QStringLiteral("%1 is not a serial port").arg(path);
}
