/*
 * Gives the fake gateway its Modbus behaviour. Reply decodes the last frame written to the
 * FakeSerialPort and answers function 3 from the registers vector. For function 6 and every other
 * function, Reply echoes the frame's header and stores the written values into that vector. Every
 * reply gets a Modbus CRC appended. Answer hands the finished reply to the port, which raises the
 * arrival event at once.
 */
#include "tests/support/fake_gateway.h"

#include "link/crc16.h"

QByteArray WithModbusCrc(QByteArray body) {
    const quint16 crc = Crc16Modbus(std::span(reinterpret_cast<const quint8*>(body.constData()),
                                              static_cast<size_t>(body.size())));
    // The CRC goes low byte first, as Modbus RTU sends it.
    body.append(static_cast<char>(crc & 0xFF));
    body.append(static_cast<char>(crc >> 8));
    return body;
}

FakeGateway::Request FakeGateway::LastRequest() const {
    if (port.written.isEmpty()) return {};
    const auto* f = reinterpret_cast<const quint8*>(port.written.last().constData());
    Request r;
    r.function = f[1];
    // Start and count are big-endian. For function 6, bytes 4 and 5 are the value, so the count is
    // 1: 01 03 00 0A 00 02 gives start 10, count 2.
    r.start = f[2] << 8 | f[3];
    r.count = f[1] == 6 ? 1 : (f[4] << 8 | f[5]);
    return r;
}

bool FakeGateway::Answer() {
    const QByteArray reply = Reply();
    if (reply.isEmpty()) return false;
    port.Deliver(reply);
    return true;
}

QByteArray FakeGateway::Reply() {
    if (port.written.isEmpty()) return {};
    const QByteArray request = port.written.last();
    const Request r = LastRequest();
    // The reply starts with the unit address and function copied from the request.
    QByteArray reply = request.left(2);
    if (r.function == 3) {
        // A byte count, then each register high byte first: reading 2 registers gives a count of
        // 4.
        reply.append(static_cast<char>(2 * r.count));
        for (int i = 0; i < r.count; ++i) {
            const quint16 word = registers[static_cast<size_t>(r.start + i)];
            reply.append(static_cast<char>(word >> 8));
            reply.append(static_cast<char>(word & 0xFF));
        }
    } else if (r.function == 6) {
        // A single write is answered by echoing address, function, register and value.
        reply = request.left(6);
        registers[static_cast<size_t>(r.start)] = static_cast<quint16>(
            static_cast<quint8>(request[4]) << 8 | static_cast<quint8>(request[5]));
    } else {
        // Any other function is taken as a multiple write: the echo carries start and count, and
        // the values begin at byte 7, after the byte count at byte 6.
        reply = request.left(6);
        for (int i = 0; i < r.count; ++i) {
            registers[static_cast<size_t>(r.start + i)] =
                static_cast<quint16>(static_cast<quint8>(request[7 + 2 * i]) << 8 |
                                     static_cast<quint8>(request[8 + 2 * i]));
        }
    }
    return WithModbusCrc(reply);
}
