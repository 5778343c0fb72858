/*
 * Opens the named serial port at 115200 baud and turns the master's asynchronous requests into
 * blocking calls. DoRegisters keeps the words of each register answer. Ask sends a request, runs
 * the event loop until the accepted or error count moves, and sends it once more if no answer was
 * accepted.
 */
#include "tests/support/sync_modbus.h"

#include "link/system_serial_port.h"
#include "tests/support/wait.h"

using namespace std::chrono_literals;

SyncModbus::SyncModbus(const QString& port)
    : TModbusKomunikator(std::make_unique<SystemSerialPort>()) {
    TCommSettings settings;
    settings.PortName = port;
    settings.UserBaudRate = 115200;
    SetSettings(settings);
    Open();
}

void SyncModbus::DoRegisters(quint8 function, quint16 address, std::span<const quint16> words) {
    TModbusKomunikator::DoRegisters(function, address, words);
    // The words are overwritten on every answer. Read returns whatever the last accepted answer
    // left here.
    answer.assign(words.begin(), words.end());
}

bool SyncModbus::Ask(const std::function<void()>& request) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        request();  // counts a timeout of the previous request, if it had no answer
        // The baseline is taken after request(), so an error counted for the previous request's
        // timeout is not taken as this request's verdict.
        const quint32 judged = Counts().Rx + Counts().Err;
        const quint32 accepted = Counts().Rx;
        WaitUntil([&] { return Counts().Rx + Counts().Err != judged; }, 1s);
        // When only Err moved (a rejected reply or a timeout), the request is sent again; there
        // are two attempts at most.
        if (Counts().Rx != accepted) return true;
    }
    return false;
}

std::optional<std::vector<quint16>> SyncModbus::Read(quint16 start, quint16 count) {
    if (!Ask([&] { ReadRegisters(start, count); })) return std::nullopt;
    return answer;
}

bool SyncModbus::Write(quint16 address, quint16 value) {
    return Ask([&] { WriteRegister(address, value); });
}

bool SyncModbus::WriteMany(quint16 start, std::span<const quint16> words) {
    return Ask([&] { WriteRegisters(start, words); });
}
