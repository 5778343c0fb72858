/*
 * Checks XML text against a byte limit and a nesting limit before QDomDocument builds a tree, and
 * reads files on the same terms after first ruling out missing paths, folders, special files,
 * unreadable files and empty files. ReadFile ends in Parse, and Parse runs ShallowEnough's
 * streaming pass before the tree parse, so a text that nests too deep is refused before any tree
 * is built. Every refusal goes through Refuse, which fills the optional fault and returns false.
 */
#include "files/bounded_xml.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace BoundedXml {

namespace {

// Returns false so that callers can write `return Refuse(...)`; a null fault only drops the
// reason.
bool Refuse(QString* fault, const QString& reason) {
    if (fault) *fault = reason;
    return false;
}

QString TooLong() {
    // Integer division: with MaxBytes at 16 * 1024 * 1024 the sentence reads "longer than 16 MB".
    return QStringLiteral("It is longer than %1 MB, far more than any configuration.")
        .arg(MaxBytes / (1024 * 1024));
}

// One pass over the text without building anything: its greatest depth stays
// within the bound. A text that breaks before its first element is not XML at all.
bool ShallowEnough(const QByteArray& text, QString* fault) {
    QXmlStreamReader reader(text);
    int depth = 0;
    bool elementSeen = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                elementSeen = true;
                // The root counts as depth 1, so with MaxDepth 64 the 65th nested start element is
                // refused, at its own line and column.
                if (++depth > MaxDepth)
                    return Refuse(fault, QStringLiteral("Line %1, column %2: the elements nest "
                                                        "deeper than %3 levels.")
                                             .arg(reader.lineNumber())
                                             .arg(reader.columnNumber())
                                             .arg(MaxDepth));
                break;
            case QXmlStreamReader::EndElement: --depth; break;
            default: break;
        }
    }
    if (!reader.hasError()) return true;
    const QString where = QStringLiteral("line %1, column %2: %3")
                              .arg(reader.lineNumber())
                              .arg(reader.columnNumber())
                              .arg(reader.errorString());
    // elementSeen picks the wording: an error after some element is a break in XML, an error
    // before any element means the text is not XML.
    return Refuse(fault, elementSeen ? QStringLiteral("The XML breaks off at ") + where
                                     : QStringLiteral("It is not XML: ") + where);
}

}  // namespace

bool IsRegularFile(const QString& path) { return QFileInfo(path).isFile(); }

bool Parse(const QByteArray& text, QDomDocument& document, QString* fault) {
    // The size is checked first, so neither pass runs over an oversized text.
    if (text.size() > MaxBytes) return Refuse(fault, TooLong());
    if (!ShallowEnough(text, fault)) return false;
    QString message;
    int line = 0, column = 0;
    // A text the streaming pass accepted can still be refused here; its position and message are
    // reported in the same form as ShallowEnough's.
    if (document.setContent(text, &message, &line, &column)) return true;
    return Refuse(fault, QStringLiteral("The XML breaks off at line %1, column %2: %3")
                             .arg(line)
                             .arg(column)
                             .arg(message));
}

bool ReadFile(const QString& path, QDomDocument& document, QString* fault) {
    const QFileInfo info(path);
    if (!info.exists()) return Refuse(fault, QStringLiteral("The file does not exist."));
    if (info.isDir()) return Refuse(fault, QStringLiteral("It is a folder, not a file."));
    if (!IsRegularFile(path))
        return Refuse(fault, QStringLiteral("It is not a regular file but a device, pipe or "
                                            "socket."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The permission sentence is used only when the open failed with OpenError and the file
        // info says it is unreadable; otherwise Qt's own error text is given.
        return Refuse(fault, file.error() == QFileDevice::OpenError && !info.isReadable()
                                 ? QStringLiteral("You have no permission to read it.")
                                 : file.errorString());
    }
    // The size is taken from the opened file and refused before anything is read.
    if (file.size() > MaxBytes) return Refuse(fault, TooLong());
    if (file.size() == 0) return Refuse(fault, QStringLiteral("The file is empty."));
    // Reading at most MaxBytes + 1 bytes means a file that grew after the size check still yields
    // a text longer than MaxBytes, which Parse then refuses.
    const QByteArray text = file.read(MaxBytes + 1);
    if (file.error() != QFileDevice::NoError) return Refuse(fault, file.errorString());
    return Parse(text, document, fault);
}

}  // namespace BoundedXml
