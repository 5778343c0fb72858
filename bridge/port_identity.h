#pragma once

#include <QString>
#include <QStringList>

// What a port name stands for, so that one port under two spellings is seen as one: a
// serial port's real path (links and "..", resolved), or a network port's server as
// each address its host resolves to, with the TCP port. Raw, RFC 2217 and Modbus TCP
// names of one server are the same server. A name that cannot be resolved stands for
// itself.
QStringList PortIdentities(const QString& portName);
