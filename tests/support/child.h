#pragma once

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <stdexcept>

// A widget (or action, or model) of a window or page, reached by its object name, which
// is to be unique below `parent`. A test that reaches for one that is not there, or for
// a name that stands for more than one, fails at once and says which.
template <class W>
W& Child(const QObject& parent, const QString& name) {
    const QList<W*> found = parent.findChildren<W*>(name);
    if (found.size() != 1) {
        const QString problem = QStringLiteral("%1 of the %2 named \"%3\" below \"%4\"")
                                    .arg(found.size())
                                    .arg(QString::fromLatin1(W::staticMetaObject.className()), name,
                                         parent.objectName());
        ADD_FAILURE() << problem.toStdString();
        throw std::logic_error(problem.toStdString());
    }
    return *found.first();
}

template <class W>
W& Child(const QObject* parent, const QString& name) {
    return Child<W>(*parent, name);
}
