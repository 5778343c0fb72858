#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The first dropped local file with that extension, in any letter case; empty when none.
QString FirstDroppedFile(const QList<QUrl>& urls, const QString& suffix);
