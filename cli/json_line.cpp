/*
 * Builds one JSON object as text, member by member, so the members keep the order they were added
 * in. Each Add turns its value into JSON text and hands it to Member, which puts the quoted name
 * in front; Text joins the members inside braces.
 */
#include "cli/json_line.h"

#include <QJsonArray>
#include <QJsonDocument>

JsonLine& JsonLine::Add(const char* name, const QString& text) {
    Member(name, Quoted(text));
    return *this;
}

JsonLine& JsonLine::Add(const char* name, qint64 number) {
    Member(name, QString::number(number));
    return *this;
}

JsonLine& JsonLine::Add(const char* name, double number) {
    // Fifteen significant digits in 'g' form: 0.1 is written 0.1, and 1e20 as 1e+20.
    Member(name, QString::number(number, 'g', 15));
    return *this;
}

JsonLine& JsonLine::Add(const char* name, bool flag) {
    Member(name, flag ? QStringLiteral("true") : QStringLiteral("false"));
    return *this;
}

JsonLine& JsonLine::Add(const char* name, const QStringList& texts) {
    QStringList quoted;
    for (const QString& text : texts)
        quoted << Quoted(text);
    Member(name, QLatin1Char('[') + quoted.join(QLatin1Char(',')) + QLatin1Char(']'));
    return *this;
}

JsonLine& JsonLine::Add(const char* name, const JsonLine& object) {
    Member(name, object.Text());
    return *this;
}

JsonLine& JsonLine::Add(const QJsonObject& members) {
    for (auto member = members.begin(); member != members.end(); ++member) {
        // A value alone is no JSON document: it is written as an array's one element.
        const QByteArray array =
            QJsonDocument(QJsonArray{member.value()}).toJson(QJsonDocument::Compact);
        // The compact form of a one-element array is [value]; dropping its first and last byte
        // leaves the value alone, so [true] gives true.
        Member(member.key().toUtf8().constData(),
               QString::fromUtf8(array.mid(1, array.size() - 2)));
    }
    return *this;
}

void JsonLine::Member(const char* name, const QString& json) {
    // Names are not checked for duplicates: a name added twice appears twice.
    members << Quoted(QString::fromUtf8(name)) + QLatin1Char(':') + json;
}

QString JsonLine::Quoted(const QString& text) {
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        switch (c.unicode()) {
            case '"': out += QStringLiteral("\\\""); break;
            case '\\': out += QStringLiteral("\\\\"); break;
            case '\n': out += QStringLiteral("\\n"); break;
            case '\r': out += QStringLiteral("\\r"); break;
            case '\t': out += QStringLiteral("\\t"); break;
            default:
                if (c.unicode() < 0x20) {
                    out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                } else {
                    out += c;
                }
        }
    }
    return out + QLatin1Char('"');
}
