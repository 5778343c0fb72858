#pragma once

#include "bridge/bridge_options.h"
#include "bridge/bridge_topics.h"
#include "bridge/ha_discovery.h"
#include "bridge/mqtt_client.h"
#include "bridge/service_status.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class GatewayBridge;

// The broker's client id of the bridge for a prefix: the whole prefix decides it, so
// that two bridges on one prefix are one client to the broker, and only those.
QString BridgeClientId(const QString& prefix);

// The whole bridge: one broker connection and a gateway bridge for each gateway. Its
// own status is "online" while it runs and, as the connection's last will, "offline"
// when it dies. Each time the broker is back, everything retained that it does not hold
// goes out again, and each time Home Assistant says it is online, every device.
class Bridge : public QObject {
    Q_OBJECT
public:
    explicit Bridge(const BridgeOptions& options, QObject* parent = nullptr);
    ~Bridge() override;

    // Connects to the broker, and keeps trying whatever fails, while the gateways'
    // ports open.
    void Start();
    // Every gateway "offline", then the bridge, then the connection closed.
    void Stop();

signals:
    // Another bridge connected with this one's client id, that is for the same prefix:
    // this one has closed everything without a word, and should end.
    void Superseded();

private:
    void BrokerConnected();
    void Message(const MqttMessage& message);
    void Displaced();
    void TakeAnnouncement(const QByteArray& payload);
    void TakeProbe();
    void PublishEverything();
    GatewayBridge* Gateway(const QString& name) const;

    BridgeOptions options;
    BridgeTopics topics;
    HaDiscovery discovery;
    MqttClient mqtt;
    std::vector<std::unique_ptr<GatewayBridge>> gateways;
    QString instance;  // this run's own mark on its announcement
    int connections = 0;
    QTimer announcementWait;      // for the broker's announcement after a reconnection
    ServiceStatus serviceStatus;  // why the broker is away, for systemctl status
};
