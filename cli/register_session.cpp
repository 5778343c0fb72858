/*
 * Wraps the Modbus master so a command can ask one question and block until it is answered. Each
 * try sends the request and runs a local event loop. The loop is quit by the overridden reply
 * check, by line loss or by a timer. The flags judged, accepted and lineLost are set in those
 * callbacks and read by Exchange to decide whether to return, rest or try again.
 */
#include "cli/register_session.h"

#include "link/link_texts.h"
#include "link/named_port.h"

#include <QTimer>

RegisterSession::RegisterSession(std::unique_ptr<SerialPort> port, const LinkOptions& linkOptions)
    : TModbusKomunikator(std::move(port)), options(linkOptions) {
    TCommSettings settings;
    settings.PortName = options.Port;
    settings.Parity = options.Parity;
    settings.Stopbits = options.Stopbits;
    settings.UserBaudRate = options.BaudRate;
    SetSettings(settings);
    SetSlaveAddress(options.Address);
}

std::optional<RegisterAnswer> RegisterSession::Exchange(const ModbusRtu::Request& request) {
    // With Retries at 2 the request is sent up to three times, and a lost line ends the loop at
    // once.
    for (int attempt = 0; attempt <= options.Retries && !lineLost; ++attempt) {
        if (TryOnce(request)) {
            return answer;
        }
        // Rest follows only a try that got no reply at all, and never follows the last try.
        if (!judged && attempt < options.Retries) Rest();
    }
    // Nothing more will be sent, so an unanswered last try is counted now.
    SettleUnansweredRequest();
    return std::nullopt;
}

bool RegisterSession::TryOnce(const ModbusRtu::Request& request) {
    judged = false;
    accepted = false;
    // The flags are cleared before Send, so nothing from an earlier try can be taken for this one.
    answer = {};
    Send(request);

    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(options.Timeout + ReplyAllowance());
    // If a reply or a line loss was already handled during Send, nothing is left to quit the loop,
    // so it is skipped rather than waiting out the whole timeout.
    if (!judged && !lineLost) {
        loop.exec();
    }
    return accepted;
}

// An unanswered try is given up, and the line left quiet for a reply time: a late
// reply, dropped meanwhile, cannot be taken for the next try's.
void RegisterSession::Rest() {
    SettleUnansweredRequest();
    QTimer rest;
    rest.setSingleShot(true);
    QObject::connect(&rest, &QTimer::timeout, &loop, &QEventLoop::quit);
    rest.start(options.Timeout);
    if (!lineLost) loop.exec();
}

TKomunikator::Verdict RegisterSession::CheckAnswer(const TCommFrame& frame) {
    const Verdict verdict = TModbusKomunikator::CheckAnswer(frame);
    const ModbusReply& reply = LastReply();
    accepted = reply.Status == ModbusStatus::Ok;
    // Only a reply with Ok status replaces the answer; a rejected reply still ends the try, but
    // TryOnce then returns false.
    if (accepted) answer = {reply.Address, reply.Words};
    judged = true;
    loop.quit();
    return verdict;
}

void RegisterSession::LineLost(const QString& reason) {
    TModbusKomunikator::LineLost(reason);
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
