/*
 * Edits one whole number of a tag, in a digit line or in a spin box. holdsWideCounts() alone picks
 * the control, and each method that is handed the widget asks it again before its static_cast, so
 * creation, display, empty check and write must agree on it. In both controls 0 is the mark for no
 * value.
 */
#include "app/widgets/IntegerTagEditorWidget.h"

#include "guiutil/ExtLineEdit.h"
#include "guiutil/ExtSpinBox.h"
#include "tagutil/TagItem.h"

#include <QValidator>

#include <limits>

namespace {

// Takes digits only, up to the largest count a file can hold (2^64 - 1); empty stands for none.
class CountValidator : public QValidator
{
public:
    explicit CountValidator(QObject *parent) : QValidator(parent) {}

    State validate(QString &text, int &) const override
    {
        // QLineEdit emits returnPressed only for acceptable text, so a cleared field has to count
        // as Acceptable for Return to end the edit.
        if (text.isEmpty())
            return Acceptable;
        // toULongLong() alone would also take a leading plus sign or blanks around the number.
        for (const QChar character : qAsConst(text)) {
            if (character < QLatin1Char('0') || character > QLatin1Char('9'))
                return Invalid;
        }
        // 18446744073709551615 converts, while 18446744073709551616 overflows, leaves ok false and
        // is refused, so the readers below need no range check.
        bool ok = false;
        text.toULongLong(&ok, 10);
        return ok ? Acceptable : Invalid;
    }
};

} // namespace

IntegerTagEditorWidget::IntegerTagEditorWidget(TagItemType type, TagEditorType editorType, QWidget *parent)
    : LineTagEditorWidget(type, editorType, parent)
{
}

bool IntegerTagEditorWidget::holdsWideCounts() const
{
    return tagItemType() == TagItemType::PlayCount;
}

QWidget *IntegerTagEditorWidget::createEditorWidget(QWidget *parent)
{
    if (holdsWideCounts()) {
        auto *lineEdit = new ExtLineEdit(parent);
        lineEdit->setValidator(new CountValidator(lineEdit));
        connect(lineEdit, &QLineEdit::returnPressed, this, &IntegerTagEditorWidget::onReturnPressed);
        connect(lineEdit, &QLineEdit::textChanged, this, &IntegerTagEditorWidget::onInputChanged);
        return lineEdit;
    }
    auto *spinBox = new ExtSpinBox(parent);
    spinBox->setRange(0, std::numeric_limits<int>::max());
    spinBox->emptyMinimum = true;
    connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &IntegerTagEditorWidget::onInputChanged);
    return spinBox;
}

void IntegerTagEditorWidget::displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue)
{
    const TagItem *item = items.isEmpty() ? nullptr : items.first();
    // The first pointer can be null even when the list is not empty, and a value that is not an
    // integer is shown as none.
    const bool shown = showValue && item && item->dataType() == TagItemDataType::Integer;
    if (holdsWideCounts()) {
        auto *lineEdit = static_cast<QLineEdit *>(editorWidget);
        const quint64 count = shown ? item->value().toULongLong() : 0;
        // 0 stands for no value, as in the spin box.
        if (count > 0)
            lineEdit->setText(QString::number(count));
        else
            lineEdit->clear();
        return;
    }
    auto *spinBox = static_cast<ExtSpinBox *>(editorWidget);
    if (shown) {
        spinBox->setValue(item->value().toInt());
    } else {
        // The value goes to the minimum first because clear() only wipes the text, while
        // isEmptyData() and updateTagItem() read value().
        spinBox->setValue(spinBox->minimum());
        spinBox->clear();
    }
}

bool IntegerTagEditorWidget::isEmptyData(const QWidget *editorWidget) const
{
    if (holdsWideCounts())
        return static_cast<const QLineEdit *>(editorWidget)->text().toULongLong() == 0;
    const auto *spinBox = static_cast<const ExtSpinBox *>(editorWidget);
    return spinBox->value() == spinBox->minimum();
}

void IntegerTagEditorWidget::updateTagItem(TagItem *item, const QWidget *editorWidget)
{
    if (holdsWideCounts())
        item->setValue(static_cast<const QLineEdit *>(editorWidget)->text().toULongLong());
    else
        item->setValue(static_cast<const ExtSpinBox *>(editorWidget)->value());
}
