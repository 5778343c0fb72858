/*
 * Keeps frames in two rings under one numbering. Records sit at frame number modulo capacity, and
 * bytes at a stream position modulo the byte capacity. Add lays each frame's bytes out
 * contiguously, drops the oldest frames until both rings have room, then writes. JoinNewest
 * instead extends the newest unexpected frame with a burst's continuation. Error frame numbers sit
 * in a deque that DropOldest and Clear trim in step, so error numbering continues across drops.
 */
#include "link/bus_traffic_ring.h"

#include "link/bus_frame_text.h"

#include <algorithm>
#include <cstring>

BusTrafficRing::BusTrafficRing(int frames)
    : capacity(std::max(frames, 1)), byteCapacity(capacity * BytesPerFrame) {
    // Reserved, not touched: the memory is taken as frames arrive, and spans
    // handed out stay put.
    bytes.reserve(static_cast<size_t>(byteCapacity));
}

bool BusTrafficRing::Add(const TBusFrame& frame) {
    if (frame.ContinuesBurst && JoinNewest(frame.Bytes)) return false;
    // Longer than the whole ring only by a flood of garbage: its start is kept.
    const auto length = static_cast<qint64>(
        std::min<size_t>(frame.Bytes.size(), std::min<qint64>(byteCapacity, 0xFFFF)));
    // A frame never wraps round the end of the byte ring, so its bytes are one span.
    qint64 start = byteEnd;
    // Moves the start to the next ring boundary when the frame would not fit before the end. With
    // byteCapacity 1000, byteEnd 1990 and length 20: 990 + 20 > 1000, so the start becomes 2000,
    // offset 0.
    if (start % byteCapacity + length > byteCapacity) start += byteCapacity - start % byteCapacity;
    // Drops the oldest frame while the record ring is full, or while the new frame's end would lie
    // more than one ring past the oldest frame's start and so overwrite its bytes.
    while (first < end &&
           (end - first >= capacity || start + length - RecordOf(first).ByteStart > byteCapacity))
        DropOldest();

    const qint64 offset = start % byteCapacity;
    // The vector grows only as far as bytes are written. The earlier reserve keeps data() in
    // place, so spans already handed out stay valid.
    if (static_cast<qint64>(bytes.size()) < offset + length) {
        bytes.resize(static_cast<size_t>(offset + length));
    }
    if (length > 0)
        std::memcpy(bytes.data() + offset, frame.Bytes.data(), static_cast<size_t>(length));
    byteEnd = start + length;

    const bool error = BusFrameText::IsError(frame);
    const Record record{
        frame.TimeMs, start, frame.ReplyMs, frame.Expected, static_cast<quint16>(length),
        frame.kind,   error};
    // Once full, the slot end % capacity is reused. The loop above has already dropped the frame
    // that held it.
    if (static_cast<qint64>(records.size()) < capacity) {
        records.push_back(record);
    } else {
        records[end % capacity] = record;
    }
    if (error) errors.push_back(end);
    ++end;
    return true;
}

bool BusTrafficRing::JoinNewest(std::span<const quint8> more) {
    // With nothing held, after a Clear or before any frame, the continuation becomes a frame of
    // its own.
    if (!Holds(end - 1)) return false;
    Record& newest = records[(end - 1) % capacity];
    if (newest.kind != TBusFrame::Kind::Unexpected) return false;
    const qint64 offset = newest.ByteStart % byteCapacity;
    const qint64 length = newest.Length + static_cast<qint64>(more.size());
    // Refuses when the joined frame would pass the 16-bit length or cross the ring's end, since a
    // frame's bytes must stay one span.
    if (length > 0xFFFF || offset + length > byteCapacity) return false;
    // Stops short of the newest frame itself, which is the one growing.
    while (first < end - 1 && newest.ByteStart + length - RecordOf(first).ByteStart > byteCapacity)
        DropOldest();
    if (static_cast<qint64>(bytes.size()) < offset + length) {
        bytes.resize(static_cast<size_t>(offset + length));
    }
    // The new bytes go right after the newest frame's own, at offset + Length.
    if (!more.empty()) std::memcpy(bytes.data() + offset + newest.Length, more.data(), more.size());
    newest.Length = static_cast<quint16>(length);
    byteEnd = newest.ByteStart + length;
    return true;
}

void BusTrafficRing::DropOldest() {
    // Errors are held in frame order, so only the front can be the frame being dropped.
    if (!errors.empty() && errors.front() == first) {
        errors.pop_front();
        ++errorFirst;
    }
    ++first;
}

void BusTrafficRing::Clear() {
    // Error numbers move past the cleared errors so they go on counting. Records and bytes stay in
    // memory but are no longer held.
    errorFirst += static_cast<qint64>(errors.size());
    errors.clear();
    first = end;
}

TBusFrame BusTrafficRing::At(qint64 number) const {
    const Record& record = RecordOf(number);
    TBusFrame frame;
    frame.kind = record.kind;
    frame.TimeMs = record.TimeMs;
    frame.ReplyMs = record.ReplyMs;
    frame.Expected = record.Expected;
    // ContinuesBurst is not stored, so frames read back have it false. The span points into the
    // byte vector.
    frame.Bytes = std::span(bytes.data() + record.ByteStart % byteCapacity, record.Length);
    return frame;
}
