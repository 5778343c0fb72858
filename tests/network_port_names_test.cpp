// Port names that reach a gateway across the network, and the telnet layer of an
// RFC 2217 port, byte for byte.
#include "link/network_port_name.h"
#include "link/port_path.h"
#include "link/telnet_codec.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using Kind = NetworkPortAddress::Kind;

TEST(NetworkPortNames, GoodNamesGiveTheirAddress) {
    struct Case {
        const char* name;
        Kind kind;
        const char* host;
        quint16 port;
    };
    const Case cases[] = {
        {"tcp://10.0.0.7:4001", Kind::RawTcp, "10.0.0.7", 4001},
        {"rfc2217://gateway-3.plant.local:3001", Kind::Rfc2217, "gateway-3.plant.local", 3001},
        {"modbus+tcp://localhost:502", Kind::ModbusTcp, "localhost", 502},
        {"TCP://[::1]:65535", Kind::RawTcp, "::1", 65535},
        {"rfc2217://[fe80::1]:1", Kind::Rfc2217, "fe80::1", 1},
    };
    for (const Case& c : cases) {
        const ParsedPortName parsed = ParsePortName(c.name);
        // ASSERT ends this test at the first name that fails to parse, because the checks below
        // dereference network.
        ASSERT_TRUE(parsed.network) << c.name << ": " << parsed.error.toStdString();
        EXPECT_EQ(parsed.network->kind, c.kind) << c.name;
        EXPECT_EQ(parsed.network->host, c.host) << c.name;
        EXPECT_EQ(parsed.network->port, c.port) << c.name;
        // A network name must come back from SerialPortPath unchanged rather than be treated as a
        // device file path.
        EXPECT_EQ(SerialPortPath(c.name), c.name) << "taken for a file: " << c.name;
    }
}

// A failed parse leaves network empty and puts a message in error. Each case checks only a
// fragment of that message: an empty, zero, too large or letter-trailed port, or a sign or space
// around the digits, is refused, and a bare IPv6 host needs brackets.
TEST(NetworkPortNames, BadNamesSayWhatIsWrong) {
    struct Case {
        const char* name;
        const char* says;
    };
    const Case cases[] = {
        {"tcp://", "names no host"},
        {"tcp://host", "names no TCP port: write tcp://HOST:PORT"},
        {"tcp://host:", "must be a number from 1 to 65535"},
        {"tcp://host:0", "must be a number from 1 to 65535"},
        {"tcp://host:99999", "must be a number from 1 to 65535"},
        {"tcp://host:80x", "must be a number from 1 to 65535"},
        {"tcp://host:+80", "in digits alone (no sign, no space)"},
        {"tcp://host: 80", "in digits alone (no sign, no space)"},
        {"tcp://host:80 ", "in digits alone (no sign, no space)"},
        {"rfc2217://:80", "names no host"},
        {"udp://host:80", "is not a port this tool can open"},
        {"tcp://::1:80", "write an IPv6 address in brackets"},
        {"tcp://[::1:80", "lacks its \"]\""},
        {"tcp://[gateway]:80", "is not an IPv6 address"},
        {"tcp://my host:80", "is not a host name"},
    };
    for (const Case& c : cases) {
        const ParsedPortName parsed = ParsePortName(c.name);
        EXPECT_FALSE(parsed.network) << c.name;
        EXPECT_TRUE(parsed.error.contains(c.says)) << c.name << ": " << parsed.error.toStdString();
    }
}

// A user and password have no place in a port name, and the message never repeats them.
TEST(NetworkPortNames, UserInfoIsRefusedWithoutBeingRepeated) {
    for (const char* name : {"tcp://u:p@h:1", "modbus+tcp://admin:s3cret@[::1]:502",
                             "udp://admin:s3cret@h:1", "rfc2217://admin@plantbox:3001"}) {
        const ParsedPortName parsed = ParsePortName(name);
        EXPECT_FALSE(parsed.network) << name;
        EXPECT_TRUE(parsed.error.startsWith("A network port name carries no user or password"))
            << name << ": " << parsed.error.toStdString();
        // The secret is the text between :// and the first @, for example admin:s3cret for the
        // second name or admin for the last.
        const QString secret = QString(name).section("://", 1).section(u'@', 0, 0);
        EXPECT_FALSE(parsed.error.contains(secret)) << name << ": " << parsed.error.toStdString();
    }
}

