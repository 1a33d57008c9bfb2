/*
 * Lets the user pick a language from a combo box and works with QLocale::Language values
 * throughout. The base class supplies the signal connections and the selection of an entry;
 * reading goes through validatedData(), so the casts rely on the LanguageComboBox made in
 * createEditorWidget().
 */
#include "app/widgets/LanguageTagEditorWidget.h"

#include "guiutil/LanguageComboBox.h"
#include "tagutil/LanguageTagItem.h"

LanguageTagEditorWidget::LanguageTagEditorWidget(TagEditorType editorType, QWidget *parent)
    : ComboBoxStringTagEditorWidget(TagItemType::Language, editorType, parent)
{
}

QWidget *LanguageTagEditorWidget::createEditorWidget(QWidget *parent)
{
    auto *comboBox = new LanguageComboBox(parent);
    connectComboBox(comboBox);
    // Index -1 means no selection, so a new line does not start with some language already chosen.
    comboBox->setCurrentIndex(-1);
    return comboBox;
}

void LanguageTagEditorWidget::displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue)
{
    // By value, not by text: the item's text is a code, the entries are names.
    const auto *item = static_cast<const LanguageTagItem *>(shownItem(items, showValue));
    showEntryByData(static_cast<QComboBox *>(editorWidget), item, item ? int(item->language()) : 0,
                    item ? item->toString(QString()) : QString());
}

bool LanguageTagEditorWidget::isEmptyData(const QWidget *editorWidget) const
{
    const QLocale::Language value = static_cast<const LanguageComboBox *>(editorWidget)->validatedData<QLocale::Language>();
    // Neither AnyLanguage nor C names a real language, so both count as no value.
    return value == QLocale::AnyLanguage || value == QLocale::C;
}

void LanguageTagEditorWidget::updateTagItem(TagItem *item, const QWidget *editorWidget)
{
    item->setValue(QVariant::fromValue(static_cast<const LanguageComboBox *>(editorWidget)->validatedData<QLocale::Language>()));
}
