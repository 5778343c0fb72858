// The configuration file as a load reads it, whole, and a channel pasted from
// the clipboard.
#include "channels/rx_sensor.h"
#include "channels/sensor_list.h"
#include "channels/tx_sensor.h"
#include "files/configuration_file.h"
#include "tests/fuzz/fuzz_input.h"

#include <QFile>
#include <QTemporaryDir>

using namespace ConfigurationFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One temporary directory serves the whole run, so every input overwrites the same fuzz.xml.
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = dir.filePath(QStringLiteral("fuzz.xml"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(bytes);
    }
    // The QFile closed at the end of the block above, so all written bytes are on disk before the
    // load reads the path.
    if (auto loaded = LoadWholeFile(path)) {
        (void)SaveReport(*loaded->Rx, *loaded->Tx);
        (void)ClipboardText(*loaded->Rx->GetSensor(0), Kind::Rx);
    }
    for (Kind kind : {Kind::Rx, Kind::Tx}) {
        QDomDocument holder;
        // The same bytes are tried again as clipboard text, once as an Rx and once as a Tx
        // channel.
        const QDomElement channel = ClipboardChannel(QString::fromUtf8(bytes), kind, holder);
        if (channel.isNull()) continue;
        TRxEnOcSensor rx(0);
        TTxEnOcSensor tx(0);
        // The record matching the kind is read through the common base, and its values are judged
        // only after a successful read.
        TCustomSensor& record = kind == Kind::Rx ? static_cast<TCustomSensor&>(rx) : tx;
        if (record.ReadFromXml(channel)) (void)ValuesAcceptable(record);
    }
    return 0;
}
