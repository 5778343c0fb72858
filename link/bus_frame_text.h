#pragma once

#include "link/bus_frame.h"

#include <QString>

// How a frame of the traffic reads for a person: the page's columns and the
// text lines that the page saves and the monitor prints.
namespace BusFrameText {

// "12:34:56.789", local time.
QString Time(qint64 timeMs);
// "TX" for a request, "RX" for anything that came from the line.
QString Direction(const TBusFrame& frame);
// "23 ms", or nothing for a request.
QString ReplyTime(const TBusFrame& frame);
// The function with its start register and count, an exception, or what went
// wrong: "CRC error", "Timeout", "Bytes missing (3 of 25)", unexpected bytes.
QString Decoded(const TBusFrame& frame);
// "01 03 00 00 00 64 44 21"
QString Hex(std::span<const quint8> bytes);
// Anything but a request or a sound reply to it.
bool IsError(const TBusFrame& frame);
// The columns on one line: time, direction, reply time, decoded text, bytes.
QString Line(const TBusFrame& frame);

}  // namespace BusFrameText
