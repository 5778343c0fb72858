// Network port names and the telnet layer of RFC 2217 under arbitrary bytes: a name
// is a good address or refused with a reason; the telnet stream, cut anywhere, never
// hands up more data than came, answers only well-formed negotiation, and any data
// escaped on the way out comes back whole.
#include "link/network_port_name.h"
#include "link/telnet_codec.h"
#include "tests/fuzz/fuzz_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
