#include "cli/register_session.h"

#include "link/link_texts.h"
#include "link/system_serial_port.h"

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

std::optional<RegisterAnswer> RegisterSession::Exchange(const std::function<void()>& send) {
    for (int attempt = 0; attempt <= options.Retries && !lineLost; ++attempt) {
        if (TryOnce(send)) {
            return answer;
        }
        if (!judged && attempt < options.Retries) Rest();
    }
    // Nothing more will be sent, so an unanswered last try is counted now.
    SettleUnansweredRequest();
    return std::nullopt;
}

bool RegisterSession::TryOnce(const std::function<void()>& send) {
    judged = false;
    accepted = false;
    answer = {};
    send();

    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(options.Timeout);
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

bool RegisterSession::CheckAnswer(TCommFrame& answer) {
    accepted = TModbusKomunikator::CheckAnswer(answer);
    judged = true;
    loop.quit();
    return accepted;
}

void RegisterSession::DoRegisters(quint8 function, quint16 address,
                                  std::span<const quint16> words) {
    TModbusKomunikator::DoRegisters(function, address, words);
    answer.Address = address;
    answer.Words.assign(words.begin(), words.end());
}

// The device is gone: no try is left to wait for.
void RegisterSession::LineLost(const QString& reason) {
    TModbusKomunikator::LineLost(reason);
    lineLost = true;
    loop.quit();
}

std::unique_ptr<RegisterSession> OpenRegisterSession(const LinkOptions& options, QTextStream& err) {
    auto session = std::make_unique<RegisterSession>(std::make_unique<SystemSerialPort>(), options);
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
