#pragma once

// The gateway's Modbus side: a libmodbus RTU slave on a pseudo-terminal of its
// own. Requests are written into that terminal whole; libmodbus checks and parses
// them and builds every reply, normal or exception, from the register image.

#include <cstdint>
#include <optional>
#include <vector>

struct _modbus;
struct _modbus_mapping_t;

namespace gw {

struct ParsedRequest {
    uint8_t function = 0;
    uint16_t start = 0;
    uint16_t count = 0;            // 1 for a single-register write
    std::vector<uint16_t> values;  // the values of a write
};

class ModbusServer {
public:
    ModbusServer(int unitAddress, int registerCount);
    ~ModbusServer();
    ModbusServer(const ModbusServer&) = delete;
    ModbusServer& operator=(const ModbusServer&) = delete;

    uint16_t* Registers();

    enum class Verdict { ForUs, NotForUs, Damaged };
    // Hands a request to libmodbus; what it made of it.
    Verdict Receive(const std::vector<uint8_t>& frame, ParsedRequest& parsed);

    // libmodbus's reply to the request last received, from the registers.
    std::vector<uint8_t> Reply();
    std::vector<uint8_t> ReplyException(int code);

private:
    std::vector<uint8_t> Collect(int length);

    int unit;
    int master = -1;
    int slave = -1;
    _modbus* context = nullptr;
    _modbus_mapping_t* mapping = nullptr;
    std::vector<uint8_t> query;
    int queryLength = 0;
};

}  // namespace gw
