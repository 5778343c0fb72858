/*
 * Builds and opens the console's gateway session, and prints the link counters when a run fails.
 * MakeGatewaySession checks the speed first, then sets every line option on the session's link
 * before anything opens the port; ConnectGateway is the step that opens it and turns a port error
 * into text on err.
 */
#include "cli/gateway_session.h"

#include "gateway/gwy_komunikator.h"
#include "gateway/register_map.h"
#include "link/link_texts.h"
#include "link/named_port.h"

std::unique_ptr<GatewaySession> MakeGatewaySession(const LinkOptions& link, QTextStream& err) {
    if (!GatewayMap::OffersBitRate(link.BaudRate)) {
        err << "veltrosa-cli: " << link.BaudRate << " Bd is not a speed the gateway offers\n";
        return nullptr;
    }
    auto session = std::make_unique<GatewaySession>(std::make_unique<NamedPort>());
    TGWYKomunikator* gateway = &session->Link();
    gateway->SetPortName(link.Port);
    gateway->SetBitRate(link.BaudRate);
    gateway->SetParity(link.Parity);
    // Any stop bits setting other than two is passed on as one.
    gateway->SetStopBits(link.Stopbits == TStopBits::Two ? TStopBits::Two : TStopBits::One);
    gateway->SetSlaveAddress(link.Address);
    gateway->SetReplyTimeout(link.Timeout);
    return session;
}

bool ConnectGateway(TGWYKomunikator& gateway, QTextStream& err) {
    try {
        gateway.Connect();
        return true;
    } catch (const ESerialPortError& e) {
        err << LinkTexts::ConnectionFailed << '\n';
        // The hint line appears only when the error carries one; the error's own text always
        // follows it.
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
