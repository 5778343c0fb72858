#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// One queued write job of the gateway communicator.
struct TMessage {
    TMessage(quint8 function, int count, quint16 address)
        : Func(function), Address(address), Data(static_cast<size_t>(count), 0) {}

    quint8 Func;  // 6 or 16
    quint16 Address;
    quint32 Delay = 0;          // timer interval in ms after this job is sent; 0 keeps the interval
    std::vector<quint16> Data;  // its length is the register count
    QString Text;               // reported when the gateway acknowledges the job
};
