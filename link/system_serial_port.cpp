#include "link/system_serial_port.h"

#include "link/port_path.h"
#include "link/port_permission.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Well inside the 200 ms within which waiting bytes must be announced again.
constexpr auto RepeatInterval = 100ms;
// A reply is at most 256 bytes. Without a bound QSerialPort reserves 32 KiB for
// every read however few bytes come, and a reply read in pieces grows and trims
// the heap each time; anything past the bound waits in the system's queue.
constexpr qint64 ReadBufferBytes = 4096;

QSerialPort::Parity ToQt(TParity parity) {
    switch (parity) {
        case TParity::Odd: return QSerialPort::OddParity;
        case TParity::Even: return QSerialPort::EvenParity;
        case TParity::Mark: return QSerialPort::MarkParity;
        case TParity::Space: return QSerialPort::SpaceParity;
        case TParity::None: break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits ToQt(TStopBits bits) {
    switch (bits) {
        case TStopBits::OneAndHalf: return QSerialPort::OneAndHalfStop;
        case TStopBits::Two: return QSerialPort::TwoStop;
        case TStopBits::One: break;
    }
    return QSerialPort::OneStop;
}

QSerialPort::FlowControl ToQt(TFlowControl flow) {
    switch (flow) {
        case TFlowControl::RtsCts: return QSerialPort::HardwareControl;
        case TFlowControl::XonXoff: return QSerialPort::SoftwareControl;
        case TFlowControl::None: break;
    }
    return QSerialPort::NoFlowControl;
}

// QSerialPort locks a port with a file named LCK.. and the port's path, /dev/ left off;
// a name past the system's limit cannot be made, whoever holds the port.
bool LockNameFits(const QString& path) {
    static const QString Devices = QStringLiteral("/dev/");
    const QString name = path.startsWith(Devices) ? path.mid(Devices.size()) : path;
    return QFile::encodeName(name).size() + 5 <= NAME_MAX;
}

// Why the port did not open. The port's lock can fail for other reasons than the port's
// rights: the group is named only when the rights refuse. Rights that allow the port
// while the system refuses it mean another program holds it: its lock is taken, or the
// device is open for that program alone.
ESerialPortError OpenFailure(QSerialPort& port, const QString& path) {
    const QString reason = port.errorString();
    const bool refused = port.error() == QSerialPort::PermissionError;
    const bool denied = refused &&
                        ::access(QFile::encodeName(path).constData(), R_OK | W_OK) != 0 &&
                        errno == EACCES;
    port.clearError();
    if (denied) return ESerialPortError(reason, PortPermissionHint(path));
    if (refused && LockNameFits(path)) {
        return ESerialPortError(QStringLiteral("The port is in use by another program."));
    }
    return ESerialPortError(reason);
}

}  // namespace

SystemSerialPort::SystemSerialPort() {
    repeatTimer.setInterval(RepeatInterval);
    port.setReadBufferSize(ReadBufferBytes);
    QObject::connect(&port, &QSerialPort::readyRead, &port, [this] { RaiseIfWaiting(); });
    QObject::connect(&repeatTimer, &QTimer::timeout, &port, [this] {
        if (HungUp()) {
            RaiseLineLost(QString::fromLatin1(DeviceWentAway));
            return;
        }
        RaiseIfWaiting();
    });
    // QSerialPort names a lost device by whatever errno it last saw, which for a
    // pseudo-terminal whose other side closed is "Resource temporarily unavailable".
    // What happened is plain whatever the text: the device went away.
    QObject::connect(&port, &QSerialPort::errorOccurred, &port,
                     [this](QSerialPort::SerialPortError error) {
                         if (error == QSerialPort::ResourceError && port.isOpen())
                             RaiseLineLost(QString::fromLatin1(DeviceWentAway));
                     });
}

SystemSerialPort::~SystemSerialPort() {
    repeatTimer.stop();
    port.close();
}

// QSerialPort takes a bare name for /dev/NAME; the path is kept to look at the file.
void SystemSerialPort::SetPortName(const QString& name) {
    port.setPortName(name);
    path = name.isEmpty() || name.contains(u'/') ? name : QStringLiteral("/dev/") + name;
}
void SystemSerialPort::SetBaudRateCode(TBaudRateCode code) {
    baudRateCode = code;
    ApplyBaudRate();
}
void SystemSerialPort::SetUserBaudRate(quint32 bitsPerSecond) {
    userBaudRate = bitsPerSecond;
    ApplyBaudRate();
}
void SystemSerialPort::SetParity(TParity parity) { port.setParity(ToQt(parity)); }
void SystemSerialPort::SetDataBits(TDataBits bits) {
    port.setDataBits(static_cast<QSerialPort::DataBits>(bits));
}
void SystemSerialPort::SetStopBits(TStopBits bits) { port.setStopBits(ToQt(bits)); }
void SystemSerialPort::SetFlowControl(TFlowControl flow) { port.setFlowControl(ToQt(flow)); }

// QSerialPort keeps the settings of a closed port and applies them when it opens.
void SystemSerialPort::ApplyBaudRate() {
    const quint32 bitRate =
        baudRateCode == TBaudRateCode::brUser ? userBaudRate : StandardBitRate(baudRateCode);
    if (bitRate > 0) {
        port.setBaudRate(static_cast<qint32>(bitRate));
    }
}

// A setting the line cannot take makes the open fail. Only a character device is
// opened: QSerialPort would open a disk or a plain file read-write just the same.
void SystemSerialPort::Open() {
    if (const auto why = WhyNotASerialPort(path)) throw ESerialPortError(*why);
    if (!port.open(QIODevice::ReadWrite)) throw OpenFailure(port, path);
    wakeAfter = 1;  // QSerialPort opens with VMIN 0, which polls the same as 1
    repeatTimer.start();
}

void SystemSerialPort::Close() {
    repeatTimer.stop();
    port.close();
}

bool SystemSerialPort::IsOpen() const { return port.isOpen(); }

int SystemSerialPort::BytesWaiting() const { return static_cast<int>(port.bytesAvailable()); }

int SystemSerialPort::Read(quint8* buffer, int count) {
    const qint64 got = port.read(reinterpret_cast<char*>(buffer), count);
    return got < 0 ? 0 : static_cast<int>(got);
}

int SystemSerialPort::Peek(quint8* buffer, int count) {
    const qint64 got = port.peek(reinterpret_cast<char*>(buffer), count);
    return got < 0 ? 0 : static_cast<int>(got);
}

void SystemSerialPort::Write(const quint8* data, int count) {
    if (port.write(reinterpret_cast<const char*>(data), count) != count) {
        const QString reason = port.errorString();
        port.clearError();
        throw ESerialPortError(reason);
    }
}

void SystemSerialPort::DiscardInput() {
    port.clear(QSerialPort::Input);  // the system's queue and the port's own buffer
}

// A terminal in raw mode with VTIME 0 reports itself readable only once VMIN bytes
// are queued, and reads stay non-blocking: a reply that trickles in a few bytes
// at a time wakes the reader once instead of a score of times.
void SystemSerialPort::WakeAfter(int bytes) {
    const int count = std::clamp(bytes, 1, 255);  // VMIN is one byte wide
    if (count == wakeAfter || !port.isOpen()) return;
    termios line{};
    if (::tcgetattr(port.handle(), &line) != 0) return;
    line.c_cc[VMIN] = static_cast<cc_t>(count);
    line.c_cc[VTIME] = 0;
    if (::tcsetattr(port.handle(), TCSANOW, &line) == 0) wakeAfter = count;
}

void SystemSerialPort::Gather() {
    int queued = 0;
    // Asked to wait with nothing queued, QSerialPort would note a timeout as its error.
    if (!port.isOpen() || ::ioctl(port.handle(), FIONREAD, &queued) != 0 || queued <= 0) return;
    // Fewer bytes than VMIN leave the line unreadable to a poll: they are taken with
    // VMIN 1, and the reader waits as long as before afterwards.
    const int awaited = wakeAfter;
    WakeAfter(1);
    gathering = true;
    port.waitForReadyRead(0);
    gathering = false;
    WakeAfter(awaited);
}

void SystemSerialPort::RaiseIfWaiting() {
    if (gathering) return;
    if (port.isOpen() && port.bytesAvailable() > 0) {
        RaiseDataArrival(static_cast<int>(port.bytesAvailable()));
    }
}

// A device that went away (a USB adapter pulled out, a pseudo-terminal's other
// side closed) hangs the line up: its reads then end without data and without an
// error, so QSerialPort never reports it. The line tells by itself.
bool SystemSerialPort::HungUp() const {
    if (!port.isOpen() || port.handle() < 0) return false;
    pollfd line{port.handle(), 0, 0};
    return ::poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}
