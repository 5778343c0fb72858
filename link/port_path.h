#pragma once

#include <QString>

#include <optional>

// The file a port name typed by the user stands for. A name with a "/" is a path,
// a relative one taken from the current folder; a bare name is the file of that name in the current
// folder when there is one (a simulator's link, say), and otherwise the device /dev/NAME.
// A network port's name stays as it is.
QString SerialPortPath(const QString& name);

// Why the file at a port's path cannot be a serial line (anything but a character
// device: a plain file, a folder, a disk), or nothing. A path that does not exist
// is left for the open to report with the system's own reason.
std::optional<QString> WhyNotASerialPort(const QString& path);
