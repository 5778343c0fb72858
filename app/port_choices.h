#pragma once

#include "link/comm_settings.h"

#include <QStringList>

#include <optional>

// The choices a gateway port offers, as the windows list them, and the value behind
// each list position. Ports: 0 COM0, 1 COM1, 2 USB; any other offers nothing.
namespace PortChoices {

QStringList BaudRates(int port);
QStringList Addresses(int port);
QStringList Parities(int port);
QStringList StopBits(int port);

// The value at a position of the PC port's lists; nothing for a position they lack.
std::optional<quint32> BitRateAt(int position);
std::optional<TParity> ParityAt(int position);
std::optional<TStopBits> StopBitsAt(int position);
// The position of a value in those lists; -1 for a value they lack.
int PositionOfBitRate(quint32 bitsPerSecond);
int PositionOfParity(TParity parity);
int PositionOfStopBits(TStopBits stopBits);

}  // namespace PortChoices
