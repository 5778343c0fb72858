#pragma once

#include "link/comm_settings.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>

// The telnet side of an RFC 2217 port, without the socket: data bytes escaped on the
// way out, commands taken out of the stream on the way in (a command may be split
// across reads, so the parser keeps its state), the option negotiation, and the COM
// port control commands that set the line, with the server's answers to them.
// BINARY and SUPPRESS-GO-AHEAD are taken in both directions and COM port control
// offered; every other option the server offers or asks for is refused.
class TelnetCodec {
public:
    static constexpr quint8 Iac = 255;
    static constexpr quint8 Dont = 254;
    static constexpr quint8 Do = 253;
    static constexpr quint8 Wont = 252;
    static constexpr quint8 Will = 251;
    static constexpr quint8 Sb = 250;
    static constexpr quint8 Se = 240;
    static constexpr quint8 Binary = 0;
    static constexpr quint8 SuppressGoAhead = 3;
    static constexpr quint8 ComPortOption = 44;

    // The line settings in RFC 2217's own codes, as asked and as answered.
    struct LineSettings {
        quint32 BitRate = 0;
        quint8 DataSize = 8;  // 5 to 8
        quint8 Parity = 1;    // 1 none, 2 odd, 3 even, 4 mark, 5 space
        quint8 StopSize = 1;  // 1 one, 2 two, 3 one and a half
        friend bool operator==(const LineSettings&, const LineSettings&) = default;
    };
    static LineSettings LineSettingsOf(quint32 bitRate, TDataBits dataBits, TParity parity,
                                       TStopBits stopBits);

    enum class ComPort : quint8 { Unknown, Accepted, Refused };

    // What the client says first: it offers and asks for BINARY and offers COM port control.
    QByteArray Greeting();
    // The four commands that set the line; their answers are forgotten until they come.
    QByteArray SetLine(const LineSettings& settings);
    // Data for the wire: a byte 255 goes as 255 255.
    static QByteArray Escape(QByteArrayView data);

    // Takes bytes from the server and answers the data among them.
    QByteArray Decode(QByteArrayView wire);
    // What the negotiation has to say back, gathered since the last call.
    QByteArray TakeReplies();

    ComPort ComPortState() const { return comPort; }
    // The line as the server answered the last SetLine; complete once all four came.
    std::optional<LineSettings> Answered() const;

private:
    enum class State : quint8 { Data, Command, Option, Sub, SubCommand };
    static constexpr int LongestSub = 64;  // longer subnegotiations are cut: none here is

    void Negotiate(quint8 verb, quint8 option);
    void EndSub();
    void Say(quint8 verb, quint8 option);
    static bool Wanted(quint8 option);

    State state = State::Data;
    quint8 verb = 0;
    QByteArray sub;
    QByteArray replies;
    // The options in force on each side, as said or agreed.
    std::array<bool, 256> ours{};
    std::array<bool, 256> theirs{};
    ComPort comPort = ComPort::Unknown;
    std::optional<quint32> bitRate;
    std::optional<quint8> dataSize;
    std::optional<quint8> parity;
    std::optional<quint8> stopSize;
};
