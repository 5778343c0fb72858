/*
 * Computes the Modbus CRC-16 one byte at a time from a 256-entry table, built at compile time from
 * the reflected polynomial 0xA001.
 */
#include "link/crc16.h"

#include <array>

namespace {

constexpr std::array<quint16, 256> MakeTable() {
    std::array<quint16, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        quint16 crc = static_cast<quint16>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // Shifts right, and XORs in the polynomial when the bit shifted out was 1.
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001)
                            : static_cast<quint16>(crc >> 1);
        }
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<quint16, 256> Table = MakeTable();

}  // namespace

quint16 Crc16Modbus(std::span<const quint8> bytes) {
    quint16 crc = 0xFFFF;
    for (quint8 b : bytes) {
        // Indexes the table by the low byte of crc XOR input. Empty input gives 0xFFFF.
        crc = static_cast<quint16>((crc >> 8) ^ Table[(crc ^ b) & 0xFF]);
    }
    return crc;
}
