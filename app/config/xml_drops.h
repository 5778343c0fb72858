#pragma once

#include <QString>

#include <functional>

class QTableView;

// Lets a channel table take configuration files dropped on it (.xml in any letter
// case; the first one when several come): told the file and the column under the
// drop point.
void AcceptXmlDrops(QTableView* table,
                    std::function<void(const QString& path, int column)> dropped);
