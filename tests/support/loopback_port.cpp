/*
 * Lets the system pick a free loopback port, and probes a port with a TCP connect of at most 200
 * ms.
 */
#include "tests/support/loopback_port.h"

#include <QTcpServer>
#include <QTcpSocket>

quint16 FreeLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool AcceptsOnLoopback(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    const bool accepted = socket.waitForConnected(200);
    socket.abort();
    return accepted;
}
