/*
 * Edits a byte count as a number and a unit. The spin box holds the count in the current unit and
 * _unitFactor the bytes per unit, so value() is their product, held within the limits. A unit
 * change, by the user or from setValue(), goes through onPrefixChanged(), which rescales number
 * and range together.
 */
#include "guiutil/ByteSizeEditor.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtComboBox.h"
#include "guiutil/ExtSpinBox.h"

#include <QHBoxLayout>

namespace {

struct Unit
{
    quint32 messageId;
    int factor; // also the least maximum that offers the unit
};

// Must stay in ascending order from 1: setValue() searches from the end for the largest unit and
// falls back to index 0 as bytes.
constexpr Unit units[] = {
    {0xe1c03d28_msg, 1}, {0x14a4e569_msg, 1024}, {0xf10e0e80_msg, 1048576}, {0x3a7cc253_msg, 1073741824}};

} // namespace

ByteSizeEditor::ByteSizeEditor(QWidget *parent)
    : QWidget(parent), _spinBox(new ExtSpinBox(this)), _unitComboBox(new ExtComboBox(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignLeft);
    _spinBox->setRange(0, 2147483647);
    _spinBox->setFixedSize(_spinBox->sizeHint()); // wide enough for ten digits
    connect(_spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &ByteSizeEditor::valueChanged);
    layout->addWidget(_spinBox);
    layout->addWidget(_unitComboBox);
    setRange(0, 2147483647);
    connect(_unitComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ByteSizeEditor::onPrefixChanged);
    _unitComboBox->setFixedSize(_unitComboBox->sizeHint());
}

void ByteSizeEditor::setRange(int minimum, int maximum)
{
    _minimum = minimum;
    _maximum = maximum;
    {
        // Refilling the box changes its index, which would otherwise run onPrefixChanged() with
        // the old factor.
        const QSignalBlocker blocker(_unitComboBox);
        _unitComboBox->clear();
        for (const Unit &unit : units)
            if (maximum >= unit.factor)
                _unitComboBox->addItem(UiString(unit.messageId).toString(true), unit.factor);
        _unitComboBox->setCurrentIndex(0);
    }
    _unitFactor = 1;
    _spinBox->setRange(minimum, maximum);
    _spinBox->setValue(minimum);
}

void ByteSizeEditor::setValue(int bytes)
{
    const int bounded = qBound(_minimum, bytes, qMax(_minimum, _maximum));
    const int count = _unitComboBox->count();
    if (count == 0)
        return;
    int index = 0;
    // Zero divides evenly by every factor and would land in the largest unit, so it stays in
    // bytes.
    if (bounded > 0) {
        // The largest unit that shows the value exactly; bytes always do.
        for (int i = count - 1; i > 0; --i) {
            const int factor = _unitComboBox->itemData(i).toInt();
            if (factor != 0 && bounded % factor == 0) {
                index = i;
                break;
            }
        }
    }
    // Must come before the number is set, since it switches range and factor. For 3145728 the
    // search stops at 1048576 and the box shows 3; 1536 stays in bytes.
    _unitComboBox->setCurrentIndex(index);
    const int factor = _unitComboBox->itemData(index).toInt();
    _spinBox->setValue(factor != 0 ? bounded / factor : bounded);
}

int ByteSizeEditor::value() const
{
    const qint64 bytes = qint64(_spinBox->value()) * _unitFactor;
    // The spin box limits are rounded: with a minimum of 1500, 1 in units of 1024 is allowed and
    // is raised here from 1024 to 1500.
    return int(qBound<qint64>(_minimum, bytes, qMax(_minimum, _maximum)));
}

void ByteSizeEditor::onPrefixChanged(int prefixIndex)
{
    if (prefixIndex < 0)
        return;
    const int factor = _unitComboBox->itemData(prefixIndex).toInt();
    if (factor == 0)
        return;
    // Read before setRange() can clamp it: 3000000 bytes become 2929 units of 1024, but clamped
    // first to 2097151 they would give 2047.
    int shown = _spinBox->value();
    if (factor > _unitFactor)
        shown /= factor / _unitFactor;
    else if (factor < _unitFactor)
        shown *= _unitFactor / factor;
    _spinBox->setRange(_minimum / factor, _maximum / factor);
    _spinBox->setValue(shown);
    _unitFactor = factor;
    // Needed even when the number stays the same, and sent only once _unitFactor matches the new
    // unit.
    emit valueChanged();
}
