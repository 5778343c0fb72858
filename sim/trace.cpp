#include "sim/trace.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace gw {

Trace::~Trace() {
    if (file) std::fclose(file);
}

void Trace::Open(const std::string& path, Clock::time_point start) {
    file = std::fopen(path.c_str(), "w");
    if (!file)
        throw std::runtime_error("cannot write the trace " + path + ": " + std::strerror(errno));
    origin = start;
}

double Trace::Milliseconds(Clock::time_point at) const {
    return std::chrono::duration<double, std::milli>(at - origin).count();
}

void Trace::Request(Clock::time_point at, int function, int start, int count,
                    std::optional<int> firstValue) {
    if (!file) return;
    if (firstValue) {
        std::fprintf(file, "%.3f req %d %d %d %d\n", Milliseconds(at), function, start, count,
                     *firstValue);
    } else {
        std::fprintf(file, "%.3f req %d %d %d\n", Milliseconds(at), function, start, count);
    }
    std::fflush(file);
}

void Trace::Reply(Clock::time_point at, int function, int start, int count,
                  const std::string& result) {
    if (!file) return;
    std::fprintf(file, "%.3f rep %d %d %d %s\n", Milliseconds(at), function, start, count,
                 result.c_str());
    std::fflush(file);
}

void Trace::Line(Clock::time_point at, const char* event) {
    if (!file) return;
    std::fprintf(file, "%.3f %s\n", Milliseconds(at), event);
    std::fflush(file);
}

}  // namespace gw
