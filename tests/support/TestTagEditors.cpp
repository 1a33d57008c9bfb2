#include "support/TestTagEditors.h"

#include "tagutil/TagItem.h"

#include <QComboBox>
#include <QLineEdit>

namespace TestSupport {

TextLineTagEditor::TextLineTagEditor(TagItemType type, TagEditorType editorType, QWidget *parent)
    : LineTagEditorWidget(type, editorType, parent)
{
}

QWidget *TextLineTagEditor::createEditorWidget(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    connect(edit, &QLineEdit::textChanged, this, &TextLineTagEditor::onInputChanged);
    connect(edit, &QLineEdit::returnPressed, this, &TextLineTagEditor::onReturnPressed);
    return edit;
}

void TextLineTagEditor::displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue)
{
    auto *edit = static_cast<QLineEdit *>(editorWidget);
    if (showValue && !items.isEmpty() && items.first())
        edit->setText(items.first()->toString(QString()));
    else
        edit->clear();
}

bool TextLineTagEditor::isEmptyData(const QWidget *editorWidget) const
{
    return static_cast<const QLineEdit *>(editorWidget)->text().trimmed().isEmpty();
}

void TextLineTagEditor::updateTagItem(TagItem *item, const QWidget *editorWidget)
{
    item->setValue(static_cast<const QLineEdit *>(editorWidget)->text());
}

QLineEdit *TextLineTagEditor::lineEdit(int index) const
{
    return static_cast<QLineEdit *>(editorLines().value(index).editorWidget);
}

void TextLineTagEditor::editingStartedEvent(QEvent *event)
{
    editingEvents.append(QStringLiteral("started"));
    LineTagEditorWidget::editingStartedEvent(event);
}

void TextLineTagEditor::editingFinishedEvent(QEvent *event)
{
    editingEvents.append(QStringLiteral("finished"));
    LineTagEditorWidget::editingFinishedEvent(event);
}

ChoiceLineTagEditor::ChoiceLineTagEditor(TagItemType type, const QStringList &entries, TagEditorType editorType,
                                         QWidget *parent)
    : LineTagEditorWidget(type, editorType, parent), _entries(entries)
{
}

QWidget *ChoiceLineTagEditor::createEditorWidget(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->addItems(_entries);
    box->setCurrentIndex(0);
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ChoiceLineTagEditor::onInputChanged);
    return box;
}

void ChoiceLineTagEditor::displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue)
{
    auto *box = static_cast<QComboBox *>(editorWidget);
    if (showValue && !items.isEmpty() && items.first() && items.first()->type() == tagItemType())
        box->setCurrentIndex(box->findText(items.first()->toString(QString())));
    else
        box->setCurrentIndex(-1);
}

bool ChoiceLineTagEditor::isEmptyData(const QWidget *editorWidget) const
{
    return static_cast<const QComboBox *>(editorWidget)->currentText().trimmed().isEmpty();
}

void ChoiceLineTagEditor::updateTagItem(TagItem *item, const QWidget *editorWidget)
{
    item->setValue(static_cast<const QComboBox *>(editorWidget)->currentText());
}

QComboBox *ChoiceLineTagEditor::comboBox(int index) const
{
    return static_cast<QComboBox *>(editorLines().value(index).editorWidget);
}

} // namespace TestSupport
