/*
 * Builds the cell editors of a channel table: a column listed in buttonColumns gets a text box
 * with an apply button beside it, and any other column gets the base delegate's editor. Only the
 * button or Enter writes the text: the shared commit lambda raises applying around commitData, so
 * a commit raised any other way reaches setModelData with applying false and is dropped.
 * ReopenWith stores a cell and a text, and the next fill of that cell uses them in place of the
 * model's value. Each editor is filled once and is widened past a narrow column to its minimum
 * size hint.
 */
#include "app/cell_button_delegate.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace {

// Finds the text box whether the editor is itself a line edit or a container holding one as a
// child; gives null when neither holds.
QLineEdit* TextOf(QWidget* editor) {
    auto* text = qobject_cast<QLineEdit*>(editor);
    return text ? text : editor->findChild<QLineEdit*>();
}

}  // namespace

CellButtonDelegate::CellButtonDelegate(QMap<int, QString> columns, QObject* parent)
    : WholeTextTipDelegate(parent), buttonColumns(std::move(columns)) {}

void CellButtonDelegate::ReopenWith(const QModelIndex& index, const QString& text) {
    pendingIndex = index;
    pendingText = text;
}

QWidget* CellButtonDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    if (!HasButton(index)) return QStyledItemDelegate::createEditor(parent, option, index);
    auto* editor = new QWidget(parent);
    editor->setAutoFillBackground(true);
    auto* text = new QLineEdit(editor);
    text->setObjectName(QStringLiteral("CellText"));
    // Room for a whole ID while typing, however narrow the column.
    text->setMinimumWidth(text->fontMetrics().horizontalAdvance(QStringLiteral("FF-FF-FF-FF")) +
                          2 * text->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 12);
    text->setAccessibleName(buttonColumns.value(index.column()));
    auto* apply = new QToolButton(editor);
    apply->setObjectName(QStringLiteral("CellButton"));
    apply->setText(QStringLiteral("✓"));
    apply->setToolTip(tr("Apply"));
    apply->setAccessibleName(tr("Apply"));
    auto* layout = new QHBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(text, 1);
    layout->addWidget(apply);
    editor->setFocusProxy(text);
    // The button and Enter share this lambda. applying is true only while commitData runs, so only
    // this commit writes to the model. The const_cast is needed because createEditor is const.
    // NoHint closes the editor without moving to another cell.
    auto commit = [this, editor] {
        auto* self = const_cast<CellButtonDelegate*>(this);
        self->applying = true;
        emit self->commitData(editor);
        self->applying = false;
        emit self->closeEditor(editor, QAbstractItemDelegate::NoHint);
    };
    // Using the editor as the context object removes both connections when the editor is
    // destroyed.
    connect(apply, &QToolButton::clicked, editor, commit);
    connect(text, &QLineEdit::returnPressed, editor, commit);
    return editor;
}

// An editor is filled when it opens, not again: the read cycle refreshes the rows
// all the time, and what the user is typing must stay.
void CellButtonDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // The "filled" dynamic property lives on the editor, so each new editor is filled once.
    if (editor->property("filled").toBool()) return;
    editor->setProperty("filled", true);
    QLineEdit* text = TextOf(editor);
    // No text box means an editor of another kind, which the base delegate fills.
    if (!text) return QStyledItemDelegate::setEditorData(editor, index);
    // The stored text is used only for the exact cell given to ReopenWith. The stored index is
    // then cleared, so the next opening shows the model's value again.
    if (pendingIndex.isValid() && pendingIndex == index) {
        text->setText(pendingText);
        text->selectAll();
        auto* self = const_cast<CellButtonDelegate*>(this);
        self->pendingIndex = QPersistentModelIndex();
        return;
    }
    text->setText(index.data(Qt::EditRole).toString());
}

void CellButtonDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
    if (!HasButton(index)) return QStyledItemDelegate::setModelData(editor, model, index);
    // In a button column a commit made while applying is false, such as one from losing the focus,
    // leaves the model unchanged.
    if (applying) model->setData(index, TextOf(editor)->text(), Qt::EditRole);
}

// An open editor is at least as wide as its text needs, reaching past a narrow column.
void CellButtonDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const {
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    QRect area = editor->geometry();
    // A 60-pixel column whose editor needs 140 pixels gets 140 pixels. The left edge stays where
    // the base delegate put it.
    area.setWidth(std::max(area.width(), editor->minimumSizeHint().width()));
    editor->setGeometry(area);
}
