#pragma once

#include <QtGlobal>

#include <span>

// CRC-16 of Modbus RTU (initial value 0xFFFF, reflected polynomial 0xA001, no
// final inversion). On the wire it follows the frame, low byte first.
quint16 Crc16Modbus(std::span<const quint8> bytes);
