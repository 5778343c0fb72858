#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

struct mosquitto;

// An independent subscriber, on the broker project's own client library: it takes
// everything under the filters it is given and keeps each topic's last payload and
// every message in order, for a test to look at.
class MqttWatch {
public:
    MqttWatch(quint16 port, const QStringList& filters);
    ~MqttWatch();

    bool Connected() const;
    // The topic's last payload; empty when none came (or an empty one did).
    QByteArray Last(const QString& topic) const;
    bool Has(const QString& topic) const;
    std::vector<std::pair<QString, QByteArray>> Messages() const;
    QStringList Topics() const;
    void Clear();

    // Waits, turning the Qt event loop, until the condition holds; false if it never did.
    bool WaitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds patience = std::chrono::seconds(10)) const;
    void Publish(const QString& topic, const QByteArray& payload, bool retain = false);

private:
    static void OnConnect(mosquitto*, void* self, int result);
    static void OnMessage(mosquitto*, void* self, const struct mosquitto_message* message);

    mosquitto* handle = nullptr;
    QStringList filters;
    mutable QMutex mutex;
    bool connected = false;
    QHash<QString, QByteArray> last;
    std::vector<std::pair<QString, QByteArray>> messages;
};
