/*
 * A libmodbus RTU slave on the slave side of slaveLine serves holding registers from address 0,
 * with two threads started by the constructor. Serve answers queries from the mapping. Relay
 * shuttles bytes between the master's pseudo-terminal and libmodbus's, recording requests and
 * passing replies through PassReply, which applies the chosen fault. The mapping and the request
 * record are shared with the test's calls under one mutex. The destructor stops both threads
 * before freeing the libmodbus objects they use.
 */
#include "tests/support/modbus_slave.h"

#include <modbus/modbus.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

using namespace std::chrono_literals;

RelayedModbusSlave::RelayedModbusSlave(int unitAddress) {
    const QByteArray path = slaveLine.SlavePath().toLocal8Bit();
    context = modbus_new_rtu(path.constData(), 115200, 'N', 8, 1);
    // Only holding registers are mapped, starting at address 0.
    mapping = modbus_mapping_new_start_address(0, 0, 0, 0, 0, RegisterCount, 0, 0);
    if (!context || !mapping || modbus_set_slave(context, unitAddress) != 0 ||
        modbus_connect(context) != 0) {
        throw std::runtime_error("libmodbus slave could not start");
    }
    // With a 50 ms indication timeout, modbus_receive returns regularly, so Serve sees stopping.
    modbus_set_indication_timeout(context, 0, 50'000);
    server = std::thread([this] { Serve(); });
    relay = std::thread([this] { Relay(); });
}

RelayedModbusSlave::~RelayedModbusSlave() {
    // Both threads must end before the context and mapping are freed, since both use them.
    stopping = true;
    server.join();
    relay.join();
    modbus_close(context);
    modbus_free(context);
    modbus_mapping_free(mapping);
}

void RelayedModbusSlave::SetRegister(int address, quint16 value) {
    std::lock_guard guard(lock);
    mapping->tab_registers[address] = value;
}

quint16 RelayedModbusSlave::Register(int address) const {
    std::lock_guard guard(lock);
    return mapping->tab_registers[address];
}

QByteArray RelayedModbusSlave::RequestBytes() const {
    std::lock_guard guard(lock);
    return requests;
}

void RelayedModbusSlave::Serve() {
    uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    while (!stopping) {
        const int length = modbus_receive(context, query);
        if (length > 0) {
            std::lock_guard guard(lock);
            // Replying under the lock keeps SetRegister and Register from racing with the mapping.
            modbus_reply(context, query, length, mapping);
        }
    }
}

void RelayedModbusSlave::Relay() {
    while (!stopping) {
        // Waits up to 20 ms for requests from the master's line or replies from libmodbus's line.
        pollfd lines[2] = {{masterLine.MasterFd(), POLLIN, 0}, {slaveLine.MasterFd(), POLLIN, 0}};
        if (poll(lines, 2, 20) <= 0) {
            continue;
        }
        if (lines[0].revents & POLLIN) {
            const QByteArray request = masterLine.ReadFor(0ms);
            {
                std::lock_guard guard(lock);
                // Recorded before being forwarded, so RequestBytes holds every byte the slave was
                // sent.
                requests += request;
            }
            slaveLine.Write(request);
        }
        if (lines[1].revents & POLLIN) {
            PassReply(slaveLine.ReadFor(0ms));
        }
        if ((lines[0].revents | lines[1].revents) & (POLLHUP | POLLERR)) {
            std::this_thread::sleep_for(5ms);  // the master's side is closed between runs
        }
    }
}

void RelayedModbusSlave::PassReply(const QByteArray& reply) {
    if (reply.isEmpty()) {
        return;
    }
    // Counted for every reply, including those a fault drops or spoils.
    ++replies;
    switch (fault.load()) {
        case Fault::None: masterLine.Write(reply); break;
        case Fault::TwoPieces:
            // The first 3 bytes, then a 60 ms pause, then the rest.
            masterLine.Write(reply.left(3));
            std::this_thread::sleep_for(60ms);
            masterLine.Write(reply.mid(3));
            break;
        case Fault::CorruptCrc: {
            QByteArray spoiled = reply;
            // XORing the last byte changes the CRC's high byte, so the frame fails its check.
            spoiled[spoiled.size() - 1] = static_cast<char>(spoiled.back() ^ 0x5A);
            masterLine.Write(spoiled);
            break;
        }
        case Fault::Silent: break;
        // Two zero bytes follow an otherwise valid frame.
        case Fault::ExtraBytes: masterLine.Write(reply + QByteArray("\x00\x00", 2)); break;
    }
}
