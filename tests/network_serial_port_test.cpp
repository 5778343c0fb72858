// The network port against small in-process servers that misbehave on purpose.
#include "link/network_serial_port.h"
#include "link/modbus_komunikator.h"
#include "link/telnet_codec.h"
#include "tests/support/observed_links.h"
#include "tests/support/qt_printers.h"
#include "tests/support/wait.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

// A loopback server whose answer to what it hears is the test's to script.
class ScriptedServer {
public:
    using Script = std::function<void(QTcpSocket& client, const QByteArray& heard)>;

    explicit ScriptedServer(Script answer) : script(std::move(answer)) {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            client = server.nextPendingConnection();
            QObject::connect(client, &QTcpSocket::readyRead, [this] {
                const QByteArray bytes = client->readAll();
                heard += bytes;
                script(*client, bytes);
            });
        });
    }
    QString Name(const char* scheme) const {
        return QStringLiteral("%1://127.0.0.1:%2")
            .arg(QLatin1String(scheme))
            .arg(server.serverPort());
    }

    QTcpServer server;
    QTcpSocket* client = nullptr;
    QByteArray heard;
    Script script;
};

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// A telnet server that takes COM port control and answers every setting with the
// one given (or with what was asked, when none is).
ScriptedServer::Script ComPortServer(std::optional<quint8> parityAnswer = std::nullopt) {
    return [parityAnswer](QTcpSocket& client, const QByteArray& heard) {
        if (heard.contains(Bytes({255, 251, 44}))) client.write(Bytes({255, 253, 44}));
        for (qsizetype at = heard.indexOf(Bytes({255, 250, 44})); at >= 0;
             at = heard.indexOf(Bytes({255, 250, 44}), at + 1)) {
            const qsizetype end = heard.indexOf(Bytes({255, 240}), at);
            QByteArray command = heard.mid(at, end + 2 - at);
            command[3] = static_cast<char>(command[3] + 100);
            if (command[3] == char(103) && parityAnswer)
                command[4] = static_cast<char>(*parityAnswer);
            client.write(command);
        }
    };
}

std::unique_ptr<NetworkSerialPort> PortTo(const QString& name) {
    auto port = std::make_unique<NetworkSerialPort>();
    port->SetPortName(name);
    port->SetBaudRateCode(TBaudRateCode::brUser);
    port->SetUserBaudRate(115200);
    port->SetParity(TParity::Even);
    return port;
}

TEST(NetworkSerialPort, RawBytesGoBothWaysAsTheyAre) {
    ScriptedServer server([](QTcpSocket& client, const QByteArray& heard) {
        client.write(heard + Bytes({255, 0}));  // an echo with a byte 255 that stays single
    });
    auto port = PortTo(server.Name("tcp"));
    int announced = 0;
    port->SetDataArrivalHandler([&](int waiting) { announced = waiting; });
    port->Open();
    const QByteArray frame = Bytes({1, 3, 255, 255, 0, 1});
    port->Write(reinterpret_cast<const quint8*>(frame.constData()), static_cast<int>(frame.size()));
    ASSERT_TRUE(WaitUntil([&] { return announced == 8; }, 2s));
    quint8 got[8];
    EXPECT_EQ(port->Peek(got, 8), 8);
    EXPECT_EQ(port->Read(got, 8), 8);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(got), 8), frame + Bytes({255, 0}));
    EXPECT_EQ(server.heard, frame);
}

TEST(NetworkSerialPort, Rfc2217SetsTheLineAndEscapesData) {
    ScriptedServer server(ComPortServer());
    auto port = PortTo(server.Name("rfc2217"));
    port->Open();
    EXPECT_TRUE(server.heard.contains(Bytes({255, 250, 44, 1, 0, 1, 0xC2, 0, 255, 240})));
    EXPECT_TRUE(server.heard.contains(Bytes({255, 250, 44, 3, 3, 255, 240})));  // even
    server.heard.clear();
    const QByteArray frame = Bytes({1, 16, 255});
    port->Write(reinterpret_cast<const quint8*>(frame.constData()), 3);
    ASSERT_TRUE(WaitUntil([&] { return server.heard.size() >= 4; }, 2s));
    EXPECT_EQ(server.heard, Bytes({1, 16, 255, 255}));

    // A change while open goes to the server at once, all four settings together.
    server.heard.clear();
    port->SetUserBaudRate(9600);
    port->SetStopBits(TStopBits::Two);
    ASSERT_TRUE(WaitUntil([&] { return server.heard.count(Bytes({255, 250, 44})) == 4; }, 2s));
    EXPECT_TRUE(server.heard.contains(Bytes({255, 250, 44, 1, 0, 0, 0x25, 0x80, 255, 240})));
    EXPECT_TRUE(server.heard.contains(Bytes({255, 250, 44, 4, 2, 255, 240})));
}

