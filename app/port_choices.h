#pragma once

#include <QStringList>

// The communicator's choice lists of a gateway port, as a page fills a list with them.
// Ports: 0 COM0, 1 COM1, 2 USB; any other offers nothing.
namespace PortChoices {

QStringList BaudRates(int port);
QStringList Addresses(int port);
QStringList Parities(int port);
QStringList StopBits(int port);

}  // namespace PortChoices
