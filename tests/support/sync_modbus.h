#pragma once

#include "link/modbus_komunikator.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

// Our Modbus master on the real serial port, asked one question at a time: each
// call waits in the event loop for the answer, and tries once more on a miss.
class SyncModbus : public TModbusKomunikator {
public:
    explicit SyncModbus(const QString& port);

    std::optional<std::vector<quint16>> Read(quint16 start, quint16 count);
    bool Write(quint16 address, quint16 value);
    bool WriteMany(quint16 start, std::span<const quint16> words);

protected:
    void DoRegisters(quint8 function, quint16 address, std::span<const quint16> words) override;

private:
    bool Ask(const std::function<void()>& request);

    std::vector<quint16> answer;
};
