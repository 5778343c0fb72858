#include "bridge/mqtt_client.h"

#include <QLoggingCategory>
#include <QMetaObject>

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

Q_LOGGING_CATEGORY(lcMqtt, "veltrosa.mqtt", QtInfoMsg)

namespace {

using namespace std::chrono_literals;

constexpr int KeepAliveSeconds = 30;
constexpr int Qos = 0;  // the latest state matters, and a retained one is sent again on reconnect
constexpr int LoopWaitMs = 1000;
constexpr int DrainWaitMs = 50;
constexpr auto DrainTime = 2s;
constexpr std::chrono::seconds ConnectionPatience{10};

struct Library {
    Library() { mosquitto_lib_init(); }
    ~Library() { mosquitto_lib_cleanup(); }
};

QByteArray Utf8(const QString& text) { return text.toUtf8(); }

// A property list that frees itself.
struct Properties {
    mosquitto_property* list = nullptr;
    ~Properties() { mosquitto_property_free_all(&list); }
};

}  // namespace

MqttClient::MqttClient(Settings given, QObject* parent)
    : QObject(parent), settings(std::move(given)) {
    static Library library;
    qRegisterMetaType<MqttMessage>();
    handle = mosquitto_new(
        settings.ClientId.isEmpty() ? nullptr : Utf8(settings.ClientId).constData(), true, this);
    mosquitto_int_option(handle, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    // Publishing happens on the Qt thread while the network thread runs the loop.
    mosquitto_threaded_set(handle, true);
    // A state goes out at once: without this, a message behind one not yet acknowledged
    // waits for the broker's delayed acknowledgement, some 40 ms.
    mosquitto_int_option(handle, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_v5_callback_set(handle, &MqttClient::OnConnect);
    mosquitto_disconnect_v5_callback_set(handle, &MqttClient::OnDisconnect);
    mosquitto_message_v5_callback_set(handle, &MqttClient::OnMessage);
    mosquitto_publish_callback_set(handle, &MqttClient::OnPublish);
    mosquitto_log_callback_set(handle, &MqttClient::OnLog);
    if (!settings.Username.isEmpty()) {
        mosquitto_username_pw_set(
            handle, Utf8(settings.Username).constData(),
            settings.Password.isEmpty() ? nullptr : Utf8(settings.Password).constData());
    }
    if (settings.Tls) {
        const QByteArray ca = Utf8(settings.TlsCa);
        if (settings.TlsCa.isEmpty())
            mosquitto_tls_set(handle, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr);
        else
            mosquitto_tls_set(handle, ca.constData(), nullptr, nullptr, nullptr, nullptr);
    }
    if (!settings.WillTopic.isEmpty()) {
        mosquitto_will_set_v5(handle, Utf8(settings.WillTopic).constData(),
                              static_cast<int>(settings.WillPayload.size()),
                              settings.WillPayload.constData(), 1, true, nullptr);
    }
}

MqttClient::~MqttClient() {
    Finish({}, {}, false);
    mosquitto_destroy(handle);
}

void MqttClient::Start() {
    if (network.joinable()) return;
    network = std::thread([this] { Run(); });
}

void MqttClient::Run() {
    auto pause = std::chrono::seconds(FirstPause);
    while (!stopping && !takenOver) {
        const QString reason = Session();
        if (stopping || takenOver) break;
        // A connection the broker accepted starts the pauses afresh.
        if (accepted.exchange(false)) pause = FirstPause;
        Fail(reason);
        Pause(pause);
        pause = std::min<std::chrono::seconds>(2 * pause, LongestPause);
    }
    if (takenOver)
        QMetaObject::invokeMethod(
            this, [this] { emit TakenOver(); }, Qt::QueuedConnection);
}

QString MqttClient::Session() {
    lastError.clear();
    const int result = Connect();
    if (result != MOSQ_ERR_SUCCESS) return ConnectFailure(result);
    // Once stopping, the loop goes on until the broker has acknowledged the closing
    // message, then disconnects and goes on until the disconnection is on the wire too
    // (the library closes the socket then), or for a moment at most. Closed earlier,
    // with the broker's messages still coming in, the socket is reset, and the broker
    // drops what it had not read yet.
    std::optional<std::chrono::steady_clock::time_point> drainEnd;
    bool disconnecting = false;
    const auto answerDue = std::chrono::steady_clock::now() + ConnectionPatience;
    int loop = MOSQ_ERR_SUCCESS;
    while (loop == MOSQ_ERR_SUCCESS) {
        // A broker that takes the connection but never answers it is tried again, rather
        // than waited for until the keep-alive gives up.
        if (!stopping && !accepted && std::chrono::steady_clock::now() > answerDue) {
            lastError = QStringLiteral("the broker did not answer the connection within %1 s")
                            .arg(ConnectionPatience.count());
            break;
        }
        if (stopping) {
            const auto now = std::chrono::steady_clock::now();
            if (!drainEnd) drainEnd = now + DrainTime;
            if (now > *drainEnd) break;
            const bool taken = closingId == NoClosing || closingAcknowledged;
            if (!disconnecting && taken && !mosquitto_want_write(handle)) {
                mosquitto_disconnect(handle);
                disconnecting = true;
            }
        }
        loop = mosquitto_loop(handle, stopping ? DrainWaitMs : LoopWaitMs, 1);
    }
    if (!lastError.isEmpty()) return lastError;
    return QString::fromUtf8(mosquitto_strerror(loop));
}

int MqttClient::Connect() {
    Properties properties;
    mosquitto_property_add_int32(&properties.list, MQTT_PROP_MAXIMUM_PACKET_SIZE,
                                 settings.MaxIncomingBytes);
    errno = 0;
    return mosquitto_connect_bind_v5(handle, Utf8(settings.Host).constData(), settings.Port,
                                     KeepAliveSeconds, nullptr, properties.list);
}

QString MqttClient::ConnectFailure(int result) const {
    const QString where = QStringLiteral("%1:%2").arg(settings.Host).arg(settings.Port);
    switch (result) {
        case MOSQ_ERR_ERRNO:
            return QStringLiteral("cannot connect to %1: %2")
                .arg(where, QString::fromLocal8Bit(std::strerror(errno)));
        case MOSQ_ERR_EAI:
            return QStringLiteral("the broker's name \"%1\" cannot be resolved").arg(settings.Host);
        case MOSQ_ERR_TLS:
            return lastError.isEmpty() ? QStringLiteral("TLS with %1 failed").arg(where)
                                       : lastError;
        default:
            return QStringLiteral("cannot connect to %1: %2")
                .arg(where, QString::fromUtf8(mosquitto_strerror(result)));
    }
}

void MqttClient::Pause(std::chrono::seconds pause) {
    std::unique_lock lock(pauseMutex);
    pauseWake.wait_for(lock, pause, [this] { return stopping.load(); });
}

// Told once per kind, on the client's thread: a broker that stays away is not a line a
// second in the log.
void MqttClient::Fail(const QString& reason) {
    if (reason == lastFailure) return;
    lastFailure = reason;
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            qCWarning(lcMqtt).noquote() << "broker:" << reason << "- trying again";
            if (std::exchange(connected, false)) emit Disconnected(reason);
            emit Failing(reason);
        },
        Qt::QueuedConnection);
}

