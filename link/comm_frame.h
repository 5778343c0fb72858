#pragma once

#include <QtGlobal>

#include <array>

// The buffer of one request or reply, built and validated in place.
struct TCommFrame {
    static constexpr int Capacity = 1000;

    std::array<quint8, Capacity> Data{};
    quint16 Length = 0;
};
