#pragma once

#include "link/komunikator.h"
#include "link/modbus_rtu.h"

#include <functional>
#include <optional>
#include <span>
#include <stdexcept>

// Raised when a request frame is too long to take its CRC.
class EModbusCommError : public std::runtime_error {
public:
    explicit EModbusCommError(const char* message) : std::runtime_error(message) {}
};

// A Modbus RTU master of one slave: functions 3, 6 and 16.
class TModbusKomunikator : public TKomunikator {
public:
    using ReadAnswerHandler = std::function<void(quint16 start, std::span<const quint16> words)>;

    static constexpr quint8 ReadHoldingRegisters = ModbusRtu::ReadHoldingRegisters;
    static constexpr quint8 WriteSingleRegister = ModbusRtu::WriteSingleRegister;
    static constexpr quint8 WriteMultipleRegisters = ModbusRtu::WriteMultipleRegisters;
    static constexpr int MaxWriteWords = ModbusRtu::MaxWriteWords;

    explicit TModbusKomunikator(std::unique_ptr<SerialPort> port);

    void ReadRegisters(quint16 start, quint16 count);
    void WriteRegister(quint16 address, quint16 value);
    void WriteRegisters(quint16 start, std::span<const quint16> words);

    quint8 SlaveAddress() const { return slaveAddress; }
    void SetSlaveAddress(quint8 address) { slaveAddress = address; }

    // Start register of the read awaiting its reply; -1 when none.
    qint32 PendingReadAddress() const { return pendingReadAddress; }

    void SetOnReadAnswer(ReadAnswerHandler handler) { OnReadAnswer = std::move(handler); }

    static void AppendCRC(TCommFrame& frame);
    static bool CheckCRC(const TCommFrame& frame);

protected:
    bool CheckAnswer(TCommFrame& answer) override;

    // Called for every accepted reply; raises OnReadAnswer for function 3.
    virtual void DoRegisters(quint8 function, quint16 address, std::span<const quint16> words);

private:
    void Send(const QByteArray& request, int expectedLength);
    bool DeliverAnswer(const TCommFrame& answer);

    // What a write's reply must echo: its function, address, and value or quantity.
    struct PendingWrite {
        quint8 function = 0;
        quint16 address = 0;
        quint16 valueOrQuantity = 0;
    };
    bool EchoesPendingWrite(const TCommFrame& answer) const;

    quint8 slaveAddress = 1;
    qint32 pendingReadAddress = -1;
    std::optional<PendingWrite> pendingWrite;
    ReadAnswerHandler OnReadAnswer;
};
