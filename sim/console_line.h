#pragma once

// The console's end of the wire: a pseudo-terminal whose slave side is reachable
// through a symbolic link, as a USB adapter is through /dev/ttyUSB0. Unplugging
// closes the terminal and removes the link; plugging makes a new one.

#include <cstdint>
#include <string>
#include <vector>

namespace gw {

class ConsoleLine {
public:
    // Raises std::runtime_error with the reason when the link cannot be made.
    explicit ConsoleLine(std::string linkPath);
    ~ConsoleLine();
    ConsoleLine(const ConsoleLine&) = delete;
    ConsoleLine& operator=(const ConsoleLine&) = delete;

    const std::string& LinkPath() const { return linkPath; }
    bool Plugged() const { return master >= 0; }
    int Fd() const { return master; }

    void Unplug();
    void Plug();

    // The settings the console's side of the terminal is set to, as "9600 8N1": bit rate,
    // data bits, parity (N, O or E) and stop bits. Empty while unplugged.
    std::string Settings() const;

    std::vector<uint8_t> ReadAvailable();
    void Write(const uint8_t* bytes, size_t count);

private:
    std::string linkPath;
    int master = -1;
    int slave = -1;  // held open so that the line stays up between the console's opens
};

}  // namespace gw
