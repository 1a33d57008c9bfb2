/*
 * Edits the script in a box of names whose entries carry QLocale::Script values. An entry is
 * selected by that value, and both the emptiness test and the write-back read it through
 * validatedData, with QLocale::AnyScript meaning no value.
 */
#include "app/widgets/ScriptTagEditorWidget.h"

#include "guiutil/ScriptComboBox.h"
#include "tagutil/ScriptTagItem.h"

ScriptTagEditorWidget::ScriptTagEditorWidget(TagEditorType editorType, QWidget *parent)
    : ComboBoxStringTagEditorWidget(TagItemType::Script, editorType, parent)
{
}

QWidget *ScriptTagEditorWidget::createEditorWidget(QWidget *parent)
{
    // The box is made here and not by the base method, so connectComboBox has to be called for it
    // explicitly.
    auto *comboBox = new ScriptComboBox(parent);
    connectComboBox(comboBox);
    comboBox->setCurrentIndex(-1);
    return comboBox;
}

void ScriptTagEditorWidget::displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue)
{
    // By value, not by text: the item's text is a code, the entries are names.
    const auto *item = static_cast<const ScriptTagItem *>(shownItem(items, showValue));
    // Without an item to show, 0 is passed, the number of QLocale::AnyScript, together with an
    // empty text.
    showEntryByData(static_cast<QComboBox *>(editorWidget), item, item ? int(item->script()) : 0,
                    item ? item->toString(QString()) : QString());
}

bool ScriptTagEditorWidget::isEmptyData(const QWidget *editorWidget) const
{
    const QLocale::Script value = static_cast<const ScriptComboBox *>(editorWidget)->validatedData<QLocale::Script>();
    return value == QLocale::AnyScript;
}

void ScriptTagEditorWidget::updateTagItem(TagItem *item, const QWidget *editorWidget)
{
    item->setValue(QVariant::fromValue(static_cast<const ScriptComboBox *>(editorWidget)->validatedData<QLocale::Script>()));
}
