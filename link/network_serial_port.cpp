/*
 * Carries a line's bytes over a QTcpSocket in one of three ways chosen by the scheme: unchanged,
 * wrapped by ModbusTcpFraming, or through TelnetCodec. Absorb decodes whatever arrives into
 * received, which Read, Peek and BytesWaiting serve, and RaiseIfWaiting reports it on each arrival
 * and every 100 ms while it stays unread. Open connects, then negotiates the line for RFC 2217 or
 * otherwise waits briefly to see whether the server hangs up, retrying a turned-away connection
 * within a one-second window. Setting changes made while open go out as one SetLine, whose answer
 * Absorb checks when it comes. A lost connection is raised once per open.
 */
#include "link/network_serial_port.h"

#include "link/link_log.h"

#include <QElapsedTimer>
#include <QEventLoop>

#include <cstring>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace std::chrono_literals;

namespace {

constexpr auto RepeatInterval = 100ms;  // as a serial port's: waiting bytes are told again
// A server that turns the connection away is asked again, for a while: ser2net frees
// its device some 50 ms after the client before has gone.
constexpr auto RetryPause = 100ms;
constexpr auto RetryWindow = 1000ms;
// A silent peer is found out after 5 s idle and three unanswered probes 2 s apart.
constexpr int KeepAliveIdleSeconds = 5;
constexpr int KeepAliveIntervalSeconds = 2;
constexpr int KeepAliveProbes = 3;

QString LineText(const TelnetCodec::LineSettings& line) {
    // A parity or stop-size code outside these tables is shown as "?".
    static const char* const parities[] = {"?", "none", "odd", "even", "mark", "space"};
    static const char* const stops[] = {"?", "1", "2", "1.5"};
    return QStringLiteral("%1 Bd, %2 data bits, parity %3, %4 stop bits")
        .arg(line.BitRate)
        .arg(line.DataSize)
        .arg(QLatin1String(parities[line.Parity <= 5 ? line.Parity : 0]))
        .arg(QLatin1String(stops[line.StopSize <= 3 ? line.StopSize : 0]));
}

void SetKeepAlive(QTcpSocket& socket) {
    // LowDelayOption turns off the coalescing of small writes, so a short request leaves at once.
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const auto fd = static_cast<int>(socket.socketDescriptor());
    // Without a descriptor only Qt's keep-alive flag is set, with the system's timings.
    if (fd < 0) return;
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &KeepAliveIdleSeconds, sizeof(int));
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &KeepAliveIntervalSeconds, sizeof(int));
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &KeepAliveProbes, sizeof(int));
}

}  // namespace

NetworkSerialPort::NetworkSerialPort() {
    repeatTimer.setInterval(RepeatInterval);
    // Every connection has the socket as its context; the destructor disconnects them all before
    // aborting, so the abort cannot call back into a half-destroyed port.
    QObject::connect(&repeatTimer, &QTimer::timeout, &socket, [this] { RaiseIfWaiting(); });
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] {
        Absorb();
        RaiseIfWaiting();
    });
    // A loss can raise both disconnected and errorOccurred; ConnectionLost reports only the first.
    QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [this] {
        ConnectionLost(QStringLiteral("The server closed the connection."));
    });
    QObject::connect(
        &socket, &QTcpSocket::errorOccurred, &socket,
        [this](QAbstractSocket::SocketError) { ConnectionLost(socket.errorString()); });
}

NetworkSerialPort::~NetworkSerialPort() {
    repeatTimer.stop();
    socket.disconnect();
    socket.abort();
}

void NetworkSerialPort::SetBaudRateCode(TBaudRateCode code) {
    baudRateCode = code;
    LineSettingsChanged();
}
void NetworkSerialPort::SetUserBaudRate(quint32 bitsPerSecond) {
    userBaudRate = bitsPerSecond;
    LineSettingsChanged();
}
void NetworkSerialPort::SetParity(TParity value) {
    parity = value;
    LineSettingsChanged();
}
void NetworkSerialPort::SetDataBits(TDataBits bits) {
    dataBits = bits;
    LineSettingsChanged();
}
void NetworkSerialPort::SetStopBits(TStopBits bits) {
    stopBits = bits;
    LineSettingsChanged();
}

