#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>

struct mosquitto;

// The bridge's connection to its broker, on libmosquitto. The library's own network
// thread keeps the connection, so nothing here ever waits on the network: a broker
// that is slow or gone never holds up the gateways' read cycles. What it tells comes
// as Qt signals on the thread the client lives in. A lost connection is tried again
// within 2 s, for as long as the client runs.
class MqttClient : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString Host;
        quint16 Port = 1883;
        QString Username;
        QString Password;
        bool Tls = false;
        QString TlsCa;  // empty: the system's certificates
        QString ClientId;
        QString WillTopic;  // retained, told by the broker when the connection dies
        QByteArray WillPayload;
    };
    // More than this many messages waiting to go out: a message that is not retained
    // is dropped, and counted, rather than held.
    static constexpr int MaxWaiting = 20'000;

    explicit MqttClient(Settings settings, QObject* parent = nullptr);
    ~MqttClient() override;

    // Starts connecting; false with the reason in Problem() when the settings are refused.
    bool Start();
    QString Problem() const { return problem; }
    bool IsConnected() const { return connected; }

    // Queued to go out; dropped (and counted) while the broker is away or too much waits.
    void Publish(const QString& topic, const QByteArray& payload, bool retain);
    void Subscribe(const QString& filter);
    // Sends the retained last words by hand and closes, for an orderly stop.
    void Stop(const QByteArray& lastPayload);

    qint64 Dropped() const { return dropped; }

signals:
    void Connected();
    void Disconnected(const QString& reason);
    void Message(const QString& topic, const QByteArray& payload);

private:
    static void OnConnect(mosquitto*, void* self, int result);
    static void OnDisconnect(mosquitto*, void* self, int result);
    static void OnMessage(mosquitto*, void* self, const struct mosquitto_message* message);
    static void OnPublish(mosquitto*, void* self, int id);

    Settings settings;
    mosquitto* handle = nullptr;
    QString problem;
    bool connected = false;
    bool running = false;
    std::atomic<int> waiting{0};
    qint64 dropped = 0;
};
