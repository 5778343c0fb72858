#pragma once

#include <QString>

// The line added to a connection failure for lack of permission: the group that
// owns the port and how to join it.
QString PortPermissionHint(const QString& path);
