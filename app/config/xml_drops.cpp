/*
 * AcceptXmlDrops turns on drops for a table and its viewport and puts an event filter on the
 * viewport, where the drag events arrive. The filter is a child of the table, so it is deleted
 * with it. Drags without an .xml file are passed on untouched; a drop with one reports the path
 * and the column under the pointer.
 */
#include "app/config/xml_drops.h"

#include "app/config/load_config_dialog.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTableView>

namespace {

class XmlDropFilter : public QObject {
public:
    XmlDropFilter(QTableView* table, std::function<void(const QString&, int)> dropped)
        : QObject(table), table(table), dropped(std::move(dropped)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event
                // types.
                auto* drag = static_cast<QDragMoveEvent*>(event);
                if (DroppedXmlFile(drag->mimeData()->urls()).isEmpty()) return false;
                drag->acceptProposedAction();
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const QString path = DroppedXmlFile(drop->mimeData()->urls());
                if (path.isEmpty()) return false;
                drop->acceptProposedAction();
                // columnAt gives -1 when the drop lands right of the last column.
                const int column = table->columnAt(drop->position().toPoint().x());
                // Loaded once the drop has ended: a load may ask questions.
                QMetaObject::invokeMethod(
                    table, [this, path, column] { dropped(path, column); }, Qt::QueuedConnection);
                // Returning true consumes the drop, so the table view's own drop handling does not
                // also run.
                return true;
            }
            default: return false;
        }
    }

private:
    QTableView* table;
    std::function<void(const QString&, int)> dropped;
};

}  // namespace

void AcceptXmlDrops(QTableView* table,
                    std::function<void(const QString& path, int column)> dropped) {
    table->setAcceptDrops(true);
    table->viewport()->setAcceptDrops(true);
    table->viewport()->installEventFilter(new XmlDropFilter(table, std::move(dropped)));
}