void MqttClient::Publish(const QString& topic, const QByteArray& payload, bool retain) {
    if (!connected || (!retain && waiting.load() >= MaxWaiting)) {
        if (!retain) ++dropped;
        return;
    }
    ++waiting;
    const int result = mosquitto_publish_v5(handle, nullptr, Utf8(topic).constData(),
                                            static_cast<int>(payload.size()), payload.constData(),
                                            Qos, retain, nullptr);
    if (result != MOSQ_ERR_SUCCESS) {
        --waiting;
        if (!retain) ++dropped;
    }
}

void MqttClient::Respond(const QString& topic, const QByteArray& payload,
                         const QByteArray& correlation) {
    if (!connected) {
        ++dropped;
        return;
    }
    Properties properties;
    if (!correlation.isEmpty()) {
        mosquitto_property_add_binary(&properties.list, MQTT_PROP_CORRELATION_DATA,
                                      correlation.constData(),
                                      static_cast<uint16_t>(correlation.size()));
    }
    ++waiting;
    if (mosquitto_publish_v5(handle, nullptr, Utf8(topic).constData(),
                             static_cast<int>(payload.size()), payload.constData(), Qos, false,
                             properties.list) != MOSQ_ERR_SUCCESS) {
        --waiting;
        ++dropped;
    }
}

void MqttClient::Subscribe(const QString& filter, OwnMessages own) {
    const int options = MQTT_SUB_OPT_RETAIN_AS_PUBLISHED |
                        (own == OwnMessages::NotDelivered ? MQTT_SUB_OPT_NO_LOCAL : 0);
    mosquitto_subscribe_v5(handle, nullptr, Utf8(filter).constData(), 1, options, nullptr);
}

void MqttClient::Unsubscribe(const QString& filter) {
    mosquitto_unsubscribe_v5(handle, nullptr, Utf8(filter).constData(), nullptr);
}

void MqttClient::Stop(const QByteArray& lastPayload) {
    Finish(settings.WillTopic, lastPayload, true);
}

void MqttClient::Abandon(const QString& closingTopic) { Finish(closingTopic, "closing", false); }

