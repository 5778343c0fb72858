/*
 * Runs libmodbus as the gateway's slave on a private line: a pseudo-terminal pair for RTU, or a
 * Unix socket pair for TCP, with the server holding one end (master) and libmodbus the other
 * (slave). Receive writes a whole request frame into the master end, has libmodbus read and check
 * it from its end, and records the query and its length. Reply or ReplyException, called after
 * that Receive, has libmodbus write its answer to its end, and Collect reads it back from the
 * master end. RegisterImage owns the libmodbus mapping that every reply is built from.
 */
#include "sim/modbus_server.h"

#include <modbus/modbus.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace gw {

// Only holding registers exist, registerCount of them from address 0; coils, discrete inputs and
// input registers get zero entries.
RegisterImage::RegisterImage(int registerCount)
    : mapping(modbus_mapping_new_start_address(0, 0, 0, 0, 0, registerCount, 0, 0)) {
    if (!mapping) {
        // The mapping constructor returns null on failure and leaves the reason in errno.
        throw std::runtime_error(std::string("libmodbus cannot start: ") + modbus_strerror(errno));
    }
}

// The class cannot be copied, so the mapping is freed exactly once.
RegisterImage::~RegisterImage() { modbus_mapping_free(mapping); }

uint16_t* RegisterImage::Registers() { return mapping->tab_registers; }

namespace {

[[noreturn]] void CannotStart(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

ModbusServer::ModbusServer(Framing framing, int unitAddress, RegisterImage& image)
    : framing(framing),
      unit(unitAddress),
      image(image),
      query(std::max(MODBUS_RTU_MAX_ADU_LENGTH, MODBUS_TCP_MAX_ADU_LENGTH)) {
    if (framing == Framing::Rtu) {
        // openpty fills name with the slave device's path, and modbus_new_rtu is given that path
        // to open as its serial port.
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            CannotStart("cannot open a pseudo-terminal");
        }
        termios tio{};
        tcgetattr(slave, &tio);
        // Raw mode keeps the terminal's line discipline from echoing or translating bytes of
        // binary frames.
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
        context = modbus_new_rtu(name, 115200, 'N', 8, 1);
        if (!context || modbus_set_slave(context, unitAddress) != 0 ||
            modbus_connect(context) != 0) {
            CannotStart("libmodbus cannot start");
        }
    } else {
        // ends[0] becomes the server's end and ends[1] is handed to libmodbus as its socket.
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
            CannotStart("cannot open a socket pair");
        master = ends[0];
        slave = ends[1];
        // The address is never connected to: libmodbus talks over the pair's end.
        context = modbus_new_tcp("127.0.0.1", MODBUS_TCP_DEFAULT_PORT);
        if (!context || modbus_set_slave(context, unitAddress) != 0 ||
            modbus_set_socket(context, slave) != 0) {
            CannotStart("libmodbus cannot start");
        }
    }
    // The master end is non-blocking, so a short write becomes a Damaged verdict rather than a
    // hang, and Collect waits with poll instead of read.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    // The whole request is in the line before libmodbus reads it.
    modbus_set_indication_timeout(context, 0, 200'000);
    // Up to 20 ms may pass between bytes of one frame before libmodbus gives up on it.
    modbus_set_byte_timeout(context, 0, 20'000);
}

ModbusServer::~ModbusServer() {
    modbus_close(context);  // a TCP context closes its end of the pair
    modbus_free(context);
    close(master);
    // In RTU mode libmodbus opened the device by name itself, so the slave descriptor from openpty
    // is still the server's to close.
    if (framing == Framing::Rtu) close(slave);
}

int ModbusServer::HeaderLength() const { return modbus_get_header_length(context); }

// RTU discards unread input on the terminal; TCP drains the socket without blocking until recv
// returns 0 or fails.
void ModbusServer::DropUnread() {
    if (framing == Framing::Rtu) {
        tcflush(slave, TCIFLUSH);
        return;
    }
    uint8_t buffer[512];
    while (recv(slave, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
}

ModbusServer::Verdict ModbusServer::Receive(const std::vector<uint8_t>& frame,
                                            ParsedRequest& parsed) {
    // On a bus libmodbus would take the next frame for the other unit's reply and
    // skip it; on this point-to-point line there is none, so others' requests stop here.
    const size_t unitAt = static_cast<size_t>(HeaderLength() - 1);
    if (frame.size() <= unitAt ||
        (frame[unitAt] != unit && frame[unitAt] != MODBUS_BROADCAST_ADDRESS)) {
        return Verdict::NotForUs;
    }
    if (write(master, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) {
        return Verdict::Damaged;
    }
    // libmodbus reads from its own end what was just written; a result of 0 is treated like a
    // frame for another unit.
    queryLength = modbus_receive(context, query.data());
    if (queryLength == 0) return Verdict::NotForUs;
    if (queryLength < 0) {
        DropUnread();  // what libmodbus left of a damaged request
        return Verdict::Damaged;
    }
    // Function code at h, start address at h+1..h+2 and a second big-endian field at h+3..h+4: the
    // quantity for reads and multi-register writes, the value itself for a single-register write.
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
            // Stops at the declared byte count and at the received length: a byte count of 4
            // yields two values, from h+6..h+7 and h+8..h+9.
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
    // Uses the query and length kept by the last Receive; libmodbus returns how many bytes it
    // wrote, which Collect then reads back.
    return Collect(modbus_reply(context, query.data(), queryLength, image.Mapping()));
}

std::vector<uint8_t> ModbusServer::ReplyException(int code) {
    return Collect(modbus_reply_exception(context, query.data(), static_cast<unsigned>(code)));
}

// The reply libmodbus has just written, as it comes out of the terminal.
std::vector<uint8_t> ModbusServer::Collect(int length) {
    std::vector<uint8_t> reply;
    // Ends once length bytes are in, after 200 ms with nothing to read, or on a failed read; a
    // negative length from libmodbus gives an empty reply.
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
