/*
 * Turns line settings and data into RFC 2217 telnet bytes, and parses the server's stream back
 * with a byte-at-a-time state machine that survives split reads. Decode strips commands out of the
 * data, hands option verbs to Negotiate and finished subnegotiations to EndSub. Negotiate queues
 * answers through Say, which also records what each side has in force; the owner sends TakeReplies
 * after Greeting and after each Decode. SetLine clears the remembered answers that EndSub later
 * fills in for Answered.
 */
#include "link/telnet_codec.h"

#include <utility>

namespace {

// COM port control commands, client to server; the server answers with 100 more.
constexpr quint8 SetBaudRate = 1;
constexpr quint8 SetDataSize = 2;
constexpr quint8 SetParity = 3;
constexpr quint8 SetStopSize = 4;
// The server's answer to command n arrives as 100 + n, so EndSub matches 101 to 104.
constexpr quint8 ServerOffset = 100;

// Doubles 255 so the peer reads it as data, not as the start of a command.
void AppendEscaped(QByteArray& out, quint8 byte) {
    out.append(static_cast<char>(byte));
    if (byte == TelnetCodec::Iac) out.append(static_cast<char>(byte));
}

// Frames one COM port command as IAC SB 44, the command, the escaped value, IAC SE; data size 8
// becomes 255 250 44 2 8 255 240.
QByteArray Command(quint8 command, QByteArrayView value) {
    QByteArray out;
    out.append(static_cast<char>(TelnetCodec::Iac));
    out.append(static_cast<char>(TelnetCodec::Sb));
    out.append(static_cast<char>(TelnetCodec::ComPortOption));
    out.append(static_cast<char>(command));
    for (char byte : value)
        AppendEscaped(out, static_cast<quint8>(byte));
    out.append(static_cast<char>(TelnetCodec::Iac));
    out.append(static_cast<char>(TelnetCodec::Se));
    return out;
}

QByteArray OneByte(quint8 value) { return QByteArray(1, static_cast<char>(value)); }

}  // namespace

TelnetCodec::LineSettings TelnetCodec::LineSettingsOf(quint32 bitRate, TDataBits dataBits,
                                                      TParity parity, TStopBits stopBits) {
    LineSettings line;
    line.BitRate = bitRate;
    line.DataSize = static_cast<quint8>(dataBits);
    line.Parity = static_cast<quint8>(static_cast<quint8>(parity) + 1);
    switch (stopBits) {
        case TStopBits::One: line.StopSize = 1; break;
        case TStopBits::Two: line.StopSize = 2; break;
        case TStopBits::OneAndHalf: line.StopSize = 3; break;
    }
    return line;
}

// Say records each offer as it queues it, so the server's DO BINARY, WILL BINARY and DO COM-PORT
// in reply find the state already on and draw no answer.
QByteArray TelnetCodec::Greeting() {
    Say(Will, Binary);
    Say(Do, Binary);
    Say(Will, ComPortOption);
    return TakeReplies();
}

QByteArray TelnetCodec::SetLine(const LineSettings& line) {
    // Forgetting the previous answers keeps Answered empty until the server has confirmed all four
    // new values.
    bitRate.reset();
    dataSize.reset();
    parity.reset();
    stopSize.reset();
    QByteArray rate;
    // The rate goes out in four bytes, most significant first: 9600 is 0x2580 and is sent as 0 0
    // 37 128.
    for (int shift = 24; shift >= 0; shift -= 8)
        rate.append(static_cast<char>((line.BitRate >> shift) & 0xFF));
    return Command(SetBaudRate, rate) + Command(SetDataSize, OneByte(line.DataSize)) +
           Command(SetParity, OneByte(line.Parity)) + Command(SetStopSize, OneByte(line.StopSize));
}

QByteArray TelnetCodec::Escape(QByteArrayView data) {
    QByteArray out;
    out.reserve(data.size() + 8);
    for (char byte : data)
        AppendEscaped(out, static_cast<quint8>(byte));
    return out;
}

QByteArray TelnetCodec::TakeReplies() { return std::exchange(replies, {}); }

