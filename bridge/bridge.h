#pragma once

#include "bridge/bridge_options.h"
#include "bridge/bridge_topics.h"
#include "bridge/ha_discovery.h"
#include "bridge/mqtt_client.h"

#include <QObject>

#include <memory>
#include <vector>

class GatewayBridge;

// The whole bridge: one broker connection and a gateway bridge for each gateway. Its
// own status is "online" while it runs and, as the connection's last will, "offline"
// when it dies. Each time the broker is back, and each time Home Assistant says it is
// online, everything retained goes out again.
class Bridge : public QObject {
    Q_OBJECT
public:
    explicit Bridge(const BridgeOptions& options, QObject* parent = nullptr);
    ~Bridge() override;

    // False with the reason when the broker settings are refused.
    bool Start(QString& problem);
    // Every gateway "offline", then the bridge, then the connection closed.
    void Stop();

private:
    void BrokerConnected();
    void Message(const QString& topic, const QByteArray& payload);
    GatewayBridge* Gateway(const QString& name) const;

    BridgeOptions options;
    BridgeTopics topics;
    HaDiscovery discovery;
    MqttClient mqtt;
    std::vector<std::unique_ptr<GatewayBridge>> gateways;
};
