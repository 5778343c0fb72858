// The link's reply judging: a request, then random bytes arriving in random
// pieces, some announced with counts that do not match what is waiting. The
// traffic texts of every frame are made as well.
#include "link/bus_frame_text.h"
#include "link/modbus_komunikator.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/fake_serial_port.h"
#include "tests/support/observed_links.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    auto owned = std::make_unique<FakeSerialPort>();
    FakeSerialPort* port = owned.get();
    ObservedModbus modbus(std::move(owned));
    qint64 now = 0;
    modbus.SetTrafficClock([&now] { return now; });
    modbus.SetTrafficHandler([](const TBusFrame& frame) {
        (void)BusFrameText::Line(frame);
        (void)BusFrameText::IsError(frame);
    });
    modbus.onReadAnswer = [](quint16, std::span<const quint16> words) {
        if (words.size() > 127) std::abort();  // more than one reply can carry
    };
    modbus.Open();
    while (!input.Empty()) {
        const quint8 action = input.Byte();
        now += action;
        switch (action % 5) {
            case 0: modbus.ReadRegisters(input.Word(), input.Byte() % 126); break;
            case 1: modbus.WriteRegister(input.Word(), input.Word()); break;
            case 2: port->Deliver(input.Piece(300)); break;
            case 3: port->Announce(input.Byte()); break;
            default: modbus.SettleUnansweredRequest(); break;
        }
    }
    const TPocitadloCounts& counts = modbus.Counts();
    if (counts.Rx > counts.Tx) std::abort();  // a reply is only accepted to a request
    return 0;
}
