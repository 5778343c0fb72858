#pragma once

#include <QPersistentModelIndex>
#include "app/table_cells.h"

// The editors of the Rx table: plain text for the description; for the ID and the
// type a text box with a button beside it. The button, or Enter, applies the text.
class RxCellDelegate : public WholeTextTipDelegate {
    Q_OBJECT
public:
    using WholeTextTipDelegate::WholeTextTipDelegate;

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
    QPersistentModelIndex pendingIndex;
    QString pendingText;
    bool applying = false;  // the button or Enter, not a mere loss of focus
};
