#pragma once

#include <QByteArray>
#include <QString>

// The image the updater programs: the bytes of a ".bin" file, at most 10,000,002 of
// them. Past the image's end the gateway is sent 0xFF.
class FirmwareImage {
public:
    enum class Load { Loaded, CannotOpen, Empty, TooLarge, ReadError };

    // A file that cannot be opened, is empty or too large leaves the image loaded
    // before; one that fails half-way through reading leaves no image.
    Load LoadFile(const QString& path);

    const QByteArray& Bytes() const { return bytes; }
    const QString& Path() const { return path; }
    bool Loaded() const { return !bytes.isEmpty(); }

    // The message the updater shows for a load that did not succeed.
    static QString Message(Load result, const QString& path);

private:
    QByteArray bytes;
    QString path;
};
