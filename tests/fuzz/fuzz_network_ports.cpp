// Network port names, the telnet layer of RFC 2217 and Modbus TCP's framing under
// arbitrary bytes: a name is a good address or refused with a reason; the telnet
// stream, cut anywhere, never hands up more data than came, answers only well-formed
// negotiation, and any data escaped on the way out comes back whole; the Modbus TCP
// stream hands up at most one whole frame with a good CRC for each request sent.
#include "link/modbus_rtu.h"
#include "link/modbus_tcp_framing.h"
#include "link/network_port_name.h"
#include "link/telnet_codec.h"
#include "tests/fuzz/fuzz_input.h"

#include <QLoggingCategory>

#include <cstdlib>

namespace {

void ModbusTcpStream(FuzzInput input) {
    ModbusTcpFraming framing;
    int awaited = 0;
    while (!input.Empty()) {
        if (input.Byte() & 1) {
            framing.Wrap(ModbusRtu::ReadRequest(1, input.Word(), 1));
            awaited = 1;
        }
        const QByteArray up = framing.Unwrap(input.Piece(64));
        if (up.isEmpty()) continue;
        if (--awaited < 0 || up.size() < 4 || !ModbusRtu::CrcMatches(up)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A dropped stream is warned of each time; here that is every other input.
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("veltrosa.link.warning=false"));
        return true;
    }();
    (void)quiet;
    ModbusTcpStream(FuzzInput(data, size));
    FuzzInput input(data, size);
    const ParsedPortName name = ParsePortName(input.Text(80));
    if (name.network && (name.network->port == 0 || name.network->host.isEmpty())) std::abort();
    if (name.network && !name.error.isEmpty()) std::abort();

    TelnetCodec codec;
    codec.Greeting();
    while (!input.Empty()) {
        const QByteArray piece = input.Piece(64);
        if (codec.Decode(piece).size() > piece.size()) std::abort();
        const QByteArray replies = codec.TakeReplies();
        if (replies.size() % 3 != 0) std::abort();
        for (qsizetype at = 0; at < replies.size(); at += 3) {
            const auto verb = static_cast<quint8>(replies[at + 1]);
            if (static_cast<quint8>(replies[at]) != TelnetCodec::Iac || verb < TelnetCodec::Will ||
                verb > TelnetCodec::Dont)
                std::abort();
        }
    }
    const QByteArray sent(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (TelnetCodec().Decode(TelnetCodec::Escape(sent)) != sent) std::abort();
    return 0;
}
