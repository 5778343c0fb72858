#pragma once

#include <QtGlobal>

// Loopback ports for servers a test starts: one free now, and whether one accepts.
quint16 FreeLoopbackPort();
bool AcceptsOnLoopback(quint16 port);