// The closing message goes with QoS 1: its acknowledgement tells that the broker has
// taken everything sent before it, so the connection can close without losing any.
void MqttClient::Finish(const QString& closingTopic, const QByteArray& payload, bool retain) {
    if (!network.joinable()) return;
    if (connected && !closingTopic.isEmpty()) {
        int id = 0;
        closingId = PendingClosing;
        if (mosquitto_publish_v5(handle, &id, Utf8(closingTopic).constData(),
                                 static_cast<int>(payload.size()), payload.constData(), 1, retain,
                                 nullptr) == MOSQ_ERR_SUCCESS)
            closingId = id;
        else
            closingId = NoClosing;
    }
    {
        std::lock_guard lock(pauseMutex);
        stopping = true;
    }
    pauseWake.notify_all();
    network.join();
    connected = false;
}

// The callbacks run on the network thread: what they tell crosses to the client's.
void MqttClient::OnConnect(mosquitto*, void* self, int result, int, const mosquitto_property*) {
    auto* client = static_cast<MqttClient*>(self);
    if (result != 0) {
        client->lastError = QStringLiteral("the broker refused the connection: %1")
                                .arg(QString::fromUtf8(mosquitto_reason_string(result)));
        return;
    }
    client->accepted = true;
    client->lastFailure = QString();
    QMetaObject::invokeMethod(
        client,
        [client] {
            client->connected = true;
            client->waiting = 0;
            qCInfo(lcMqtt) << "connected to" << client->settings.Host << client->settings.Port;
            emit client->Connected();
        },
        Qt::QueuedConnection);
}

void MqttClient::OnDisconnect(mosquitto*, void* self, int result, const mosquitto_property*) {
    auto* client = static_cast<MqttClient*>(self);
    if (result == MQTT_RC_SESSION_TAKEN_OVER) client->takenOver = true;
    if (result != 0 && client->lastError.isEmpty())
        client->lastError =
            QStringLiteral("the connection was closed: %1")
                .arg(QString::fromUtf8(result > 127 ? mosquitto_reason_string(result)
                                                    : mosquitto_strerror(result)));
}

void MqttClient::OnMessage(mosquitto*, void* self, const mosquitto_message* message,
                           const mosquitto_property* properties) {
    auto* client = static_cast<MqttClient*>(self);
    MqttMessage taken;
    taken.Topic = QString::fromUtf8(message->topic);
    taken.Payload = QByteArray(static_cast<const char*>(message->payload), message->payloadlen);
    taken.Retained = message->retain;
    char* responseTopic = nullptr;
    if (mosquitto_property_read_string(properties, MQTT_PROP_RESPONSE_TOPIC, &responseTopic,
                                       false)) {
        taken.ResponseTopic = QString::fromUtf8(responseTopic);
        std::free(responseTopic);
    }
    void* correlation = nullptr;
    uint16_t length = 0;
    if (mosquitto_property_read_binary(properties, MQTT_PROP_CORRELATION_DATA, &correlation,
                                       &length, false)) {
        taken.CorrelationData = QByteArray(static_cast<const char*>(correlation), length);
        std::free(correlation);
    }
    QMetaObject::invokeMethod(
        client, [client, taken] { emit client->Message(taken); }, Qt::QueuedConnection);
}

void MqttClient::OnPublish(mosquitto*, void* self, int id) {
    auto* client = static_cast<MqttClient*>(self);
    if (client->waiting.load() > 0) --client->waiting;
    if (id == client->closingId) client->closingAcknowledged = true;
}

// The library tells why TLS failed only in its log, and then only "certificate verify
// failed": the connection's own verdict names the cause. It is still there while the
// library logs. The library checks the host name itself and gives no reason when it
// does not match, so an unspecified refusal is that.
void MqttClient::OnLog(mosquitto* handle, void* self, int level, const char* text) {
    if (level != MOSQ_LOG_ERR) return;
    auto* client = static_cast<MqttClient*>(self);
    QString line = QString::fromUtf8(text);
    const qsizetype routines = line.lastIndexOf(QLatin1String("::"));
    const bool tls = line.startsWith(QLatin1String("OpenSSL Error"));
    if (tls && routines >= 0) line = line.mid(routines + 2);
    if (const auto* connection = static_cast<const SSL*>(mosquitto_ssl_get(handle))) {
        const long verdict = SSL_get_verify_result(connection);
        if (verdict == X509_V_ERR_UNSPECIFIED)
            line = QStringLiteral("the certificate is not for \"%1\"").arg(client->settings.Host);
        else if (verdict != X509_V_OK)
            line = QStringLiteral("the certificate is refused: %1")
                       .arg(QString::fromUtf8(X509_verify_cert_error_string(verdict)));
    }
    if (tls || mosquitto_ssl_get(handle))
        line = QStringLiteral("TLS with %1:%2 failed: %3")
                   .arg(client->settings.Host)
                   .arg(client->settings.Port)
                   .arg(line);
    client->lastError = line;
}
