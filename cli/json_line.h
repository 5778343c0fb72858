#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// One JSON object on one line, its members in the order they are added.
class JsonLine {
public:
    JsonLine& Add(const char* name, const QString& text);
    JsonLine& Add(const char* name, const char* text) { return Add(name, QString::fromUtf8(text)); }
    JsonLine& Add(const char* name, qint64 number);
    JsonLine& Add(const char* name, double number);  // with '.', up to 15 digits
    JsonLine& Add(const char* name, bool flag);
    JsonLine& Add(const char* name, const QStringList& texts);
    JsonLine& Add(const char* name, const JsonLine& object);
    // Every member of the object, in the object's order.
    JsonLine& Add(const QJsonObject& members);
    QString Text() const {
        return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
    }

private:
    static QString Quoted(const QString& text);
    void Member(const char* name, const QString& json);

    QStringList members;
};
