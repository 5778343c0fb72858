// The firmware image as loaded from a file, and the boot loader engine judging
// whatever comes back while it programs the image: random bytes in random pieces
// between its ticks.
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/fake_serial_port.h"
#include "updater/boot_loader_engine.h"
#include "updater/firmware_image.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    FuzzInput input(data, size);
    const QByteArray imageBytes = input.Piece(255) + input.Piece(255);
    const QString path = dir.filePath(QStringLiteral("image.bin"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(imageBytes);
    }
    FirmwareImage image;
    const FirmwareImage::Load loaded = image.LoadFile(path);
    (void)FirmwareImage::Message(loaded, path);

    auto owned = std::make_unique<FakeSerialPort>();
    FakeSerialPort* port = owned.get();
    qint64 now = 0;
    TBootLoaderEngine engine(std::move(owned), [&now] { return now; });
    engine.SetImage(image.Loaded() ? image.Bytes() : QByteArray(300, '\x5a'), path);
    engine.Connect();
    engine.StartProgramming();
    for (int ticks = 0; !input.Empty() && ticks < 400; ++ticks) {
        const quint8 action = input.Byte();
        if (action & 1) port->Deliver(input.Piece(260));
        if (action & 2) port->Announce(input.Byte());
        now += 10 * (action >> 2);
        engine.Tick();
    }
    engine.Disconnect();
    return 0;
}
