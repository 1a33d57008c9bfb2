#include "app/widgets/DateTimeTagEditorWidget.h"

#include "coreutil/PartialDateTime.h"
#include "guiutil/DateTimeEditor.h"
#include "tagutil/TagItem.h"

namespace {

// The value a field showed when it was loaded, as the field holds it.
const char *const dateTimeTagEditorShownProperty = "shownDateTime";

} // namespace

DateTimeTagEditorWidget::DateTimeTagEditorWidget(TagItemType type, TagEditorType editorType, QWidget *parent)
    : LineTagEditorWidget(type, editorType, parent)
{
}

QWidget *DateTimeTagEditorWidget::createEditorWidget(QWidget *parent)
{
    auto *editor = new DateTimeEditor(parent);
    // In a table cell Escape, Return and Enter belong to the cell delegate, not to the field's tip.
    editor->hideTipOnSpecialKey = editorType() != TagEditorType::TableCell;
    connect(editor, &QLineEdit::returnPressed, this, &DateTimeTagEditorWidget::onReturnPressed);
    connect(editor, &QLineEdit::textEdited, this, &DateTimeTagEditorWidget::onTextEdited);
    return editor;
}

void DateTimeTagEditorWidget::displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue)
{
    auto *editor = static_cast<DateTimeEditor *>(editorWidget);
    const TagItem *item = items.isEmpty() ? nullptr : items.first();
    if (showValue && item && item->dataType() == TagItemDataType::DateTime)
        editor->setText(item->value().value<PartialDateTime>().toString(DateTimeEditor::_maskFormat));
    else
        editor->clear();
    editor->setProperty(dateTimeTagEditorShownProperty, QVariant::fromValue(editor->dateTime()));
}

void DateTimeTagEditorWidget::onTextEdited()
{
    // The field rewrites its text itself when it gains and loses the focus (mask on, mask off) and
    // whenever its cursor moves: only a value other than the one shown is the user's input. A mere
    // visit would otherwise write the value back cut to what the mask holds (milliseconds lost).
    const auto *editor = qobject_cast<const DateTimeEditor *>(sender());
    if (editor && editor->dateTime() != editor->property(dateTimeTagEditorShownProperty).value<PartialDateTime>())
        onInputChanged();
}

bool DateTimeTagEditorWidget::isEmptyData(const QWidget *editorWidget) const
{
    const PartialDateTime value = static_cast<const DateTimeEditor *>(editorWidget)->dateTime();
    return value.year() == -1 && value.month() == -1 && value.day() == -1 && value.hour() == -1
           && value.minute() == -1 && value.second() == -1 && value.millisecond() == -1;
}

void DateTimeTagEditorWidget::updateTagItem(TagItem *item, const QWidget *editorWidget)
{
    item->setValue(QVariant::fromValue(static_cast<const DateTimeEditor *>(editorWidget)->dateTime()));
}