TelnetCodec::LineSettings NetworkSerialPort::AskedLine() const {
    const quint32 rate =
        baudRateCode == TBaudRateCode::brUser ? userBaudRate : StandardBitRate(baudRateCode);
    return TelnetCodec::LineSettingsOf(rate, dataBits, parity, stopBits);
}

QString NetworkSerialPort::Where() const {
    // An IPv6 host gets its brackets back, as in "[::1]:502".
    return address.host.contains(u':')
               ? QStringLiteral("[%1]:%2").arg(address.host).arg(address.port)
               : QStringLiteral("%1:%2").arg(address.host).arg(address.port);
}

void NetworkSerialPort::FailOpen(const QString& reason) {
    socket.abort();
    received.clear();
    throw ESerialPortError(reason);
}

void NetworkSerialPort::Open() {
    if (opened) return;
    const ParsedPortName parsed = ParsePortName(portName);
    if (!parsed.network) {
        throw ESerialPortError(parsed.error.isEmpty()
                                   ? QStringLiteral("\"%1\" is not a network port.").arg(portName)
                                   : parsed.error);
    }
    address = *parsed.network;
    // The kind is taken again at every open, since the name may have changed.
    telnet = address.kind == NetworkPortAddress::Kind::Rfc2217;
    modbusTcp = address.kind == NetworkPortAddress::Kind::ModbusTcp;
    framing.Reset();
    lineLostRaised = false;
    QElapsedTimer trying;
    trying.start();
    for (;;) {
        // A fresh codec for each attempt, so negotiation state from a turned-away attempt does not
        // carry over.
        codec = TelnetCodec();
        received.clear();
        ConnectTo(address);
        const QString turnedAway = telnet ? NegotiateLine() : TurnedAway();
        if (turnedAway.isEmpty()) break;
        // A retry is made only while another pause still fits: at 950 ms elapsed, 950 + 100
        // exceeds 1000 and the open fails. A connect that fails outright throws from ConnectTo and
        // is not retried.
        if (trying.elapsed() + RetryPause.count() > RetryWindow.count()) FailOpen(turnedAway);
        Pause(RetryPause);
    }
    // Bytes sent during the connect or negotiation, such as a greeting, are not taken for a reply.
    received.clear();  // nothing before the open is a reply
    opened = true;
    qCInfo(lcLink) << "connected to" << portName;
    repeatTimer.start();
}

void NetworkSerialPort::ConnectTo(const NetworkPortAddress& target) {
    socket.abort();
    // The connect's time, name lookup included, stands for the network's round trip.
    QElapsedTimer handshake;
    handshake.start();
    socket.connectToHost(target.host, target.port);
    const bool connected = WaitFor(
        [this] { return socket.state() == QAbstractSocket::ConnectedState; }, ConnectPatience);
    if (connected) {
        // A 20 ms connect gives an allowance of 50 + 40 = 90 ms.
        roundTrip = std::chrono::milliseconds(handshake.elapsed());
        allowance = 50ms + 2 * roundTrip;
        SetKeepAlive(socket);
        return;
    }
    // WaitFor also ends early when the socket drops; then the socket's error explains why, and
    // otherwise the deadline passed.
    if (socket.error() != QAbstractSocket::UnknownSocketError) FailOpen(socket.errorString());
    FailOpen(QStringLiteral("Connection timed out"));
}

// A server whose line is taken (ser2net serving the device through another accepter, or
// still closing it for the client before) says so and closes at once. The wait for that
// is the connection's round trip and a little more.
QString NetworkSerialPort::TurnedAway() {
    // The condition never holds, so this waits the whole time unless the socket drops first: 60 ms
    // for a 20 ms round trip.
    WaitFor([] { return false; }, 20ms + 2 * roundTrip);
    if (socket.state() == QAbstractSocket::ConnectedState) return {};
    return ClosedWith();
}

