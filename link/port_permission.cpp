#include "link/port_permission.h"

#include <grp.h>
#include <sys/stat.h>

namespace {

// Serial ports on Debian belong to dialout; it is named when the owner cannot be read.
constexpr const char* UsualGroup = "dialout";

QString OwningGroup(const QString& path) {
    struct stat status {};
    if (stat(path.toLocal8Bit().constData(), &status) != 0) return QString::fromLatin1(UsualGroup);
    const group* owner = getgrgid(status.st_gid);
    return owner ? QString::fromLocal8Bit(owner->gr_name) : QString::number(status.st_gid);
}

}  // namespace

QString PortPermissionHint(const QString& path) {
    const QString group = OwningGroup(path);
    return QStringLiteral(
               "The port belongs to the group %1: join it with "
               "\"sudo usermod -aG %1 $USER\" and log in again.")
        .arg(group);
}