std::optional<TelnetCodec::LineSettings> TelnetCodec::Answered() const {
    if (!bitRate || !dataSize || !parity || !stopSize) return std::nullopt;
    return LineSettings{*bitRate, *dataSize, *parity, *stopSize};
}

QByteArray TelnetCodec::Decode(QByteArrayView wire) {
    QByteArray data;
    for (char c : wire) {
        const auto byte = static_cast<quint8>(c);
        // The state is a member, not a local, so an IAC at the end of one read is completed by the
        // first byte of the next.
        switch (state) {
            case State::Data:
                if (byte == Iac) {
                    state = State::Command;
                } else {
                    data.append(c);
                }
                break;
            case State::Command:
                state = State::Data;
                if (byte == Iac) {
                    data.append(c);  // an escaped data byte 255
                } else if (byte == Sb) {
                    sub.clear();
                    state = State::Sub;
                } else if (byte >= Will && byte <= Dont) {
                    verb = byte;
                    state = State::Option;
                }  // any other command (NOP, GA, a stray SE) carries nothing for us
                break;
            case State::Option:
                Negotiate(verb, byte);
                state = State::Data;
                break;
            case State::Sub:
                if (byte == Iac) {
                    state = State::SubCommand;
                } else if (sub.size() < LongestSub) {
                    sub.append(c);
                }
                break;
            case State::SubCommand:
                if (byte == Se) {
                    EndSub();
                    state = State::Data;
                } else {
                    // IAC IAC is a value byte 255; anything else is out of place and dropped.
                    if (byte == Iac && sub.size() < LongestSub) sub.append(c);
                    state = State::Sub;
                }
                break;
        }
    }
    return data;
}

bool TelnetCodec::Wanted(quint8 option) {
    return option == Binary || option == SuppressGoAhead || option == ComPortOption;
}

void TelnetCodec::Say(quint8 sayVerb, quint8 option) {
    replies.append(static_cast<char>(Iac));
    replies.append(static_cast<char>(sayVerb));
    replies.append(static_cast<char>(option));
    // Keeping ours and theirs up to date is what lets Negotiate stay silent when told what is
    // already in force.
    if (sayVerb == Will) ours[option] = true;
    if (sayVerb == Wont) ours[option] = false;
    if (sayVerb == Do) theirs[option] = true;
    if (sayVerb == Dont) theirs[option] = false;
}

// An answer only where the state changes, so that two peers never loop; COM port
// control goes one way only (we do it, the server does not).
void TelnetCodec::Negotiate(quint8 heard, quint8 option) {
    switch (heard) {
        case Do:
            if (option == ComPortOption) comPort = ComPort::Accepted;
            if (Wanted(option) && !ours[option]) Say(Will, option);
            // An option not handled here is refused each time it is asked for, even when it is
            // already off.
            if (!Wanted(option)) Say(Wont, option);
            break;
        case Dont:
            if (option == ComPortOption) comPort = ComPort::Refused;
            if (ours[option]) Say(Wont, option);
            break;
        case Will:
            if (Wanted(option) && option != ComPortOption) {
                if (!theirs[option]) Say(Do, option);
            } else {
                Say(Dont, option);
            }
            break;
        case Wont:
            if (theirs[option]) Say(Dont, option);
            break;
        default: break;
    }
}

void TelnetCodec::EndSub() {
    // The buffer holds the option, the command and then the value; three bytes at least mean
    // value[0] below always exists.
    if (sub.size() < 3 || static_cast<quint8>(sub[0]) != ComPortOption) return;
    const auto command = static_cast<quint8>(sub[1]);
    const QByteArray value = sub.mid(2);
    switch (command) {
        case ServerOffset + SetBaudRate:
            if (value.size() == 4) {
                quint32 rate = 0;
                for (char byte : value)
                    rate = rate << 8 | static_cast<quint8>(byte);
                bitRate = rate;
            }
            break;
        case ServerOffset + SetDataSize: dataSize = static_cast<quint8>(value[0]); break;
        case ServerOffset + SetParity: parity = static_cast<quint8>(value[0]); break;
        case ServerOffset + SetStopSize: stopSize = static_cast<quint8>(value[0]); break;
        default: break;  // signature, line and modem state: nothing we act on
    }
}
