#include "sim/modbus_server.h"

#include <modbus/modbus.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace gw {

ModbusServer::ModbusServer(int unitAddress, int registerCount)
    : unit(unitAddress), query(MODBUS_RTU_MAX_ADU_LENGTH) {
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        throw std::runtime_error(std::string("cannot open a pseudo-terminal: ") +
                                 std::strerror(errno));
    }
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    context = modbus_new_rtu(name, 115200, 'N', 8, 1);
    mapping = modbus_mapping_new_start_address(0, 0, 0, 0, 0, registerCount, 0, 0);
    if (!context || !mapping || modbus_set_slave(context, unitAddress) != 0 ||
        modbus_connect(context) != 0) {
        throw std::runtime_error(std::string("libmodbus cannot start: ") + modbus_strerror(errno));
    }
    // The whole request is in the terminal before libmodbus reads it.
    modbus_set_indication_timeout(context, 0, 200'000);
    modbus_set_byte_timeout(context, 0, 20'000);
}

ModbusServer::~ModbusServer() {
    modbus_close(context);
    modbus_free(context);
    modbus_mapping_free(mapping);
    close(master);
    close(slave);
}

uint16_t* ModbusServer::Registers() { return mapping->tab_registers; }

ModbusServer::Verdict ModbusServer::Receive(const std::vector<uint8_t>& frame,
                                            ParsedRequest& parsed) {
    // On a bus libmodbus would take the next frame for the other unit's reply and
    // skip it; on this point-to-point line there is none, so others' requests stop here.
    if (frame.empty() || (frame[0] != unit && frame[0] != MODBUS_BROADCAST_ADDRESS)) {
        return Verdict::NotForUs;
    }
    if (write(master, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) {
        return Verdict::Damaged;
    }
    queryLength = modbus_receive(context, query.data());
    if (queryLength == 0) return Verdict::NotForUs;
    if (queryLength < 0) {
        tcflush(slave, TCIFLUSH);  // what libmodbus left of a damaged request
        return Verdict::Damaged;
    }
    const int h = modbus_get_header_length(context);
    parsed = {};
    parsed.function = query[h];
    parsed.start = static_cast<uint16_t>(query[h + 1] << 8 | query[h + 2]);
    const uint16_t field = static_cast<uint16_t>(query[h + 3] << 8 | query[h + 4]);
    switch (parsed.function) {
        case MODBUS_FC_WRITE_SINGLE_REGISTER:
            parsed.count = 1;
            parsed.values = {field};
            break;
        case MODBUS_FC_WRITE_MULTIPLE_REGISTERS: {
            parsed.count = field;
            const int bytes = query[h + 5];
            for (int i = 0; i + 1 < bytes && h + 7 + i < queryLength; i += 2) {
                parsed.values.push_back(
                    static_cast<uint16_t>(query[h + 6 + i] << 8 | query[h + 7 + i]));
            }
            break;
        }
        default: parsed.count = field; break;
    }
    return Verdict::ForUs;
}

std::vector<uint8_t> ModbusServer::Reply() {
    return Collect(modbus_reply(context, query.data(), queryLength, mapping));
}

std::vector<uint8_t> ModbusServer::ReplyException(int code) {
    return Collect(modbus_reply_exception(context, query.data(), static_cast<unsigned>(code)));
}

// The reply libmodbus has just written, as it comes out of the terminal.
std::vector<uint8_t> ModbusServer::Collect(int length) {
    std::vector<uint8_t> reply;
    while (length > 0 && static_cast<int>(reply.size()) < length) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) break;
        uint8_t buffer[512];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        reply.insert(reply.end(), buffer, buffer + n);
    }
    return reply;
}

}  // namespace gw
