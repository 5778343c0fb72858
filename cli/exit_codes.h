#pragma once

// Exit statuses of veltrosa-cli (64 is the usage error of sysexits).
namespace ExitCode {
inline constexpr int Ok = 0;
inline constexpr int LinkFailure = 2;      // no acceptable reply after every try
inline constexpr int PortUnavailable = 3;  // the port cannot be opened
inline constexpr int Usage = 64;           // wrong arguments
}  // namespace ExitCode
