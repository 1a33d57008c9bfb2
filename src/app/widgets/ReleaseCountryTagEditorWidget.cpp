/*
 * Edits the release country through a combo box of countries, reading and writing QLocale::Country
 * values instead of the names shown.
 */
#include "app/widgets/ReleaseCountryTagEditorWidget.h"

#include "guiutil/CountryComboBox.h"
#include "tagutil/ReleaseCountryTagItem.h"

ReleaseCountryTagEditorWidget::ReleaseCountryTagEditorWidget(TagEditorType editorType, QWidget *parent)
    : ComboBoxStringTagEditorWidget(TagItemType::ReleaseCountry, editorType, parent)
{
}

QWidget *ReleaseCountryTagEditorWidget::createEditorWidget(QWidget *parent)
{
    auto *comboBox = new CountryComboBox(parent);
    connectComboBox(comboBox);
    // Index -1 selects no entry, so a new field does not start out with the first country.
    comboBox->setCurrentIndex(-1);
    return comboBox;
}

void ReleaseCountryTagEditorWidget::displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue)
{
    // By value, not by text: the item's text is a code, the entries are names.
    const auto *item = static_cast<const ReleaseCountryTagItem *>(shownItem(items, showValue));
    // Without an item the value is 0, which is QLocale::AnyCountry, the same value isEmptyData
    // treats as no country.
    showEntryByData(static_cast<QComboBox *>(editorWidget), item, item ? int(item->country()) : 0,
                    item ? item->toString(QString()) : QString());
}

bool ReleaseCountryTagEditorWidget::isEmptyData(const QWidget *editorWidget) const
{
    const QLocale::Country value = static_cast<const CountryComboBox *>(editorWidget)->validatedData<QLocale::Country>();
    return value == QLocale::AnyCountry;
}

void ReleaseCountryTagEditorWidget::updateTagItem(TagItem *item, const QWidget *editorWidget)
{
    // Reads the field just as isEmptyData does, so the two agree on what it holds. The variant
    // carries the enum type, not a plain int.
    item->setValue(QVariant::fromValue(static_cast<const CountryComboBox *>(editorWidget)->validatedData<QLocale::Country>()));
}