TEST(NetworkPortNames, SerialPortNamesAreNotNetworkPorts) {
    // Names without a network scheme, the empty one included, give neither an address nor an
    // error, so callers can tell them apart from a malformed network name.
    for (const char* name : {"/dev/ttyUSB0", "ttyS0", "sim-link", ""}) {
        const ParsedPortName parsed = ParsePortName(name);
        EXPECT_FALSE(parsed.network) << name;
        EXPECT_TRUE(parsed.error.isEmpty()) << name;
    }
}

// Each int is narrowed to char, so 255 can be written as a number and becomes the byte 0xFF.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;

// Three 0xFF data bytes make the wire six bytes longer than the frame, nine instead of six. Decode
// turns each IAC IAC pair back into one byte and queues no negotiation reply.
TEST(TelnetCodec, DataBytes255AreDoubledOnTheWayOutAndSingledOnTheWayIn) {
    const QByteArray frame = Bytes({0x01, 0x10, 0xFF, 0xFF, 0x00, 0xFF});
    const QByteArray wire = TelnetCodec::Escape(frame);
    EXPECT_EQ(wire, Bytes({0x01, 0x10, IAC, IAC, IAC, IAC, 0x00, IAC, IAC}));
    TelnetCodec codec;
    EXPECT_EQ(codec.Decode(wire), frame);
    EXPECT_TRUE(codec.TakeReplies().isEmpty());
}

// The server's greeting as ser2net gives it, answered so that BINARY and
// SUPPRESS-GO-AHEAD hold both ways and ECHO is refused, with every command split
// across reads at every byte.
TEST(TelnetCodec, TheServersGreetingIsAnsweredWhateverTheReadsCutIt) {
    const QByteArray greeting = Bytes({IAC, WILL, 3,  IAC, DO,  3,    IAC, WILL, 1,  IAC, DONT,
                                       1,   IAC,  DO, 0,   IAC, WILL, 0,   IAC,  DO, 44}) +
                                "ok" + Bytes({IAC, IAC});
    // Every split point from 0 to the full size, both ends included, is tried on a fresh codec.
    // Replies are queued only where the codec had not already spoken: WILL 3 and DO 3 get DO 3 and
    // WILL 3, and WILL 1 gets DONT 1. DONT 1, DO 0 and WILL 0 only confirm the codec's own state
    // or greeting and get no reply, while DO 44 accepts the COM port option. The trailing IAC IAC
    // comes out as one 0xFF after ok.
    for (int cut = 0; cut <= greeting.size(); ++cut) {
        TelnetCodec codec;
        const QByteArray said = codec.Greeting();
        EXPECT_EQ(said, Bytes({IAC, WILL, 0, IAC, DO, 0, IAC, WILL, 44}));
        QByteArray data = codec.Decode(greeting.left(cut));
        data += codec.Decode(greeting.mid(cut));
        EXPECT_EQ(data, QByteArray("ok") + char(0xFF)) << "cut at " << cut;
        EXPECT_EQ(codec.TakeReplies(), Bytes({IAC, DO, 3, IAC, WILL, 3, IAC, DONT, 1}))
            << "cut at " << cut;
        EXPECT_EQ(codec.ComPortState(), TelnetCodec::ComPort::Accepted);
    }
}

TEST(TelnetCodec, ARefusedComPortOptionIsTold) {
    TelnetCodec codec;
    codec.Greeting();
    // DONT 44 marks the COM port option refused and is acknowledged with WONT 44. DO for option 5,
    // which the codec never offered, is declined with WONT 5.
    codec.Decode(Bytes({IAC, DONT, 44, IAC, DO, 5}));
    EXPECT_EQ(codec.ComPortState(), TelnetCodec::ComPort::Refused);
    EXPECT_EQ(codec.TakeReplies(), Bytes({IAC, WONT, 44, IAC, WONT, 5}));
}

