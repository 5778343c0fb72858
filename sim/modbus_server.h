#pragma once

// The gateway's Modbus side: libmodbus, as an RTU slave on a pseudo-terminal of its own
// or as a Modbus TCP server on one end of a socket pair. Requests are written into that
// line whole; libmodbus checks and parses them and builds every reply, normal or
// exception, from the register image the servers of both framings share.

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

// The holding registers, from address 0.
class RegisterImage {
public:
    explicit RegisterImage(int registerCount);
    ~RegisterImage();
    RegisterImage(const RegisterImage&) = delete;
    RegisterImage& operator=(const RegisterImage&) = delete;

    uint16_t* Registers();
    _modbus_mapping_t* Mapping() { return mapping; }

private:
    _modbus_mapping_t* mapping = nullptr;
};

class ModbusServer {
public:
    enum class Framing { Rtu, Tcp };

    ModbusServer(Framing framing, int unitAddress, RegisterImage& image);
    ~ModbusServer();
    ModbusServer(const ModbusServer&) = delete;
    ModbusServer& operator=(const ModbusServer&) = delete;

    // Bytes before the function code: the address, or the MBAP header.
    int HeaderLength() const;

    enum class Verdict { ForUs, NotForUs, Damaged };
    // Hands a request to libmodbus; what it made of it.
    Verdict Receive(const std::vector<uint8_t>& frame, ParsedRequest& parsed);

    // libmodbus's reply to the request last received, from the registers.
    std::vector<uint8_t> Reply();
    std::vector<uint8_t> ReplyException(int code);

private:
    std::vector<uint8_t> Collect(int length);
    void DropUnread();

    Framing framing;
    int unit;
    RegisterImage& image;
    int master = -1;  // our end of the line
    int slave = -1;   // libmodbus's end
    _modbus* context = nullptr;
    std::vector<uint8_t> query;
    int queryLength = 0;
};

}  // namespace gw
