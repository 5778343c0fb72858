#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QString>

// Reading XML from files and the clipboard within sane bounds, before any tree is
// built: a configuration is a few levels deep and a few hundred kilobytes long, and
// a hostile document must neither exhaust the stack nor the memory.
// Each refusal can say why, in a sentence for the user: where a file is missing,
// unreadable or not XML, and at which line and column its XML fails.
namespace BoundedXml {

inline constexpr int MaxDepth = 64;
inline constexpr qint64 MaxBytes = 16 * 1024 * 1024;

// Whether a path names a regular file or a symbolic link to one. A FIFO, a device or
// a socket is no file to read or record to: opening one may wait for ever.
bool IsRegularFile(const QString& path);

// The document, or false when the text is not well formed, nests deeper than
// MaxDepth or is longer than MaxBytes; then `fault`, when given, says which.
bool Parse(const QByteArray& text, QDomDocument& document, QString* fault = nullptr);

// A regular file's document, on the same terms; `fault` also tells a file that is
// missing, a folder, empty or not readable.
bool ReadFile(const QString& path, QDomDocument& document, QString* fault = nullptr);

}  // namespace BoundedXml
