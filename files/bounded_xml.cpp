#include "files/bounded_xml.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace BoundedXml {

namespace {

// One pass over the text without building anything: its greatest depth stays
// within the bound.
bool ShallowEnough(const QByteArray& text) {
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                if (++depth > MaxDepth) return false;
                break;
            case QXmlStreamReader::EndElement: --depth; break;
            default: break;
        }
    }
    return !reader.hasError();
}

}  // namespace

bool IsRegularFile(const QString& path) { return QFileInfo(path).isFile(); }

bool Parse(const QByteArray& text, QDomDocument& document) {
    return text.size() <= MaxBytes && ShallowEnough(text) && document.setContent(text);
}

bool ReadFile(const QString& path, QDomDocument& document) {
    if (!IsRegularFile(path)) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxBytes) return false;
    const QByteArray text = file.read(MaxBytes + 1);
    return file.error() == QFileDevice::NoError && Parse(text, document);
}

}  // namespace BoundedXml
