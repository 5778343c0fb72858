#include "cli/register_session.h"

#include "link/link_texts.h"
#include "link/named_port.h"

#include <QTimer>

RegisterSession::RegisterSession(std::unique_ptr<SerialPort> port, const LinkOptions& linkOptions)
    : master(std::move(port)), options(linkOptions) {
    TCommSettings settings;
    settings.PortName = options.Port;
    settings.Parity = options.Parity;
    settings.Stopbits = options.Stopbits;
    settings.UserBaudRate = options.BaudRate;
    master.SetSettings(settings);
    master.SetSlaveAddress(options.Address);
    master.SetReplyHandler([this](const ModbusReply& reply) { TakeReply(reply); });
    master.SetLineLostHandler([this](const QString&) { LineLost(); });
}

std::optional<RegisterAnswer> RegisterSession::Exchange(const ModbusRtu::Request& request) {
    for (int attempt = 0; attempt <= options.Retries && !lineLost; ++attempt) {
        if (TryOnce(request)) {
            return answer;
        }
        if (!judged && attempt < options.Retries) Rest();
    }
    // Nothing more will be sent, so an unanswered last try is counted now.
    master.SettleUnansweredRequest();
    return std::nullopt;
}

bool RegisterSession::TryOnce(const ModbusRtu::Request& request) {
    judged = false;
    accepted = false;
    answer = {};
    master.Send(request);

    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(options.Timeout + master.ReplyAllowance());
    if (!judged && !lineLost) {
        loop.exec();
    }
    return accepted;
}

// An unanswered try is given up, and the line left quiet for a reply time: a late
// reply, dropped meanwhile, cannot be taken for the next try's.
void RegisterSession::Rest() {
    master.SettleUnansweredRequest();
    QTimer rest;
    rest.setSingleShot(true);
    QObject::connect(&rest, &QTimer::timeout, &loop, &QEventLoop::quit);
    rest.start(options.Timeout);
    if (!lineLost) loop.exec();
}

// Bytes past the reply are dropped and the try goes on waiting; any other reply ends it.
void RegisterSession::TakeReply(const ModbusReply& reply) {
    if (reply.Status == ModbusStatus::Overlong) return;
    accepted = reply.Status == ModbusStatus::Ok;
    if (accepted) answer = {reply.Address, reply.Words};
    judged = true;
    loop.quit();
}

// The device is gone: no try is left to wait for.
void RegisterSession::LineLost() {
    lineLost = true;
    loop.quit();
}

std::unique_ptr<RegisterSession> OpenRegisterSession(const LinkOptions& options, QTextStream& err) {
    auto session = std::make_unique<RegisterSession>(std::make_unique<NamedPort>(), options);
    try {
        session->Open();
    } catch (const ESerialPortError& e) {
        err << LinkTexts::ConnectionFailed << '\n';
        if (!e.Hint().isEmpty()) err << e.Hint() << '\n';
        err << e.what() << '\n';
        return nullptr;
    }
    return session;
}
