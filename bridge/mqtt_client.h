#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct mosquitto;

// One message the broker delivered, with what MQTT 5 lets a requester add: where it
// wants the answer and the data that ties the answer to its request.
struct MqttMessage {
    QString Topic;
    QByteArray Payload;
    bool Retained = false;  // stored by the broker, not sent just now
    QString ResponseTopic;
    QByteArray CorrelationData;
};

// The bridge's connection to its broker, on libmosquitto and MQTT 5. A thread of its
// own connects, keeps the connection and connects again, so nothing here ever waits on
// the network: a broker that is slow or gone never holds up the gateways' read cycles.
// Whatever fails (refused, a name not found, TLS) is tried again for as long as the
// client runs, after a pause that grows from 1 s to 30 s; each new kind of failure is
// told once. What it tells comes as Qt signals on the thread the client lives in.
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
        // The broker drops anything larger for this client rather than sending it.
        quint32 MaxIncomingBytes = 64 * 1024;
    };
    // More than this many messages waiting to go out: a message that is not retained
    // is dropped, and counted, rather than held.
    static constexpr int MaxWaiting = 20'000;
    static constexpr std::chrono::seconds FirstPause{1};
    static constexpr std::chrono::seconds LongestPause{30};

    explicit MqttClient(Settings settings, QObject* parent = nullptr);
    ~MqttClient() override;

    // Starts connecting, and keeps at it until Stop.
    void Start();

    // Queued to go out; dropped (and counted) while the broker is away or too much waits.
    void Publish(const QString& topic, const QByteArray& payload, bool retain);
    // An answer to a request that named its response topic: not retained, and carrying
    // the request's correlation data.
    void Respond(const QString& topic, const QByteArray& payload, const QByteArray& correlation);
    // Whether messages this client publishes itself come back to it.
    enum class OwnMessages { NotDelivered, Delivered };
    // A message published retained arrives marked so, even while the subscription stands.
    void Subscribe(const QString& filter, OwnMessages own = OwnMessages::NotDelivered);
    void Unsubscribe(const QString& filter);
    // Sends the retained last words by hand and closes, for an orderly stop.
    void Stop(const QByteArray& lastPayload);
    // Closes without a word on anything retained, for a client whose place another
    // took; closingTopic is a topic of its own for the closing message.
    void Abandon(const QString& closingTopic);

    qint64 Dropped() const { return dropped; }

signals:
    void Connected();
    // The connection is gone, or could not be made, for the reason given.
    void Disconnected(const QString& reason);
    // Another client connected with this client's id: the broker closed this one, and
    // it does not connect again.
    void TakenOver();
    void Message(const MqttMessage& message);
    // A failure of another kind than the one before, to be told once.
    void Failing(const QString& reason);

private:
    void Run();
    // One connection from its start to its end; the reason it could not be made or ended.
    QString Session();
    int Connect();
    QString ConnectFailure(int result) const;
    void Pause(std::chrono::seconds pause);
    void Fail(const QString& reason);
    void Finish(const QString& closingTopic, const QByteArray& payload, bool retain);

    static void OnConnect(mosquitto*, void* self, int result, int flags,
                          const struct mqtt5__property*);
    static void OnDisconnect(mosquitto*, void* self, int result, const struct mqtt5__property*);
    static void OnMessage(mosquitto*, void* self, const struct mosquitto_message* message,
                          const struct mqtt5__property* properties);
    static void OnPublish(mosquitto*, void* self, int id);
    static void OnLog(mosquitto*, void* self, int level, const char* text);

    Settings settings;
    mosquitto* handle = nullptr;
    std::thread network;
    std::mutex pauseMutex;
    std::condition_variable pauseWake;
    std::atomic<bool> stopping{false};
    std::atomic<bool> takenOver{false};
    std::atomic<bool> accepted{false};  // the broker accepted the connection under way
    static constexpr int NoClosing = -1;
    static constexpr int PendingClosing = -2;
    std::atomic<int> closingId{NoClosing};  // the closing message's packet id
    std::atomic<bool> closingAcknowledged{false};
    QString lastError;    // the network thread's: the library's last error line
    QString lastFailure;  // the network thread's: the kind told last
    bool connected = false;
    std::atomic<int> waiting{0};
    qint64 dropped = 0;
};

Q_DECLARE_METATYPE(MqttMessage)
