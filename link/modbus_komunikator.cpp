#include "link/modbus_komunikator.h"

#include "link/link_texts.h"
#include "link/modbus_rtu.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int MaxFrameBeforeCrc = TCommFrame::Capacity - ModbusRtu::CrcLength;

quint16 Get16(const TCommFrame& frame, int offset) {
    return static_cast<quint16>((frame.Data[offset] << 8) | frame.Data[offset + 1]);
}

std::span<const quint8> Bytes(const TCommFrame& frame) {
    return std::span(frame.Data.data(), frame.Length);
}

}  // namespace

TModbusKomunikator::TModbusKomunikator(std::unique_ptr<SerialPort> port)
    : TKomunikator(std::move(port)) {}

void TModbusKomunikator::ReadRegisters(quint16 start, quint16 count) {
    Send(ModbusRtu::ReadRequest(slaveAddress, start, count),
         ModbusRtu::ReplyLength(ReadHoldingRegisters, count));
    pendingReadAddress = start;
    pendingWrite.reset();
}

void TModbusKomunikator::WriteRegister(quint16 address, quint16 value) {
    Send(ModbusRtu::WriteSingleRequest(slaveAddress, address, value),
         ModbusRtu::ReplyLength(WriteSingleRegister, 1));
    pendingWrite = PendingWrite{WriteSingleRegister, address, value};
}

void TModbusKomunikator::WriteRegisters(quint16 start, std::span<const quint16> words) {
    // A longer request would carry a wrong byte count; the slave could only misread it.
    if (words.size() > MaxWriteWords) {
        throw EModbusCommError(LinkTexts::TooManyRegisters);
    }
    const auto count = static_cast<quint16>(words.size());
    Send(ModbusRtu::WriteMultipleRequest(slaveAddress, start, words),
         ModbusRtu::ReplyLength(WriteMultipleRegisters, count));
    pendingWrite = PendingWrite{WriteMultipleRegisters, start, count};
}

void TModbusKomunikator::Send(const QByteArray& request, int expectedLength) {
    if (request.size() > TCommFrame::Capacity) {
        throw EModbusCommError(LinkTexts::TooManyRegisters);
    }
    TCommFrame frame;
    std::copy(request.begin(), request.end(), frame.Data.begin());
    frame.Length = static_cast<quint16>(request.size());
    SendFrame(frame, static_cast<quint16>(expectedLength));
}

void TModbusKomunikator::AppendCRC(TCommFrame& frame) {
    if (frame.Length > MaxFrameBeforeCrc) {
        throw EModbusCommError(LinkTexts::TooManyRegisters);
    }
    for (quint8 byte : ModbusRtu::CrcBytes(Bytes(frame)))
        frame.Data[frame.Length++] = byte;
}

bool TModbusKomunikator::CheckCRC(const TCommFrame& frame) {
    return ModbusRtu::CrcMatches(Bytes(frame));
}

bool TModbusKomunikator::CheckAnswer(TCommFrame& answer) {
    if (!TKomunikator::CheckAnswer(answer)) {
        return false;
    }
    if (!CheckCRC(answer)) {
        Counters().SetStatus(StatusCrcError);
        return false;
    }
    Counters().SetStatus(StatusAnswerOk);
    return DeliverAnswer(answer);
}

// Decodes an answer whose CRC is good; false when its function code is not one
// that was asked for.
bool TModbusKomunikator::DeliverAnswer(const TCommFrame& answer) {
    // address, function, and either the byte count or a register pair, then the CRC
    if (answer.Length < 5) {
        return false;
    }
    switch (answer.Data[1]) {
        case ReadHoldingRegisters: {
            if (pendingReadAddress == -1) {
                return false;
            }
            // The reply does not carry its start register: it is the one asked for.
            const auto start = static_cast<quint16>(pendingReadAddress);
            pendingReadAddress = -1;
            std::vector<quint16> words((answer.Length - 5) / 2);
            for (size_t i = 0; i < words.size(); ++i) {
                words[i] = Get16(answer, 3 + 2 * static_cast<int>(i));
            }
            DoRegisters(ReadHoldingRegisters, start, words);
            return true;
        }
        case WriteSingleRegister: {
            if (answer.Length < ModbusRtu::WriteReplyLength || !EchoesPendingWrite(answer)) {
                return false;
            }
            pendingWrite.reset();
            const quint16 value = Get16(answer, 4);
            DoRegisters(WriteSingleRegister, Get16(answer, 2), std::span(&value, 1));
            return true;
        }
        case WriteMultipleRegisters:
            if (answer.Length < ModbusRtu::WriteReplyLength || !EchoesPendingWrite(answer)) {
                return false;
            }
            pendingWrite.reset();
            DoRegisters(WriteMultipleRegisters, Get16(answer, 2), {});
            return true;
        default: return false;  // any other function, exception replies included
    }
}

// A write's reply repeats the request's address and value, or address and quantity.
// A reply of the same length to another write (a late one, after a resend) must not
// be taken for this one's: its registers would be reported written when they are not.
bool TModbusKomunikator::EchoesPendingWrite(const TCommFrame& answer) const {
    return pendingWrite && pendingWrite->function == answer.Data[1] &&
           pendingWrite->address == Get16(answer, 2) &&
           pendingWrite->valueOrQuantity == Get16(answer, 4);
}

void TModbusKomunikator::DoRegisters(quint8 function, quint16 address,
                                     std::span<const quint16> words) {
    if (function == ReadHoldingRegisters && OnReadAnswer) {
        OnReadAnswer(address, words);
    }
}
