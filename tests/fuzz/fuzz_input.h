#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Takes a fuzzer's bytes apart: small numbers first, then pieces of the rest.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data(data), size(size) {}

    bool Empty() const { return at >= size; }
    quint8 Byte() { return at < size ? data[at++] : 0; }
    quint16 Word() { return static_cast<quint16>(Byte() << 8 | Byte()); }
    // A length up to `most`, then that many bytes (fewer at the end).
    QByteArray Piece(int most) {
        const size_t wanted = most > 0 ? Byte() % (most + 1) : 0;
        return Take(wanted);
    }
    QByteArray Rest() { return Take(size - std::min(at, size)); }
    QString Text(int most) { return QString::fromUtf8(Piece(most)); }

private:
    QByteArray Take(size_t wanted) {
        const size_t n = std::min(wanted, size - std::min(at, size));
        QByteArray bytes(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(n));
        at += n;
        return bytes;
    }

    const uint8_t* data;
    size_t size;
    size_t at = 0;
};
