#include "channels/xml_fields.h"

#include <QDomDocument>
#include <QDomText>

namespace XmlFields {

QString Text(const QDomElement& node, const QString& name) {
    return node.firstChildElement(name).text();
}

qint64 Integer(const QDomElement& node, const QString& name) {
    bool ok = false;
    const qint64 value = Text(node, name).trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

void Write(QDomElement& node, const QString& name, const QString& text) {
    QDomElement child = node.firstChildElement(name);
    if (child.isNull()) {
        child = node.ownerDocument().createElement(name);
        node.appendChild(child);
    }
    while (child.hasChildNodes())
        child.removeChild(child.firstChild());
    child.appendChild(node.ownerDocument().createTextNode(text));
}

}  // namespace XmlFields
