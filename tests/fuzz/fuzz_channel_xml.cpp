// A channel record's XML reading: any document's first element read into an Rx
// and a Tx record, which must then write themselves without fault.
#include "channels/rx_sensor.h"
#include "channels/tx_sensor.h"
#include "tests/fuzz/fuzz_input.h"

#include <QDomDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QDomDocument document;
    if (!document.setContent(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
        return 0;
    const QDomElement node = document.documentElement();
    TRxEnOcSensor rx(3);
    TTxEnOcSensor tx(3);
    QDomDocument out;
    QDomElement rxNode = out.createElement(QStringLiteral("RxChannel"));
    QDomElement txNode = out.createElement(QStringLiteral("TxChannel"));
    if (rx.ReadFromXml(node)) (void)rx.WriteToXml(rxNode);
    if (tx.ReadFromXml(node)) (void)tx.WriteToXml(txNode);
    for (QDomElement child = node.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        (void)rx.ReadFromXml(child);
        (void)tx.ReadFromXml(child);
    }
    return 0;
}