// A server that refuses COM port control, or sets another parity than asked, or
// closes before answering: the open fails with a reason and nothing stays open.
TEST(NetworkSerialPort, AServerThatWillNotSetTheLineFailsTheOpen) {
    struct Case {
        const char* name;
        ScriptedServer::Script script;
        const char* says;
    };
    const Case cases[] = {
        {"refuses",
         [](QTcpSocket& client, const QByteArray&) {
             client.write(Bytes({255, 254, 44}));
         },
         "refused COM port control"},
        {"odd for even", ComPortServer(2), "parity odd, 1 stop bits instead of"},
        {"closes", [](QTcpSocket& client, const QByteArray&) { client.close(); },
         "closed the connection"},
    };
    for (const Case& c : cases) {
        ScriptedServer server(c.script);
        auto port = PortTo(server.Name("rfc2217"));
        try {
            port->Open();
            ADD_FAILURE() << c.name << ": opened";
        } catch (const ESerialPortError& e) {
            EXPECT_TRUE(QString(e.what()).contains(c.says)) << c.name << ": " << e.what();
        }
        EXPECT_FALSE(port->IsOpen()) << c.name;
    }
}

// Garbage telnet commands are never data; a server that goes away mid-frame is a lost line.
TEST(NetworkSerialPort, GarbageIsDroppedAndAClosedConnectionIsALostLine) {
    ScriptedServer server(ComPortServer());
    auto port = PortTo(server.Name("rfc2217"));
    QString lost;
    port->SetLineLostHandler([&](const QString& reason) { lost = reason; });
    port->Open();
    server.client->write(Bytes({255, 241, 255, 77, 255, 250, 9, 9, 255, 240, 1, 3}));
    ASSERT_TRUE(WaitUntil([&] { return port->BytesWaiting() == 2; }, 2s));
    server.client->close();
    ASSERT_TRUE(WaitUntil([&] { return !lost.isEmpty(); }, 2s));
    EXPECT_EQ(lost, "The remote host closed the connection");
}

// ser2net turns a client away while its device is still taken, by another accepter or
// by the client just gone: the port asks again for a second, then gives what it said.
TEST(NetworkSerialPort, AServerWhoseLineIsTakenIsAskedAgainForAWhile) {
    for (const int turnedAway : {2, 1000}) {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        int connections = 0;
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            QTcpSocket* client = server.nextPendingConnection();
            if (++connections > turnedAway) return;
            client->write("Port's device already in use\r\n");
            client->disconnectFromHost();
        });
        auto port = PortTo(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
        if (turnedAway == 2) {
            port->Open();
            EXPECT_TRUE(port->IsOpen());
            EXPECT_EQ(connections, 3);
            EXPECT_EQ(port->BytesWaiting(), 0);
            continue;
        }
        try {
            port->Open();
            ADD_FAILURE() << "opened";
        } catch (const ESerialPortError& e) {
            EXPECT_TRUE(
                QString(e.what()).endsWith("closed the connection: Port's device already in use"))
                << e.what();
        }
        EXPECT_FALSE(port->IsOpen());
        EXPECT_GT(connections, 3);
    }
}

// Over Modbus TCP a reply is judged as on the line: the unit identifier must be the
// request's, and an exception ends the request as soon as it is in, named.
TEST(NetworkSerialPort, AModbusTcpReplyIsJudgedAsOnTheLine) {
    struct Case {
        const char* name;
        QByteArray reply;  // after the transaction and protocol identifiers
        quint32 accepted;
        const char* status;
    };
    const Case cases[] = {
        {"unit 0", Bytes({0, 5, 0, 3, 2, 0, 7}), 0, "Connected - answer OK"},
        {"another unit", Bytes({0, 5, 2, 3, 2, 0, 7}), 0, "Connected - answer OK"},
        {"the unit asked", Bytes({0, 5, 1, 3, 2, 0, 7}), 1, "Connected - answer OK"},
        {"exception", Bytes({0, 3, 1, 0x83, 2}), 0, "Exception 2, illegal data address"},
    };
    for (const Case& c : cases) {
        ScriptedServer server([&c](QTcpSocket& client, const QByteArray& heard) {
            client.write(heard.left(4) + c.reply);
        });
        ObservedModbus master(std::make_unique<NetworkSerialPort>());
        master.SetPortName(server.Name("modbus+tcp"));
        std::vector<quint16> words;
        master.onReadAnswer = [&](quint16, std::span<const quint16> read) {
            words.assign(read.begin(), read.end());
        };
        master.Open();
        master.ReadRegisters(1000, 1);
        ASSERT_TRUE(WaitUntil([&] { return master.Counts().Rx + master.Counts().Err == 1; }, 2s))
            << c.name;
        EXPECT_EQ(master.Counts().Rx, c.accepted) << c.name;
        EXPECT_EQ(words.empty(), c.accepted == 0) << c.name;
        EXPECT_EQ(master.Counts().StatusText, c.status) << c.name;
        EXPECT_EQ(master.CurrentState(), TModbusKomunikator::State::Idle) << c.name;
    }
}

TEST(NetworkSerialPort, NoServerAndBadNamesFailTheOpenAtOnce) {
    for (const char* name : {"tcp://127.0.0.1:1", "tcp://host", "/dev/ttyUSB0"}) {
        auto port = PortTo(name);
        EXPECT_THROW(port->Open(), ESerialPortError) << name;
        EXPECT_FALSE(port->IsOpen()) << name;
    }
}

}  // namespace
