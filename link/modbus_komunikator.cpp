/*
 * Builds Modbus RTU requests for one slave, sends them through the byte link and judges each reply
 * against the request in flight. Send frames the request, clears the deadline and hands the frame
 * and its reply length to SendFrame. It then records what the reply must match: a read's start
 * register or a write's echo. CheckAnswer runs the base length check, then the CRC, then Decode.
 * It sets the counters' status, passes accepted register data to DoRegisters and keeps the outcome
 * in lastReply. Decode clears the pending read or write once a matching reply comes, so a second
 * copy is refused.
 */
#include "link/modbus_komunikator.h"

#include "link/link_texts.h"
#include "link/modbus_rtu.h"

#include <QElapsedTimer>

#include <algorithm>
#include <memory>

namespace {

// The longest body AppendCRC accepts, leaving room in the frame for the two CRC bytes.
constexpr int MaxFrameBeforeCrc = TCommFrame::Capacity - ModbusRtu::CrcLength;

// Reads a big-endian word, so bytes 0x12, 0x34 give 0x1234, and the caller must know offset + 1
// lies inside the data.
quint16 Get16(const TCommFrame& frame, int offset) {
    return static_cast<quint16>((frame.Data[offset] << 8) | frame.Data[offset + 1]);
}

std::span<const quint8> Bytes(const TCommFrame& frame) {
    return std::span(frame.Data.data(), frame.Length);
}

// The timer is shared by every copy of the returned Clock, so all copies count from the same
// start.
TModbusKomunikator::Clock SteadyClock() {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return [clock] { return std::chrono::milliseconds(clock->elapsed()); };
}

}  // namespace

TModbusKomunikator::TModbusKomunikator(std::unique_ptr<SerialPort> port, Clock clock)
    : TKomunikator(std::move(port)), now(clock ? std::move(clock) : SteadyClock()) {}

void TModbusKomunikator::SetReplyRules(const ModbusReplyRules& newRules) { rules = newRules; }

void TModbusKomunikator::Send(const ModbusRtu::Request& request) {
    // A longer request would carry a wrong byte count; the slave could only misread it.
    if (request.Function == WriteMultipleRegisters && request.Words.size() > MaxWriteWords) {
        throw EModbusCommError(LinkTexts::TooManyRegisters);
    }
    // The frame already carries its CRC, and one past Capacity could not be copied into
    // TCommFrame.
    const QByteArray bytes = ModbusRtu::Frame(slaveAddress, request);
    if (bytes.size() > TCommFrame::Capacity) {
        throw EModbusCommError(LinkTexts::TooManyRegisters);
    }
    TCommFrame frame;
    std::copy(bytes.begin(), bytes.end(), frame.Data.begin());
    frame.Length = static_cast<quint16>(bytes.size());
    // A deadline left from the previous request must not apply to this one, so the client sets the
    // new one.
    deadline.reset();
    // SendFrame raises ECommError on a closed link before anything pending has changed, and the
    // awaited length follows from the function and count.
    SendFrame(frame, static_cast<quint16>(ModbusRtu::ReplyLength(request.Function, request.Count)));
    // A read forgets any awaited write echo. A write keeps the address and value (function 6) or
    // quantity (function 16) its echo must repeat, so WriteOne(10, 500) awaits address 10 and
    // value 500.
    if (request.Function == ReadHoldingRegisters) {
        pendingReadAddress = request.Address;
        pendingWrite.reset();
    } else {
        const quint16 echoed =
            request.Function == WriteSingleRegister ? request.Words.front() : request.Count;
        pendingWrite = PendingWrite{request.Function, request.Address, echoed};
    }
}

void TModbusKomunikator::ReadRegisters(quint16 start, quint16 count) {
    Send(ModbusRtu::Request::Read(start, count));
}

void TModbusKomunikator::WriteRegister(quint16 address, quint16 value) {
    Send(ModbusRtu::Request::WriteOne(address, value));
}

void TModbusKomunikator::WriteRegisters(quint16 start, std::span<const quint16> words) {
    Send(ModbusRtu::Request::WriteMany(start, {words.begin(), words.end()}));
}

TModbusKomunikator::State TModbusKomunikator::CurrentState() const {
    if (!Active()) return State::Closed;
    // An open link with a non-zero awaited length is awaiting a reply, and zero means nothing is
    // in flight.
    return ExpectedLength() > 0 ? State::Awaiting : State::Idle;
}

void TModbusKomunikator::SetDeadline(std::chrono::milliseconds patience) {
    deadline = now() + patience;
}

// Without a deadline nothing is overdue, and only a time strictly past the deadline counts.
bool TModbusKomunikator::Overdue() const { return deadline && now() > *deadline; }

void TModbusKomunikator::AppendCRC(TCommFrame& frame) {
    // A frame within two bytes of Capacity cannot take its CRC, so it raises instead.
    if (frame.Length > MaxFrameBeforeCrc) {
        throw EModbusCommError(LinkTexts::TooManyRegisters);
    }
    for (quint8 byte : ModbusRtu::CrcBytes(Bytes(frame)))
        frame.Data[frame.Length++] = byte;
}

