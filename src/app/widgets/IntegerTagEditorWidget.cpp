#include "app/widgets/IntegerTagEditorWidget.h"

#include "guiutil/ExtSpinBox.h"
#include "tagutil/TagItem.h"

#include <limits>

IntegerTagEditorWidget::IntegerTagEditorWidget(TagItemType type, TagEditorType editorType, QWidget *parent)
    : LineTagEditorWidget(type, editorType, parent)
{
}

QWidget *IntegerTagEditorWidget::createEditorWidget(QWidget *parent)
{
    auto *spinBox = new ExtSpinBox(parent);
    spinBox->setRange(0, std::numeric_limits<int>::max());
    spinBox->emptyMinimum = true;
    connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &IntegerTagEditorWidget::onInputChanged);
    return spinBox;
}

void IntegerTagEditorWidget::displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue)
{
    auto *spinBox = static_cast<ExtSpinBox *>(editorWidget);
    const TagItem *item = items.isEmpty() ? nullptr : items.first();
    if (showValue && item && item->dataType() == TagItemDataType::Integer) {
        spinBox->setValue(item->value().toInt());
    } else {
        spinBox->setValue(spinBox->minimum());
        spinBox->clear();
    }
}

bool IntegerTagEditorWidget::isEmptyData(const QWidget *editorWidget) const
{
    const auto *spinBox = static_cast<const ExtSpinBox *>(editorWidget);
    return spinBox->value() == spinBox->minimum();
}

void IntegerTagEditorWidget::updateTagItem(TagItem *item, const QWidget *editorWidget)
{
    item->setValue(static_cast<const ExtSpinBox *>(editorWidget)->value());
}
