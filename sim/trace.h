#pragma once

// One line per request and per reply, in milliseconds since the start:
//   <ms> req <function> <start> <count>
//   <ms> rep <function> <start> <count> <result>
//   <ms> plug | unplug          (the console's side of the line)
//   <ms> line <settings>        (that side set anew, as "9600 8N1")
// result: ok, exc<N>, dropped, corrupted, truncated, extra, delayed or forgotten.

#include "sim/change_stacks.h"

#include <cstdio>
#include <optional>
#include <string>

namespace gw {

class Trace {
public:
    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Raises std::runtime_error when the file cannot be written.
    void Open(const std::string& path, Clock::time_point start);

    // A write's line ends with its first value: a data block's number, a command.
    void Request(Clock::time_point at, int function, int start, int count,
                 std::optional<int> firstValue = std::nullopt);
    void Reply(Clock::time_point at, int function, int start, int count, const std::string& result);
    void Line(Clock::time_point at, const char* event);

private:
    double Milliseconds(Clock::time_point at) const;

    std::FILE* file = nullptr;
    Clock::time_point origin;
};

}  // namespace gw
