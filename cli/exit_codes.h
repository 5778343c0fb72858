#pragma once

// Exit statuses of veltrosa-cli (64 and 65 are the usage and data errors of sysexits).
namespace ExitCode {
inline constexpr int Ok = 0;
inline constexpr int LinkFailure = 2;      // no acceptable reply after every try
inline constexpr int PortUnavailable = 3;  // the port cannot be opened
inline constexpr int UpdateFailed = 4;     // the boot loader reported a failed update
inline constexpr int Usage = 64;           // wrong arguments
inline constexpr int BadFile = 65;         // a file that cannot be read or written as it must
inline constexpr int Interrupted = 130;    // stopped by Ctrl+C
}  // namespace ExitCode
