/*
 * Edits one integer through a slider and a spin box kept at the same value. A change in either
 * arrives at setValue(), which sets both, and value() reads the spin box. An event filter on the
 * slider decides whether it gets the wheel.
 */
#include "guiutil/SliderSelector.h"

#include "guiutil/ExtSpinBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QWheelEvent>

SliderSelector::SliderSelector(QWidget *parent)
    : QWidget(parent),
      _slider(new QSlider(Qt::Horizontal, this)),
      _spinBox(new ExtSpinBox(this)),
      _leftLabel(new QLabel(this)),
      _rightLabel(new QLabel(this))
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _slider->setMinimumWidth(150);
    _slider->setTickInterval(1);
    // Like every input widget, the slider takes the wheel only while it has focus.
    _slider->setFocusPolicy(Qt::StrongFocus);
    _slider->installEventFilter(this);
    layout->addWidget(_slider, 0, 0, 1, 2);
    // The empty third column is the gap between the slider, which spans the first two, and the
    // spin box.
    layout->setColumnMinimumWidth(2, 14);
    _spinBox->setMaximumWidth(100);
    layout->addWidget(_spinBox, 0, 3);
    layout->addWidget(_leftLabel, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(_rightLabel, 1, 1, Qt::AlignRight | Qt::AlignTop);
    _leftLabel->hide();
    _rightLabel->hide();
    setRange(0, 100);
    setValue(0);
    connect(_slider, &QSlider::valueChanged, this, &SliderSelector::setValue);
    connect(_spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &SliderSelector::setValue);
}

void SliderSelector::setRange(int minimum, int maximum)
{
    // With a value of 80 and a new range of 0 to 50, the slider drops to 50 and its signal carries
    // that to the spin box before the spin box gets its own range.
    _slider->setRange(minimum, maximum);
    _spinBox->setRange(minimum, maximum);
}

int SliderSelector::value() const
{
    return _spinBox->value();
}

void SliderSelector::setDescription(const QString &left, const QString &right)
{
    _leftLabel->setText(left);
    _rightLabel->setText(right);
    // A hidden label takes no room in the grid, so without descriptions the second row collapses.
    _leftLabel->setVisible(!left.isEmpty());
    _rightLabel->setVisible(!right.isEmpty());
}

// Dragging the slider to 30 calls this once; setting the spin box calls it again, and then both
// already hold 30. Values out of range are clamped by the controls.
void SliderSelector::setValue(int value)
{
    // Unchanged values emit nothing, so the pair settles after one exchange.
    _slider->setValue(value);
    _spinBox->setValue(value);
}

bool SliderSelector::eventFilter(QObject *object, QEvent *event)
{
    if (object == _slider && event->type() == QEvent::Wheel && !_slider->hasFocus()) {
        event->ignore(); // goes on to the parent, a scroll area scrolls
        // Returning true withholds the event from the slider, so its value stays as it was.
        return true;
    }
    return QWidget::eventFilter(object, event);
}
