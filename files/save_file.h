#pragma once

#include <QSaveFile>
#include <QString>

#include <optional>

// Finishes a QSaveFile. The last buffered bytes are written first and checked: a
// disk that fills up at the very end fails the save and leaves the earlier file as
// it was, where a commit alone would put a short file in its place. The system's
// reason on failure.
std::optional<QString> FinishSave(QSaveFile& file);
