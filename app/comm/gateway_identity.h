#pragma once

#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <span>

class QLabel;

// Which gateway the link reaches: the port it is on, and what the gateway says of
// itself in its service block (firmware and hardware versions, transceiver ID).
// Shown beside the link choices, so a technician sees at a glance whom he talks to.
class GatewayIdentity : public QWidget {
    Q_OBJECT
public:
    explicit GatewayIdentity(QWidget* parent = nullptr);

    // Connected on this port; the gateway's own values follow with its service block.
    void ShowConnected(const QString& port);
    void ShowServiceBlock(std::span<const quint16> block);
    // Not connected: the values of the gateway last reached stay, marked as such.
    void ShowDisconnected();

private:
    QLabel* port;
    QLabel* state;
    QLabel* firmware;
    QLabel* hardware;
    QLabel* chipId;
};
