/*
 * Implements the in-memory port. Delivered bytes queue in input, Read takes them from the front,
 * Peek copies without taking, and Write records each frame unless a failure is set.
 */
#include "tests/support/fake_serial_port.h"

#include <algorithm>
#include <cstring>

void FakeSerialPort::Deliver(const QByteArray& bytes) {
    input += bytes;
    // The count announced is everything still queued, not only the bytes just delivered.
    RaiseDataArrival(static_cast<int>(input.size()));
}

void FakeSerialPort::Open() {
    if (openFailure) {
        // A failed open leaves the port closed.
        throw ESerialPortError(*openFailure, openFailureHint);
    }
    open = true;
}

int FakeSerialPort::Read(quint8* buffer, int count) {
    const int n = std::min<int>(count, static_cast<int>(input.size()));
    std::memcpy(buffer, input.constData(), n);
    input.remove(0, n);
    return n;
}

int FakeSerialPort::Peek(quint8* buffer, int count) {
    const int n = std::min<int>(count, static_cast<int>(input.size()));
    std::memcpy(buffer, input.constData(), n);
    return n;
}

void FakeSerialPort::Write(const quint8* data, int count) {
    if (writeFailure) {
        throw ESerialPortError(*writeFailure);
    }
    written << QByteArray(reinterpret_cast<const char*>(data), count);
}

void FakeSerialPort::DiscardInput() {
    input.clear();
    // Counted so a test can check that the link flushed its input.
    ++discards;
}
