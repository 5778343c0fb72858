// The gateway communicator's read cycle and whole-configuration jobs on a line with
// a clock: each reply comes in order, at once or late (up to LatestReplyMs after its
// request), twice, cut, spoiled or never, and the gateway may acknowledge a write
// without keeping it. Whatever the order: a read is never taken for another block's,
// and a rewrite reported whole is what the gateway holds.
#include "channels/rx_sensor.h"
#include "channels/sensor_list.h"
#include "channels/tx_sensor.h"
#include "gateway/gwy_komunikator.h"
#include "gateway/register_codec.h"
#include "link/crc16.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/fake_gateway.h"
#include "tests/support/observed_links.h"

#include <QCoreApplication>

#include <cstdlib>
#include <deque>

namespace {

// Random bytes that never complete a well-formed frame, alone or after the bytes
// already waiting: one that did would be taken as the gateway's, as on any RTU line.
QByteArray Noise(const QByteArray& waiting, QByteArray bytes) {
    const QByteArray line = waiting + bytes;
    if (bytes.isEmpty() || line.size() < 3) return bytes;
    const auto body = std::span(reinterpret_cast<const quint8*>(line.constData()),
                                static_cast<size_t>(line.size() - 2));
    const quint16 crc = Crc16Modbus(body);
    if (static_cast<quint8>(line[line.size() - 2]) == (crc & 0xFF) &&
        static_cast<quint8>(line[line.size() - 1]) == (crc >> 8))
        bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 1);
    return bytes;
}

}  // namespace

// The link's timer wants an application; the replay program has its own.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Later than a reply is awaited at 115200 Bd (600 ms), within the rest after it.
    constexpr qint64 LatestReplyMs = 1100;
    FuzzInput input(data, size);
    auto owned = std::make_unique<FakeSerialPort>();
    FakeSerialPort* port = owned.get();
    FakeGateway gateway(*port);
    // Every register holds its own number, so a reply taken for another block shows.
    for (size_t address = 0; address < gateway.registers.size(); ++address)
        gateway.registers[address] = static_cast<quint16>(address);
    gateway.registers[900] = gateway.registers[960] = 255;  // both change stacks empty

    auto rx = TSensorList::MakeChannels<TRxEnOcSensor>();
    auto tx = TSensorList::MakeChannels<TTxEnOcSensor>();
    ObservedGateway link(std::move(owned));
    link.RxList = rx.get();
    link.TxList = tx.get();
    link.onReadAnswer = [&](quint16 start, std::span<const quint16> words) {
        for (size_t i = 0; i < words.size(); ++i) {
            if (words[i] != gateway.registers[start + i]) std::abort();  // another block's words
        }
    };
    std::vector<quint16> rewritten;  // the Tx words a rewrite asked for
    bool reportedWhole = false;
    link.AddProgressHandler([&](const TMessage&, int percent) { reportedWhole = percent == 100; },
                            &reportedWhole);
    link.Connect();

    struct Reply {
        QByteArray bytes;
        qint64 sentMs;
    };
    std::deque<Reply> onTheLine;  // replies on their way, oldest first
    qint64 now = 0;
    bool forgetNextWrite = false;
    int requests = 0;
    auto oldest = [&]() -> QByteArray {
        while (!onTheLine.empty() && now - onTheLine.front().sentMs > LatestReplyMs)
            onTheLine.pop_front();  // later than any reply comes: it never will
        if (onTheLine.empty()) return {};
        QByteArray bytes = onTheLine.front().bytes;
        onTheLine.pop_front();
        return bytes;
    };
    while (!input.Empty()) {
        const quint8 action = input.Byte();
        switch (action % 8) {
            case 0:
                now += link.Interval().count();
                link.TimerTick();
                break;
            case 1: now += input.Byte() * 5; break;
            case 2: oldest(); break;  // lost
            case 3: {
                const QByteArray bytes = oldest();
                port->Deliver(bytes.left(input.Byte() % (bytes.size() + 1)));
                break;
            }
            case 4: {
                const QByteArray bytes = oldest();
                port->Deliver(bytes);
                port->Deliver(bytes);
                break;
            }
            case 5: port->Deliver(Noise(port->input, input.Piece(220))); break;
            case 6:
                if (input.Byte() % 2) {
                    forgetNextWrite = true;
                } else if (link.State() != TGWYKomunikator::WriteJobs) {
                    tx->Get<TTxEnOcSensor>(input.Byte() % 40)->SetIDNumber("01-8A-2B-3C");
                    rewritten.clear();
                    for (int n = 0; n < 40; ++n) {
                        const auto words = RegisterCodec::TxWords(*tx->Get<TTxEnOcSensor>(n));
                        rewritten.insert(rewritten.end(), words.begin(), words.end());
                    }
                    reportedWhole = false;
                    link.RewriteTxChannels(*tx);
                }
                break;
            default: port->Deliver(oldest()); break;
        }
        // A request that went out is answered by the gateway at once; when its reply
        // reaches the link is up to the line.
        if (port->written.size() != requests) {
            requests = port->written.size();
            const std::vector<quint16> before = gateway.registers;
            onTheLine.push_back({gateway.Reply(), now});
            if (forgetNextWrite && gateway.LastRequest().function != 3) {
                gateway.registers = before;
                forgetNextWrite = false;
            }
        }
        if (reportedWhole) {
            for (size_t i = 0; i < rewritten.size(); ++i) {
                if (gateway.registers[5000 + i] != rewritten[i]) std::abort();
            }
            reportedWhole = false;
        }
    }
    return 0;
}
