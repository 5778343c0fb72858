#include "link/modbus_komunikator.h"

#include "link/crc16.h"
#include "link/link_texts.h"

#include <vector>

namespace {

constexpr quint16 WriteReplyLength = 8;
constexpr int CrcLength = 2;
constexpr int MaxFrameBeforeCrc = TCommFrame::Capacity - CrcLength;

void Put16(TCommFrame& frame, quint16 value) {
    frame.Data[frame.Length++] = static_cast<quint8>(value >> 8);
    frame.Data[frame.Length++] = static_cast<quint8>(value & 0xFF);
}

quint16 Get16(const TCommFrame& frame, int offset) {
    return static_cast<quint16>((frame.Data[offset] << 8) | frame.Data[offset + 1]);
}

}  // namespace

TModbusKomunikator::TModbusKomunikator(std::unique_ptr<SerialPort> port)
    : TKomunikator(std::move(port)) {}

void TModbusKomunikator::ReadRegisters(quint16 start, quint16 count) {
    TCommFrame frame;
    BeginFrame(frame, ReadHoldingRegisters, start);
    Put16(frame, count);
    Send(frame, static_cast<quint16>(2 * count + 5));
    pendingReadAddress = start;
    pendingWrite.reset();
}

void TModbusKomunikator::WriteRegister(quint16 address, quint16 value) {
    TCommFrame frame;
    BeginFrame(frame, WriteSingleRegister, address);
    Put16(frame, value);
    Send(frame, WriteReplyLength);
    pendingWrite = PendingWrite{WriteSingleRegister, address, value};
}

void TModbusKomunikator::WriteRegisters(quint16 start, std::span<const quint16> words) {
    // A longer request would carry a wrong byte count; the slave could only misread it.
    if (words.size() > MaxWriteWords) {
        throw EModbusCommError(LinkTexts::TooManyRegisters);
    }
    TCommFrame frame;
    BeginFrame(frame, WriteMultipleRegisters, start);
    Put16(frame, static_cast<quint16>(words.size()));
    frame.Data[frame.Length++] = static_cast<quint8>(2 * words.size());
    for (quint16 word : words) {
        Put16(frame, word);
    }
    Send(frame, WriteReplyLength);
    pendingWrite = PendingWrite{WriteMultipleRegisters, start, static_cast<quint16>(words.size())};
}

void TModbusKomunikator::BeginFrame(TCommFrame& frame, quint8 function, quint16 address) const {
    frame.Length = 0;
    frame.Data[frame.Length++] = slaveAddress;
    frame.Data[frame.Length++] = function;
    Put16(frame, address);
}

void TModbusKomunikator::Send(TCommFrame& frame, quint16 expectedLength) {
    AppendCRC(frame);
    SendFrame(frame, expectedLength);
}

void TModbusKomunikator::AppendCRC(TCommFrame& frame) {
    if (frame.Length > MaxFrameBeforeCrc) {
        throw EModbusCommError(LinkTexts::TooManyRegisters);
    }
    const quint16 crc = Crc16Modbus(std::span(frame.Data.data(), frame.Length));
    frame.Data[frame.Length++] = static_cast<quint8>(crc & 0xFF);
    frame.Data[frame.Length++] = static_cast<quint8>(crc >> 8);
}

bool TModbusKomunikator::CheckCRC(const TCommFrame& frame) {
    if (frame.Length < CrcLength) {
        return false;
    }
    const int body = frame.Length - CrcLength;
    const quint16 crc = Crc16Modbus(std::span(frame.Data.data(), body));
    return frame.Data[body] == (crc & 0xFF) && frame.Data[body + 1] == (crc >> 8);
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
            if (answer.Length < WriteReplyLength || !EchoesPendingWrite(answer)) {
                return false;
            }
            pendingWrite.reset();
            const quint16 value = Get16(answer, 4);
            DoRegisters(WriteSingleRegister, Get16(answer, 2), std::span(&value, 1));
            return true;
        }
        case WriteMultipleRegisters:
            if (answer.Length < WriteReplyLength || !EchoesPendingWrite(answer)) {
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
