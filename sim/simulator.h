#pragma once

// The simulated gateway as a whole: the console's line, the wire with its faults,
// libmodbus and the gateway behind it, and a Modbus TCP side when asked for, run by
// one loop until told to stop.

#include "sim/console_line.h"
#include "sim/gateway_model.h"
#include "sim/modbus_server.h"
#include "sim/tcp_line.h"
#include "sim/trace.h"
#include "sim/wire.h"

#include <ctime>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace gw {

struct SimulatorOptions {
    std::string linkPath;
    int unitAddress = 1;
    uint32_t seed = 1;
    Scenario scenario;
    uint32_t lineSpeed = 0;
    std::string tracePath;
    std::chrono::milliseconds rebootTime{2000};
    std::vector<std::string> faults;
    std::optional<uint16_t> bootResult;      // what every restart reports, whatever it finds
    std::chrono::milliseconds eraseTime{0};  // busy after an erase
    std::optional<uint16_t> tcpPort;         // Modbus TCP beside the line; 0: any free port
};

class Simulator {
public:
    // Raises std::runtime_error when the link, a terminal or the trace cannot be made.
    explicit Simulator(const SimulatorOptions& options);

    const std::string& LinkPath() const { return line.LinkPath(); }
    // The Modbus TCP side's port name, when it has one.
    std::optional<std::string> TcpPortName() const;

    // Serves until stop becomes true (a signal) or "quit" is read.
    void Run(const volatile bool& stop, std::ostream& out);

private:
    struct Reply {
        std::vector<uint8_t> bytes;
        Clock::time_point from;  // when it may start on its way
    };
    // The gateway's answer to a request, if it gives one. Faults that spoil bytes on a
    // serial line do not reach Modbus TCP, whose connection keeps bytes whole.
    std::optional<Reply> Serve(ModbusServer& modbus, const Request& request, Clock::time_point now);
    void ServeTcp(Clock::time_point now);
    void Command(const std::string& text, std::ostream& out, Clock::time_point now);
    timespec Timeout(Clock::time_point now) const;
    // Traces the console side's settings when a peer (ser2net, say) has set them anew.
    void NoteLineSettings(Clock::time_point now);

    Clock::time_point start;
    ConsoleLine line;
    RegisterImage image;
    ModbusServer server;
    std::unique_ptr<ModbusServer> tcpServer;
    std::unique_ptr<TcpLine> tcpLine;
    GatewayModel model;
    Wire wire;
    Faults faults;
    Trace trace;
    bool quit = false;
    std::string commandBuffer;
    std::string lineSettings;  // as last traced
    long requestsServed = 0;
};

}  // namespace gw
