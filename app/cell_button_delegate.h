#pragma once

#include <QPersistentModelIndex>
#include "app/table_cells.h"

// The editors of a channel table: plain text for the description; for the IDs and
// the type a text box with a button beside it. The button, or Enter, applies the
// text; losing the focus drops it.
class CellButtonDelegate : public WholeTextTipDelegate {
    Q_OBJECT
public:
    // The columns whose editors have a button, with the names a screen reader gives them.
    CellButtonDelegate(QMap<int, QString> buttonColumns, QObject* parent);

    // The next editor of this cell opens holding the text, all of it selected.
    void ReopenWith(const QModelIndex& index, const QString& text);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    bool HasButton(const QModelIndex& index) const {
        return buttonColumns.contains(index.column());
    }

    QMap<int, QString> buttonColumns;
    QPersistentModelIndex pendingIndex;
    QString pendingText;
    bool applying = false;  // the button or Enter, not a mere loss of focus
};
