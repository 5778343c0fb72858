#include "cli/gateway_session.h"

#include "channels/tx_sensor.h"
#include "link/link_texts.h"
#include "link/system_serial_port.h"

std::unique_ptr<TGWYKomunikator> MakeGatewaySession(const LinkOptions& link, QTextStream& err) {
    const int position =
        link.BaudRate % 100 == 0
            ? TGWYKomunikator::IndexOfBaudRate(static_cast<int>(link.BaudRate / 100))
            : -1;
    if (position < 0) {
        err << "veltrosa-cli: " << link.BaudRate << " Bd is not a speed the gateway offers\n";
        return nullptr;
    }
    auto gateway = std::make_unique<TGWYKomunikator>(std::make_unique<SystemSerialPort>());
    gateway->SetPortName(link.Port);
    gateway->SetBaudIndex(position);
    gateway->SetParityIndex(static_cast<int>(link.Parity));
    gateway->SetStopbitsIndex(link.Stopbits == TStopBits::Two ? 1 : 0);
    gateway->SetSlaveAddress(link.Address);
    gateway->SetReplyTimeout(link.Timeout);
    return gateway;
}

RecordedSession MakeRecordedSession(const LinkOptions& link, QTextStream& err) {
    RecordedSession session{TSensorList::MakeChannels<TRxEnOcSensor>(),
                            TSensorList::MakeChannels<TTxEnOcSensor>(),
                            MakeGatewaySession(link, err)};
    if (session.Gateway) {
        session.Gateway->RxList = session.Rx.get();
        session.Gateway->TxList = session.Tx.get();
    }
    return session;
}

bool ConnectGateway(TGWYKomunikator& gateway, QTextStream& err) {
    try {
        gateway.Connect();
        return true;
    } catch (const ESerialPortError& e) {
        err << LinkTexts::ConnectionFailed << '\n';
        if (!e.Hint().isEmpty()) err << e.Hint() << '\n';
        err << e.what() << '\n';
        return false;
    }
}

void PrintLinkFailure(const TKomunikator& link, QTextStream& err) {
    PrintLinkCounts(link.Counts(), err);
}

void PrintLinkCounts(const TPocitadloCounts& counts, QTextStream& err) {
    err << counts.StatusText << '\n';
    err << "Tx = " << counts.Tx << "  Rx = " << counts.Rx << "  Err = " << counts.Err << '\n';
}