QString NetworkSerialPort::ClosedWith() {
    Absorb();
    // What the server said before closing, whitespace collapsed, at most 80 characters.
    const QString said = QString::fromUtf8(received).simplified().left(80);
    received.clear();
    return said.isEmpty()
               ? QStringLiteral("The server at %1 closed the connection.").arg(Where())
               : QStringLiteral("The server at %1 closed the connection: %2").arg(Where(), said);
}

void NetworkSerialPort::Pause(std::chrono::milliseconds pause) {
    // The connection is dropped before the pause; the next pass of Open's loop connects again,
    // while the local event loop keeps events flowing.
    socket.abort();
    QEventLoop loop;
    QTimer::singleShot(pause, &loop, &QEventLoop::quit);
    loop.exec();
}

// The server must take COM port control and set the line as asked; ser2net answers
// within milliseconds, so the rest of the connect time is ample. A server that closes
// the connection is told with what it said; every other failure throws.
QString NetworkSerialPort::NegotiateLine() {
    const TelnetCodec::LineSettings asked = AskedLine();
    // The greeting and the first SetLine leave in one write.
    socket.write(codec.Greeting() + codec.SetLine(asked));
    socket.flush();
    const bool settled = WaitFor(
        [this] {
            return codec.ComPortState() == TelnetCodec::ComPort::Refused ||
                   (codec.ComPortState() == TelnetCodec::ComPort::Accepted && codec.Answered());
        },
        ConnectPatience);
    // A server that closed the connection before settling counts as turned away, and Open may
    // retry.
    if (socket.state() != QAbstractSocket::ConnectedState) return ClosedWith();
    if (codec.ComPortState() == TelnetCodec::ComPort::Refused) {
        FailOpen(
            QStringLiteral("The server at %1 refused COM port control (RFC 2217).").arg(Where()));
    }
    if (!settled) {
        FailOpen(QStringLiteral("The server at %1 did not confirm the line settings (RFC 2217).")
                     .arg(Where()));
    }
    // Reached only when settled held with COM port control accepted, so Answered holds a value.
    if (*codec.Answered() != asked) {
        FailOpen(QStringLiteral("The server at %1 set the line to %2 instead of %3.")
                     .arg(Where(), LineText(*codec.Answered()), LineText(asked)));
    }
    return {};
}

bool NetworkSerialPort::WaitFor(const std::function<bool()>& done,
                                std::chrono::milliseconds patience) {
    if (done()) return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The wait also ends as soon as the socket becomes unconnected, without waiting out the
    // deadline.
    auto check = [&] {
        if (done() || socket.state() == QAbstractSocket::UnconnectedState) loop.quit();
    };
    QObject::connect(&socket, &QTcpSocket::connected, &loop, check);
    // Queued, so the check runs after the constructor's readyRead handler has fed the bytes
    // through Absorb and the codec.
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, check, Qt::QueuedConnection);
    QObject::connect(&socket, &QTcpSocket::stateChanged, &loop, check);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    deadline.start(patience);
    loop.exec();
    // The answer is the condition itself, not how the loop ended.
    return done();
}

void NetworkSerialPort::Close() {
    repeatTimer.stop();
    const bool was = opened;
    opened = false;
    // A pending line check is dropped; the queued SetLine sees opened false and sends nothing.
    lineCheckPending = false;
    received.clear();
    framing.Reset();
    // ConnectionLost ignores signals from this abort, as opened is already false.
    socket.abort();
    if (was) qCInfo(lcLink) << "disconnected from" << portName;
}

