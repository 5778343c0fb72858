#include "bridge/mqtt_client.h"

#include <QLoggingCategory>

#include <mosquitto.h>

Q_LOGGING_CATEGORY(lcMqtt, "veltrosa.mqtt", QtInfoMsg)

namespace {

constexpr int KeepAliveSeconds = 30;
constexpr int Qos = 0;  // the latest state matters, and a retained one is sent again on reconnect

struct Library {
    Library() { mosquitto_lib_init(); }
    ~Library() { mosquitto_lib_cleanup(); }
};

QByteArray Utf8(const QString& text) { return text.toUtf8(); }

}  // namespace

MqttClient::MqttClient(Settings given, QObject* parent)
    : QObject(parent), settings(std::move(given)) {
    static Library library;
    handle = mosquitto_new(
        settings.ClientId.isEmpty() ? nullptr : Utf8(settings.ClientId).constData(), true, this);
    mosquitto_connect_callback_set(handle, &MqttClient::OnConnect);
    mosquitto_disconnect_callback_set(handle, &MqttClient::OnDisconnect);
    mosquitto_message_callback_set(handle, &MqttClient::OnMessage);
    mosquitto_publish_callback_set(handle, &MqttClient::OnPublish);
}

MqttClient::~MqttClient() {
    if (running) {
        mosquitto_disconnect(handle);
        mosquitto_loop_stop(handle, false);
    }
    mosquitto_destroy(handle);
}

bool MqttClient::Start() {
    auto refuse = [this](const QString& why) {
        problem = why;
        return false;
    };
    if (!settings.Username.isEmpty() &&
        mosquitto_username_pw_set(
            handle, Utf8(settings.Username).constData(),
            settings.Password.isEmpty() ? nullptr : Utf8(settings.Password).constData()) !=
            MOSQ_ERR_SUCCESS) {
        return refuse(QStringLiteral("The user name or password is not valid for MQTT."));
    }
    if (settings.Tls) {
        const QByteArray ca = Utf8(settings.TlsCa);
        const int result =
            settings.TlsCa.isEmpty()
                ? mosquitto_tls_set(handle, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr)
                : mosquitto_tls_set(handle, ca.constData(), nullptr, nullptr, nullptr, nullptr);
        if (result != MOSQ_ERR_SUCCESS)
            return refuse(
                QStringLiteral("TLS cannot be set up: %1").arg(mosquitto_strerror(result)));
    }
    if (!settings.WillTopic.isEmpty()) {
        mosquitto_will_set(handle, Utf8(settings.WillTopic).constData(),
                           static_cast<int>(settings.WillPayload.size()),
                           settings.WillPayload.constData(), 1, true);
    }
    mosquitto_reconnect_delay_set(handle, 1, 2, false);
    // A state goes out at once: without this, a message behind one not yet acknowledged
    // waits for the broker's delayed acknowledgement, some 40 ms.
    mosquitto_int_option(handle, MOSQ_OPT_TCP_NODELAY, 1);
    const int result = mosquitto_connect_async(handle, Utf8(settings.Host).constData(),
                                               settings.Port, KeepAliveSeconds);
    // A broker not there yet is the network thread's to wait for; a name that cannot
    // be resolved is also tried again, as the network may come later.
    if (result != MOSQ_ERR_SUCCESS && result != MOSQ_ERR_ERRNO && result != MOSQ_ERR_EAI)
        return refuse(
            QStringLiteral("Cannot connect to the broker: %1").arg(mosquitto_strerror(result)));
    if (mosquitto_loop_start(handle) != MOSQ_ERR_SUCCESS)
        return refuse(QStringLiteral("The MQTT network thread cannot start."));
    running = true;
    return true;
}

void MqttClient::Publish(const QString& topic, const QByteArray& payload, bool retain) {
    if (!connected || (!retain && waiting.load() >= MaxWaiting)) {
        if (!retain) ++dropped;
        return;
    }
    ++waiting;
    const int result =
        mosquitto_publish(handle, nullptr, Utf8(topic).constData(),
                          static_cast<int>(payload.size()), payload.constData(), Qos, retain);
    if (result != MOSQ_ERR_SUCCESS) {
        --waiting;
        if (!retain) ++dropped;
    }
}

void MqttClient::Subscribe(const QString& filter) {
    mosquitto_subscribe(handle, nullptr, Utf8(filter).constData(), 1);
}

void MqttClient::Stop(const QByteArray& lastPayload) {
    if (!running) return;
    if (connected && !settings.WillTopic.isEmpty()) {
        mosquitto_publish(handle, nullptr, Utf8(settings.WillTopic).constData(),
                          static_cast<int>(lastPayload.size()), lastPayload.constData(), 1, true);
    }
    mosquitto_disconnect(handle);
    mosquitto_loop_stop(handle, false);
    running = false;
    connected = false;
}

// The callbacks run on the network thread: what they tell crosses to the client's.
void MqttClient::OnConnect(mosquitto*, void* self, int result) {
    auto* client = static_cast<MqttClient*>(self);
    QMetaObject::invokeMethod(
        client,
        [client, result] {
            if (result != 0) {
                qCWarning(lcMqtt) << "the broker refused the connection:"
                                  << mosquitto_connack_string(result);
                emit client->Disconnected(QString::fromUtf8(mosquitto_connack_string(result)));
                return;
            }
            client->connected = true;
            client->waiting = 0;
            qCInfo(lcMqtt) << "connected to" << client->settings.Host << client->settings.Port;
            emit client->Connected();
        },
        Qt::QueuedConnection);
}

void MqttClient::OnDisconnect(mosquitto*, void* self, int result) {
    auto* client = static_cast<MqttClient*>(self);
    QMetaObject::invokeMethod(
        client,
        [client, result] {
            const bool was = client->connected;
            client->connected = false;
            if (!was) return;
            const QString reason = QString::fromUtf8(mosquitto_strerror(result));
            qCWarning(lcMqtt) << "connection to the broker lost:" << reason;
            emit client->Disconnected(reason);
        },
        Qt::QueuedConnection);
}

void MqttClient::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* client = static_cast<MqttClient*>(self);
    const QString topic = QString::fromUtf8(message->topic);
    const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
    QMetaObject::invokeMethod(
        client, [client, topic, payload] { emit client->Message(topic, payload); },
        Qt::QueuedConnection);
}

void MqttClient::OnPublish(mosquitto*, void* self, int) {
    auto* client = static_cast<MqttClient*>(self);
    if (client->waiting.load() > 0) --client->waiting;
}
