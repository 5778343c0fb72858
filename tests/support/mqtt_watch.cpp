/*
 * Watches a broker with a libmosquitto client running on its own network thread. The constructor
 * connects asynchronously and waits up to 5 seconds for the connection. The callbacks run on the
 * network thread: they subscribe on each connect and record every message under the mutex. The
 * accessors copy that record under the same mutex. WaitUntil polls a condition while letting Qt
 * events run, and Publish sends at QoS 1.
 */
#include "tests/support/mqtt_watch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <mosquitto.h>

MqttWatch::MqttWatch(quint16 port, const QStringList& given) : filters(given) {
    mosquitto_lib_init();
    // A clean session, with this passed as user data so the static callbacks can reach the object.
    handle = mosquitto_new(nullptr, true, this);
    mosquitto_connect_callback_set(handle, &MqttWatch::OnConnect);
    mosquitto_message_callback_set(handle, &MqttWatch::OnMessage);
    // After a broker restart, reconnects every second with no backoff.
    mosquitto_reconnect_delay_set(handle, 1, 1, false);
    mosquitto_connect_async(handle, "127.0.0.1", port, 30);
    mosquitto_loop_start(handle);
    // Returns even when no connection came within 5 seconds.
    WaitUntil([this] { return Connected(); }, std::chrono::seconds(5));
}

MqttWatch::~MqttWatch() {
    mosquitto_disconnect(handle);
    // The network thread is stopped after disconnecting and before destroying, so no callback runs
    // on a freed client.
    mosquitto_loop_stop(handle, false);
    mosquitto_destroy(handle);
}

void MqttWatch::OnConnect(mosquitto* handle, void* self, int result) {
    auto* watch = static_cast<MqttWatch*>(self);
    // A refused connection subscribes nothing and leaves connected unchanged.
    if (result != 0) return;
    // Subscribing again on each connect restores the subscriptions a clean session loses on
    // reconnect.
    for (const QString& filter : watch->filters)
        mosquitto_subscribe(handle, nullptr, filter.toUtf8().constData(), 1);
    QMutexLocker lock(&watch->mutex);
    watch->connected = true;
}

void MqttWatch::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* watch = static_cast<MqttWatch*>(self);
    const QString topic = QString::fromUtf8(message->topic);
    const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
    QMutexLocker lock(&watch->mutex);
    // last keeps the newest payload per topic, while messages keeps every one in arrival order.
    watch->last.insert(topic, payload);
    watch->messages.emplace_back(topic, payload);
}

bool MqttWatch::Connected() const {
    QMutexLocker lock(&mutex);
    return connected;
}

QByteArray MqttWatch::Last(const QString& topic) const {
    QMutexLocker lock(&mutex);
    return last.value(topic);
}

bool MqttWatch::Has(const QString& topic) const {
    QMutexLocker lock(&mutex);
    return last.contains(topic);
}

std::vector<std::pair<QString, QByteArray>> MqttWatch::Messages() const {
    QMutexLocker lock(&mutex);
    return messages;
}

QStringList MqttWatch::Topics() const {
    QMutexLocker lock(&mutex);
    return last.keys();
}

void MqttWatch::Clear() {
    QMutexLocker lock(&mutex);
    last.clear();
    messages.clear();
}

bool MqttWatch::WaitUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds patience) const {
    QDeadlineTimer deadline(patience);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        // Running Qt events lets a condition that depends on Qt objects move on between checks.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

void MqttWatch::Publish(const QString& topic, const QByteArray& payload, bool retain) {
    // QoS 1, retained only when asked.
    mosquitto_publish(handle, nullptr, topic.toUtf8().constData(), static_cast<int>(payload.size()),
                      payload.constData(), 1, retain);
}
