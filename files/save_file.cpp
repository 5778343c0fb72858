/*
 * Flushes, then commits a QSaveFile; a flush error cancels the write and returns the reason.
 */
#include "files/save_file.h"

std::optional<QString> FinishSave(QSaveFile& file) {
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}
