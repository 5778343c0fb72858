#pragma once

#include "tests/support/fake_serial_port.h"

#include <QByteArray>

#include <vector>

// Plays the gateway on the in-memory port: answers the request last written
// from a register image that the test sets up, and keeps what was written.
class FakeGateway {
public:
    explicit FakeGateway(FakeSerialPort& port) : registers(6000, 0), port(port) {}

    std::vector<quint16> registers;

    // Answers the last request, whole; false when there is none.
    bool Answer();
    // The reply to the last request, its writes kept, for a test to deliver when it
    // likes (late, twice, or never); empty when there is none.
    QByteArray Reply();
    // The function, start register and count of the last request.
    struct Request {
        int function = 0;
        int start = -1;
        int count = 0;
    };
    Request LastRequest() const;

private:
    FakeSerialPort& port;
};

QByteArray WithModbusCrc(QByteArray body);
