/*
 * Edits text that may span several lines, in a one-line field inside table cells and in a plain
 * text box elsewhere. The line edit cannot show line feeds, so displayData swaps them for a
 * visible symbol and text() swaps them back. Both the emptiness test and the write to the tag item
 * go through text(), so they see real line feeds whichever widget is in use.
 */
#include "app/widgets/MultiLineStringTagEditorWidget.h"

#include "guiutil/ExtLineEdit.h"
#include "tagutil/TagItem.h"

#include <QPlainTextEdit>

namespace {

// How a one-line cell shows a line feed.
constexpr QChar multiLineStringReturnSymbol(0x23CE);
constexpr int multiLineStringMinimumHeight = 120;
constexpr int multiLineStringMaximumHeight = 350;

} // namespace

MultiLineStringTagEditorWidget::MultiLineStringTagEditorWidget(TagItemType type, TagEditorType editorType,
                                                               QWidget *parent)
    : LineTagEditorWidget(type, editorType, parent)
{
}

QWidget *MultiLineStringTagEditorWidget::createEditorWidget(QWidget *parent)
{
    if (editorType() == TagEditorType::TableCell) {
        auto *lineEdit = new ExtLineEdit(parent);
        // Return cannot insert a line into this field, so it is passed to onReturnPressed; in the
        // text box it starts a new line.
        connect(lineEdit, &QLineEdit::returnPressed, this, &MultiLineStringTagEditorWidget::onReturnPressed);
        connect(lineEdit, &QLineEdit::textChanged, this, &MultiLineStringTagEditorWidget::onInputChanged);
        return lineEdit;
    }
    auto *textEdit = new QPlainTextEdit(parent);
    textEdit->setMinimumHeight(multiLineStringMinimumHeight);
    textEdit->setMaximumHeight(multiLineStringMaximumHeight);
    connect(textEdit, &QPlainTextEdit::textChanged, this, &MultiLineStringTagEditorWidget::onInputChanged);
    return textEdit;
}

void MultiLineStringTagEditorWidget::displayData(QWidget *editorWidget, const QList<const TagItem *> &items,
                                                 bool showValue)
{
    QString text;
    // Shows the first item alone; with no items, a null first item or showValue off, the editor is
    // emptied.
    if (showValue && !items.isEmpty() && items.first())
        text = items.first()->toString(QString());
    if (auto *textEdit = qobject_cast<QPlainTextEdit *>(editorWidget))
        textEdit->setPlainText(text);
    else
        static_cast<QLineEdit *>(editorWidget)->setText(text.replace(QLatin1Char('\n'), multiLineStringReturnSymbol));
}

bool MultiLineStringTagEditorWidget::isEmptyData(const QWidget *editorWidget) const
{
    // Spaces and line feeds alone count as empty. Trimming is for this test only: updateTagItem
    // stores the text with its outer spaces.
    return text(editorWidget).trimmed().isEmpty();
}

void MultiLineStringTagEditorWidget::updateTagItem(TagItem *item, const QWidget *editorWidget)
{
    item->setValue(text(editorWidget));
}

QString MultiLineStringTagEditorWidget::text(const QWidget *editorWidget)
{
    if (const auto *textEdit = qobject_cast<const QPlainTextEdit *>(editorWidget))
        return textEdit->toPlainText();
    QString text = static_cast<const QLineEdit *>(editorWidget)->text();
    // Reverses displayData: two lines shown as one with a symbol between them become two lines
    // again.
    return text.replace(multiLineStringReturnSymbol, QLatin1Char('\n'));
}