bool TModbusKomunikator::CheckCRC(const TCommFrame& frame) {
    return ModbusRtu::CrcMatches(Bytes(frame));
}

TKomunikator::Verdict TModbusKomunikator::CheckAnswer(const TCommFrame& answer) {
    // The base length check comes first, and any verdict other than Accepted is recorded here as
    // missing bytes.
    Verdict verdict = TKomunikator::CheckAnswer(answer);
    ModbusReply reply;
    if (verdict != Verdict::Accepted) {
        reply.Status = ModbusStatus::Missing;
    } else if (!CheckCRC(answer)) {
        Counters().SetStatus(StatusCrcError);
        reply.Status = ModbusStatus::CrcError;
        // With the rule off, a CRC error leaves the request open so a good copy may still come
        // before the deadline, while the status shows the CRC error.
        verdict = rules.CorruptReplyEndsRequest ? Verdict::Refused : Verdict::StillAwaited;
    } else {
        reply = Decode(answer);
        if (reply.Status == ModbusStatus::Exception) {
            Counters().SetException(reply.ExceptionCode);
        } else {
            Counters().SetStatus(StatusAnswerOk);
        }
        // An exception reply sets the exception status and ends the request as Refused, and only
        // an Ok decode is handed over.
        verdict = reply.Status == ModbusStatus::Ok ? Verdict::Accepted : Verdict::Refused;
        if (verdict == Verdict::Accepted) DoRegisters(reply.Function, reply.Address, reply.Words);
    }
    // Kept only now: a layer above may be judging another reply inside the hand-over.
    lastReply = std::move(reply);
    return verdict;
}

void TModbusKomunikator::DoRegisters(quint8 function, quint16 address,
                                     std::span<const quint16> words) {
    // Writes get no hand-over here, and a layer above can override this to see them.
    if (function == ReadHoldingRegisters) OnReadAnswer(address, words);
}

bool TModbusKomunikator::IsEarlyAnswer(std::span<const quint8> waiting) const {
    // A matching exception frame can be judged before the full awaited length arrives.
    return ModbusRtu::IsException(waiting);
}

quint16 TModbusKomunikator::ShortestEarlyAnswer() const { return ModbusRtu::ExceptionReplyLength; }

ModbusReply TModbusKomunikator::Decode(const TCommFrame& answer) {
    ModbusReply reply;
    reply.Status = ModbusStatus::Refused;
    // address, function, and either the byte count or a register pair, then the CRC
    if (answer.Length < ModbusRtu::ExceptionReplyLength) return reply;
    if (!ModbusRtu::IsFromSlave(Bytes(answer), slaveAddress)) return reply;
    reply.Function = answer.Data[1];
    if (ModbusRtu::IsException(Bytes(answer))) {
        reply.Status = ModbusStatus::Exception;
        reply.Function &= ~ModbusRtu::ExceptionFlag;
        reply.ExceptionCode = answer.Data[2];
        return reply;
    }
    switch (reply.Function) {
        case ReadHoldingRegisters:
            // A read reply with no read pending, or one whose read was already answered, is
            // refused.
            if (pendingReadAddress == -1) return reply;
            // The reply does not carry its start register: it is the one asked for.
            reply.Address = static_cast<quint16>(pendingReadAddress);
            pendingReadAddress = -1;
            // The words lie between the three header bytes and the two CRC bytes, so a 9-byte
            // reply holds (9 − 5) / 2 = 2 words. The byte count field is not read.
            reply.Words.resize((answer.Length - 5) / 2);
            for (size_t i = 0; i < reply.Words.size(); ++i) {
                reply.Words[i] = Get16(answer, 3 + 2 * static_cast<int>(i));
            }
            break;
        case WriteSingleRegister:
        case WriteMultipleRegisters:
            // A write reply must be whole and repeat the pending write. A single write's Words is
            // the echoed value, and a multiple write gets none.
            if (answer.Length < ModbusRtu::WriteReplyLength || !EchoesPendingWrite(answer)) {
                return reply;
            }
            // Cleared so that a second identical echo is refused.
            pendingWrite.reset();
            reply.Address = Get16(answer, 2);
            if (reply.Function == WriteSingleRegister) reply.Words = {Get16(answer, 4)};
            break;
        // Any other function code is refused.
        default: return reply;
    }
    reply.Status = ModbusStatus::Ok;
    return reply;
}

void TModbusKomunikator::CheckOverlongAnswer() {
    // The dropped bytes leave a fresh reply holding only the Overlong status. By default the
    // request stays open until the next send counts a timeout.
    TKomunikator::CheckOverlongAnswer();
    lastReply = ModbusReply{};
    lastReply.Status = ModbusStatus::Overlong;
    if (rules.OverlongEndsRequest) SettleUnansweredRequest();
}

// A write's reply repeats the request's address and value, or address and quantity.
// A reply of the same length to another write (a late one, after a resend) must not
// be taken for this one's: its registers would be reported written when they are not.
bool TModbusKomunikator::EchoesPendingWrite(const TCommFrame& answer) const {
    return pendingWrite && pendingWrite->function == answer.Data[1] &&
           pendingWrite->address == Get16(answer, 2) &&
           pendingWrite->valueOrQuantity == Get16(answer, 4);
}