// 9600 Bd, even parity: the commands as RFC 2217 writes them, and the server's answers
// (one with a value byte 255 escaped inside) read back.
TEST(TelnetCodec, TheLineIsSetAndTheServersAnswersAreRead) {
    TelnetCodec codec;
    const auto line =
        TelnetCodec::LineSettingsOf(9600, TDataBits::Eight, TParity::Even, TStopBits::Two);
    // The speed is sent as four big-endian bytes: 9600 is 0x2580, giving 0 0 0x25 0x80.
    // Subcommands 2, 3 and 4 then carry data bits 8, parity 3 for even, and stop bits 2 for two.
    EXPECT_EQ(codec.SetLine(line), Bytes({IAC, SB, 44, 1, 0, 0,   0x25, 0x80, IAC, SE,  //
                                          IAC, SB, 44, 2, 8, IAC, SE,                   //
                                          IAC, SB, 44, 3, 3, IAC, SE,                   //
                                          IAC, SB, 44, 4, 2, IAC, SE}));
    // Answered stays empty until Decode has seen the server's replies. Those replies use each
    // request's subcommand plus 100, and the data byte 0x42 between them still comes out as data.
    EXPECT_FALSE(codec.Answered());
    const QByteArray answers = Bytes({IAC,  SB, 44, 101, 0, 0,   0x25, 0x80, IAC, SE,  //
                                      IAC,  SB, 44, 102, 8, IAC, SE,                   //
                                      IAC,  SB, 44, 103, 3, IAC, SE,                   //
                                      0x42,                                            //
                                      IAC,  SB, 44, 104, 2, IAC, SE});
    EXPECT_EQ(codec.Decode(answers), QByteArray("\x42"));
    ASSERT_TRUE(codec.Answered());
    EXPECT_EQ(*codec.Answered(), line);

    const auto odd = TelnetCodec::LineSettingsOf(0x0100FF, TDataBits::Seven, TParity::Odd,
                                                 TStopBits::OneAndHalf);
    // 0x0100FF splits into 0 1 0 0xFF, and the 0xFF is doubled before the closing IAC SE. That
    // makes the speed command exactly eleven bytes, so left(11) takes it alone.
    EXPECT_EQ(codec.SetLine(odd).left(11), Bytes({IAC, SB, 44, 1, 0, 1, 0, IAC, IAC, IAC, SE}));
    // The reply repeats the escaped speed and gives 7 data bits, parity 2 and stop bits 3, which
    // must decode back to the odd settings.
    codec.Decode(Bytes({IAC, SB, 44,  101, 0,  1,   0, IAC, IAC, IAC, SE, IAC, SB,  44, 102, 7,
                        IAC, SE, IAC, SB,  44, 103, 2, IAC, SE,  IAC, SB, 44,  104, 3,  IAC, SE}));
    ASSERT_TRUE(codec.Answered());
    EXPECT_EQ(*codec.Answered(), odd);
}

// Garbage from a broken server: unknown commands, a subnegotiation that never ends
// within reason, stray SE. The data after a finished command still comes through.
TEST(TelnetCodec, GarbageCommandsNeverBecomeDataNorGrowWithoutBound) {
    TelnetCodec codec;
    // IAC 241, IAC 249 and a stray IAC SE are dropped. The option 44 subnegotiation that follows,
    // with 100000 bytes inside, never reaches the data or Answered.
    QByteArray wire = Bytes({IAC, 241, IAC, 249, IAC, SE, 'a', IAC, SB, 44, 101});
    wire += QByteArray(100000, 'x');
    wire += Bytes({IAC, SE, 'b', IAC, WILL});
    EXPECT_EQ(codec.Decode(wire), "ab");
    // The trailing IAC WILL from the previous call is held, so this call takes 77 as its option
    // byte and only c is data.
    EXPECT_EQ(codec.Decode(Bytes({77, 'c'})), "c");
    EXPECT_FALSE(codec.Answered());
}

}  // namespace
