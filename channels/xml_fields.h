#pragma once

#include <QDomElement>
#include <QString>

// The child elements of a channel node, each holding one value as text.
namespace XmlFields {

// The text of the first child with that name; empty when there is none.
QString Text(const QDomElement& node, const QString& name);
// The child's text as a decimal integer; 0 when absent or not an integer.
qint64 Integer(const QDomElement& node, const QString& name);
// The child's text as a decimal integer from low to high; 0 when absent or not an
// integer. A number out of the range raises EConvertError: it is never wrapped into
// the range.
qint64 Integer(const QDomElement& node, const QString& name, qint64 low, qint64 high);

// The ranges of the fields a channel holds.
inline constexpr qint64 WordLow = 0, WordHigh = 0xFFFF;
inline constexpr qint64 IntLow = -2147483647 - 1, IntHigh = 2147483647;
// Sets the first child with that name to the text, adding the child when missing.
void Write(QDomElement& node, const QString& name, const QString& text);

}  // namespace XmlFields
