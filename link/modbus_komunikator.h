#pragma once

#include "link/komunikator.h"
#include "link/modbus_rtu.h"

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

// Raised when a request frame is too long to take its CRC.
class EModbusCommError : public std::runtime_error {
public:
    explicit EModbusCommError(const char* message) : std::runtime_error(message) {}
};

// What became of a request.
enum class ModbusStatus : quint8 {
    Ok,         // the reply to the request: a read's words, or a write's echo
    Exception,  // the slave declined; ExceptionCode says why
    CrcError,
    Refused,   // a whole frame with a good CRC that is not the reply to the request
    Missing,   // announced, but fewer bytes came to be read
    Overlong,  // more bytes than the reply can have; they were dropped
};

// A judged reply, as the master leaves it to its client.
struct ModbusReply {
    ModbusStatus Status = ModbusStatus::Ok;
    quint8 Function = 0;
    quint16 Address = 0;  // a read's: the start asked for, as the reply does not carry it
    std::vector<quint16> Words;
    quint8 ExceptionCode = 0;
};

// How a request ends, which is its client's policy. The defaults are the read cycle's:
// a corrupt reply ends the request; bytes past the reply are dropped and it stays open.
// An exception reply ends its request for every client, as soon as its bytes are in.
struct ModbusReplyRules {
    bool CorruptReplyEndsRequest = true;  // else a good copy may still come before the deadline
    bool OverlongEndsRequest = false;
};

// The Modbus RTU master of one slave: functions 3, 6 and 16. One request is in flight
// at a time, and a new one gives up the one still awaited. Every reply is judged here,
// by its length from the function code, its CRC, the slave that sends it and the request
// it must answer; the register data of an accepted one is handed up through DoRegisters.
// A client is built on the master: it overrides the checks and the hand-over, calling
// the inherited ones first, and finds the judged reply in LastReply. Deadlines are the
// client's to keep: the master only tells whether the one set has passed.
class TModbusKomunikator : public TKomunikator {
public:
    using Clock = std::function<std::chrono::milliseconds()>;  // steady
    enum class State : quint8 { Closed, Idle, Awaiting };

    static constexpr quint8 ReadHoldingRegisters = ModbusRtu::ReadHoldingRegisters;
    static constexpr quint8 WriteSingleRegister = ModbusRtu::WriteSingleRegister;
    static constexpr quint8 WriteMultipleRegisters = ModbusRtu::WriteMultipleRegisters;
    static constexpr int MaxWriteWords = ModbusRtu::MaxWriteWords;

    explicit TModbusKomunikator(std::unique_ptr<SerialPort> port, Clock clock = {});

    // Raises EModbusCommError for a write of more words than a frame carries.
    void Send(const ModbusRtu::Request& request);
    void ReadRegisters(quint16 start, quint16 count);
    void WriteRegister(quint16 address, quint16 value);
    void WriteRegisters(quint16 start, std::span<const quint16> words);

    quint8 SlaveAddress() const { return slaveAddress; }
    void SetSlaveAddress(quint8 address) { slaveAddress = address; }

    State CurrentState() const;
    // Start register of the read awaiting its reply; -1 when none.
    qint32 PendingReadAddress() const { return pendingReadAddress; }

    void SetReplyRules(const ModbusReplyRules& rules);
    // The request in flight is given up once patience has passed from now.
    void SetDeadline(std::chrono::milliseconds patience);
    bool Overdue() const;

    static void AppendCRC(TCommFrame& frame);
    static bool CheckCRC(const TCommFrame& frame);

protected:
    // Judges and decodes a reply after the length check; an accepted one has been
    // handed over through DoRegisters by the time this returns.
    Verdict CheckAnswer(const TCommFrame& answer) override;
    // Bytes past the reply: an Overlong reply, and the request ended if the rules say so.
    void CheckOverlongAnswer() override;
    // An exception reply is shorter than the reply awaited: awaited to that length, it
    // would be taken for a timeout only when the client's patience runs out.
    bool IsEarlyAnswer(std::span<const quint8> waiting) const override;
    quint16 ShortestEarlyAnswer() const override;
    // The words of every accepted reply: a read's from the register asked for, a single
    // write's echoed value, none for a multiple write. Here a read's go to OnReadAnswer.
    virtual void DoRegisters(quint8 function, quint16 address, std::span<const quint16> words);
    // The words of every accepted read, from the register asked for; nobody listens here.
    virtual void OnReadAnswer(quint16 /*start*/, std::span<const quint16> /*words*/) {}

    // What the last reply judged came to, accepted or not.
    const ModbusReply& LastReply() const { return lastReply; }

private:
    // The reply to the request in flight, decoded; Refused when it is not that.
    ModbusReply Decode(const TCommFrame& answer);

    // What a write's reply must echo: its function, address, and value or quantity.
    struct PendingWrite {
        quint8 function = 0;
        quint16 address = 0;
        quint16 valueOrQuantity = 0;
    };
    bool EchoesPendingWrite(const TCommFrame& answer) const;

    Clock now;
    ModbusReplyRules rules;
    quint8 slaveAddress = 1;
    qint32 pendingReadAddress = -1;
    std::optional<PendingWrite> pendingWrite;
    std::optional<std::chrono::milliseconds> deadline;
    ModbusReply lastReply;
};
