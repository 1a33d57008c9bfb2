/*
 * Presents a flag as a three-entry combo box whose current index alone carries the value.
 * displayData turns the first item's flag into an index, and isEmptyData and updateTagItem read
 * that index back, so they all depend on the order in which createEditorWidget adds the entries.
 * In a table cell, the closing of the popup also ends the edit.
 */
#include "app/widgets/BooleanTagEditorWidget.h"

#include "guiutil/ExtComboBox.h"
#include "tagutil/BooleanTagItem.h"

namespace {

// The entries of the choice, in this order.
enum BooleanTagEditorEntry { BooleanTagEditorNone = 0, BooleanTagEditorYes = 1, BooleanTagEditorNo = 2 };

} // namespace

BooleanTagEditorWidget::BooleanTagEditorWidget(TagItemType type, TagEditorType editorType, QWidget *parent)
    : LineTagEditorWidget(type, editorType, parent)
{
}

QWidget *BooleanTagEditorWidget::createEditorWidget(QWidget *parent)
{
    auto *comboBox = new ExtComboBox(parent);
    // These three calls must stay in the order of BooleanTagEditorEntry. They precede the
    // connection below because adding the first entry already moves the index from -1 to 0, which
    // would count as input.
    comboBox->addItem(QString());
    comboBox->addItem(BooleanTagItem::displayText(true));
    comboBox->addItem(BooleanTagItem::displayText(false));
    connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BooleanTagEditorWidget::onInputChanged);
    if (editorType() == TagEditorType::TableCell)
        connect(comboBox, &ExtComboBox::popupHidden, this, &BooleanTagEditorWidget::onPopupHidden);
    return comboBox;
}

void BooleanTagEditorWidget::displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue)
{
    auto *comboBox = static_cast<QComboBox *>(editorWidget);
    int entry = BooleanTagEditorNone;
    // A stored false selects index 2, not the blank entry, which stands for no item or a null one.
    if (showValue && !items.isEmpty() && items.first())
        entry = items.first()->value().toBool() ? BooleanTagEditorYes : BooleanTagEditorNo;
    comboBox->setCurrentIndex(entry);
}

bool BooleanTagEditorWidget::isEmptyData(const QWidget *editorWidget) const
{
    // -1 only while the line shows differing values, which nothing writes.
    return static_cast<const QComboBox *>(editorWidget)->currentIndex() <= BooleanTagEditorNone;
}

void BooleanTagEditorWidget::updateTagItem(TagItem *item, const QWidget *editorWidget)
{
    // Blank and no both give false here; only isEmptyData tells them apart.
    item->setValue(static_cast<const QComboBox *>(editorWidget)->currentIndex() == BooleanTagEditorYes);
}

void BooleanTagEditorWidget::onPopupHidden(bool activated)
{
    if (activated)
        emit editingFinished(this);
    else
        emit editingCanceled(this);
}
