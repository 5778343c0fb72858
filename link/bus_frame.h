#pragma once

#include <QtGlobal>

#include <functional>
#include <span>

// One frame on the line as the master saw it, for whoever watches the traffic.
struct TBusFrame {
    enum class Kind : quint8 {
        Request,     // sent by the master
        Reply,       // as many bytes as the reply awaited, judged as a reply
        Unanswered,  // the awaited reply given up on: what had come of it, maybe nothing
        Unexpected,  // bytes beyond the awaited reply, or with nothing awaited: dropped
    };

    Kind kind = Kind::Request;
    qint64 TimeMs = 0;     // when it was seen, ms since the epoch
    qint32 ReplyMs = -1;   // from the request to this frame; -1 for a request
    quint16 Expected = 0;  // length of the awaited reply; 0 when none was awaited
    // Unexpected bytes that go on from the frame before, with nothing awaited and no
    // other frame between: more of one burst, such as a late reply read in pieces.
    bool ContinuesBurst = false;
    std::span<const quint8> Bytes;
};

using BusTrafficHandler = std::function<void(const TBusFrame& frame)>;
