// What the bridge takes from others: a send command's topic and payload from the
// broker, and the lines of its configuration file.
#include "bridge/bridge_options.h"
#include "bridge/bridge_topics.h"
#include "bridge/send_command.h"
#include "tests/fuzz/fuzz_input.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    if (input.Byte() % 2 == 0) {
        static const BridgeTopics topics(QStringLiteral("site/veltrosa"),
                                         QStringLiteral("homeassistant"));
        const QString topic = input.Text(96);
        QString gateway;
        QString channel;
        if (topics.ParseTxSend(topic, gateway, channel)) (void)BridgeTopics::TxChannel(channel);
        (void)topics.Reserved(topic);
        (void)ParseSendCommand(input.Rest());
    } else {
        QByteArray text = input.Rest();
        QBuffer device(&text);
        device.open(QIODevice::ReadOnly);
        BridgeOptions options;
        (void)ReadBridgeConfig(device, QStringLiteral("fuzz.conf"), options);
    }
    return 0;
}
