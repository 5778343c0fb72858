#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// One queued job of the gateway communicator: a write, or a read that confirms
// what the gateway holds.
struct TMessage {
    TMessage(quint8 function, int count, quint16 address)
        : Func(function), Address(address), Data(static_cast<size_t>(count), 0) {}

    quint8 Func;  // 6 or 16 for a write; 3 for a confirming read
    quint16 Address;
    quint32 Delay = 0;          // timer interval in ms after this job is sent; 0 keeps the interval
    std::vector<quint16> Data;  // its length is the register count
    QString Text;               // reported when the gateway acknowledges the job
    // A block of a whole-configuration transfer: its words are confirmed by reading
    // them back (written again when they differ), or, for a read, by two reads that
    // agree. Channels names the block's channels when it cannot be confirmed.
    bool Confirm = false;
    QString Channels;
    int Tries = 0;  // reads that did not confirm it so far
};
