#include "updater/firmware_image.h"

#include "updater/boot_loader_frames.h"

#include <QFile>
#include <QFileInfo>

FirmwareImage::Load FirmwareImage::LoadFile(const QString& file) {
    // A FIFO or a device would keep the open waiting, or never end: only a regular
    // file (or a link to one) is an image.
    if (!QFileInfo(file).isFile()) return Load::CannotOpen;
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) return Load::CannotOpen;
    if (input.size() == 0) return Load::Empty;
    // Refused before a byte is taken: the image loaded before stays.
    if (input.size() > BootLoaderFrames::ImageBufferBytes) return Load::TooLarge;
    const QByteArray read = input.readAll();
    if (input.error() != QFileDevice::NoError || read.size() != input.size()) {
        bytes.clear();
        path.clear();
        return Load::ReadError;
    }
    bytes = read;
    path = file;
    return Load::Loaded;
}

QString FirmwareImage::Message(Load result, const QString& file) {
    switch (result) {
        case Load::Empty: return QStringLiteral("%1 is empty.").arg(file);
        case Load::TooLarge:
            return QStringLiteral("%1 is too large: an image holds at most %2 bytes.")
                .arg(file)
                .arg(BootLoaderFrames::ImageBufferBytes);
        case Load::CannotOpen:
        case Load::ReadError: return QStringLiteral("File access error.");
        case Load::Loaded: break;
    }
    return {};
}
