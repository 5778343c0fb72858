#pragma once

#include "link/bus_frame.h"

#include <deque>
#include <vector>

// The last frames of the traffic, kept compactly: a small fixed record per frame
// and the frames' bytes side by side in one ring of bytes. Frames are numbered
// from the first one ever kept, and so are the errors among them; the oldest
// frames leave when either ring is full.
class BusTrafficRing {
public:
    static constexpr int DefaultCapacity = 100000;
    // Room for that many frames of the longest Modbus RTU frame.
    static constexpr qint64 BytesPerFrame = 256;

    explicit BusTrafficRing(int capacity = DefaultCapacity);

    // True for a frame of its own; false when its bytes went to the newest frame,
    // whose burst they continue.
    bool Add(const TBusFrame& frame);
    // Keeps the numbering: the next frame is numbered on from the last.
    void Clear();

    qint64 First() const { return first; }  // the oldest frame held
    qint64 End() const { return end; }      // the number the next frame gets
    bool Holds(qint64 number) const { return number >= first && number < end; }
    // A frame held; its bytes stay valid until it leaves the ring.
    TBusFrame At(qint64 number) const;
    bool IsError(qint64 number) const { return RecordOf(number).Error; }

    // The errors held, numbered in their own sequence, and the frame each one is.
    qint64 ErrorFirst() const { return errorFirst; }
    qint64 ErrorEnd() const { return errorFirst + static_cast<qint64>(errors.size()); }
    qint64 ErrorFrame(qint64 errorNumber) const { return errors[errorNumber - errorFirst]; }

private:
    struct Record {
        qint64 TimeMs;
        qint64 ByteStart;  // position in the byte stream; the ring holds it modulo its size
        qint32 ReplyMs;
        quint16 Expected;
        quint16 Length;
        TBusFrame::Kind kind;
        bool Error;
    };

    const Record& RecordOf(qint64 number) const { return records[number % capacity]; }
    // False when the newest frame cannot take the bytes: it is gone, or they would
    // wrap round the end of the byte ring or pass a frame's largest length.
    bool JoinNewest(std::span<const quint8> more);
    void DropOldest();

    qint64 capacity;
    qint64 byteCapacity;
    std::vector<Record> records;  // grows to the capacity, then reused
    std::vector<quint8> bytes;    // grows to the byte capacity, then reused
    std::deque<qint64> errors;    // frame numbers
    qint64 first = 0;
    qint64 end = 0;
    qint64 errorFirst = 0;
    qint64 byteEnd = 0;  // position after the newest frame's bytes
};
