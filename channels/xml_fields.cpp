/*
 * Reads and writes the child elements of a channel's XML node that each hold one value as text.
 * Text returns the first child's text with that name. The two Integer overloads parse that text as
 * decimal, giving 0 when it is absent or unreadable. Write replaces that child's whole content
 * with one text node, creating the child first when needed.
 */
#include "channels/xml_fields.h"

#include "channels/strings_formatting.h"

#include <QDomDocument>
#include <QDomText>

namespace XmlFields {

QString Text(const QDomElement& node, const QString& name) {
    return node.firstChildElement(name).text();
}

qint64 Integer(const QDomElement& node, const QString& name) {
    bool ok = false;
    // Whitespace around the text is trimmed before the base-10 parse, so " 42 " gives 42, while
    // "0x2A", "4.5" or an empty text gives 0.
    const qint64 value = Text(node, name).trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

qint64 Integer(const QDomElement& node, const QString& name, qint64 low, qint64 high) {
    const QString text = Text(node, name).trimmed();
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok) return 0;
    // The bounds are inclusive and apply only to text that parsed: absent or unreadable text still
    // returns 0, even when 0 lies outside low..high.
    if (value < low || value > high)
        throw EConvertError(
            QStringLiteral("'%1' is not a valid %2.").arg(text, name).toStdString().c_str());
    return value;
}

void Write(QDomElement& node, const QString& name, const QString& text) {
    QDomElement child = node.firstChildElement(name);
    if (child.isNull()) {
        child = node.ownerDocument().createElement(name);
        node.appendChild(child);
    }
    // Every existing child node is removed first, so the element ends with exactly one text node
    // equal to the given text.
    while (child.hasChildNodes())
        child.removeChild(child.firstChild());
    child.appendChild(node.ownerDocument().createTextNode(text));
}

}  // namespace XmlFields