// Told once: a closed connection raises an error and a disconnection, one after the other.
void NetworkSerialPort::ConnectionLost(const QString& reason) {
    // lineLostRaised is cleared only by the next Open.
    if (!opened || lineLostRaised) return;
    lineLostRaised = true;
    qCWarning(lcLink) << "connection lost:" << reason;
    RaiseLineLost(reason);
}

void NetworkSerialPort::Absorb() {
    const QByteArray wire = socket.readAll();
    if (wire.isEmpty()) return;
    // In Modbus TCP only the awaited transaction's reply comes through, rebuilt as an RTU frame
    // with its CRC.
    if (modbusTcp) {
        received += framing.Unwrap(wire);
        return;
    }
    if (!telnet) {
        received += wire;
        return;
    }
    // Telnet commands are taken out of the data, and the codec's answers to the server's commands
    // are sent back.
    received += codec.Decode(wire);
    const QByteArray replies = codec.TakeReplies();
    if (!replies.isEmpty()) socket.write(replies);
    // Only a change made while open is checked here; the open's own answer is checked in
    // NegotiateLine.
    if (lineCheckPending && codec.Answered()) CheckAnsweredLine();
}

void NetworkSerialPort::RaiseIfWaiting() {
    if (opened && !received.isEmpty()) RaiseDataArrival(static_cast<int>(received.size()));
}

// Settings come one after the other; they go to the server together, once.
void NetworkSerialPort::LineSettingsChanged() {
    // Before the open the settings are only stored and reach the server through NegotiateLine; raw
    // TCP and Modbus TCP have no far line to set.
    if (!opened || !telnet || lineCheckPending) return;
    lineCheckPending = true;
    // A zero-time shot runs once the current calls return to the event loop, so SetParity followed
    // by SetStopBits sends a single SetLine carrying both.
    QTimer::singleShot(0, &socket, [this] {
        if (!opened) return;
        socket.write(codec.SetLine(AskedLine()));
        socket.flush();
    });
}

void NetworkSerialPort::CheckAnsweredLine() {
    lineCheckPending = false;
    const TelnetCodec::LineSettings asked = AskedLine();
    // A line set otherwise than asked counts as a lost line.
    if (*codec.Answered() == asked) return;
    ConnectionLost(QStringLiteral("The server at %1 set the line to %2 instead of %3.")
                       .arg(Where(), LineText(*codec.Answered()), LineText(asked)));
}

int NetworkSerialPort::Read(quint8* buffer, int count) {
    // Gives at most what is waiting: 0 when received is empty.
    const int n = std::min<int>(count, static_cast<int>(received.size()));
    std::memcpy(buffer, received.constData(), static_cast<size_t>(n));
    received.remove(0, n);
    return n;
}

int NetworkSerialPort::Peek(quint8* buffer, int count) {
    const int n = std::min<int>(count, static_cast<int>(received.size()));
    std::memcpy(buffer, received.constData(), static_cast<size_t>(n));
    return n;
}

void NetworkSerialPort::Write(const quint8* data, int count) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), count);
    const QByteArray wire = OnTheWire(bytes);
    // A write on a closed port, or one the socket takes only in part, throws.
    if (!opened || socket.write(wire) != wire.size()) {
        throw ESerialPortError(socket.errorString());
    }
    socket.flush();
}

QByteArray NetworkSerialPort::OnTheWire(QByteArrayView bytes) {
    if (telnet) return TelnetCodec::Escape(bytes);
    if (!modbusTcp) return bytes.toByteArray();
    // Wrap cuts the last two bytes as the CRC, so each Write must carry one whole RTU frame.
    QByteArray frame = framing.Wrap(bytes);
    if (frame.isEmpty())
        throw ESerialPortError(QStringLiteral("Modbus TCP carries whole frames only."));
    return frame;
}

// What is waiting goes, and what the socket holds but has not yet told of.
void NetworkSerialPort::DiscardInput() {
    // In Modbus TCP this runs the socket's bytes through the framing, so an awaited reply among
    // them also ends the wait for its transaction.
    Absorb();
    received.clear();
}
