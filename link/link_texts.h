#pragma once

// Messages of the serial link, shown to the user as they stand.
namespace LinkTexts {
inline constexpr const char* PortInactive = "Communication port is inactive.";
inline constexpr const char* ConnectionFailed = "Connection failed. Check communication settings.";
inline constexpr const char* TooManyRegisters = "CRC Tx computing: too many registers to send.";
}  // namespace LinkTexts
