#pragma once

#include <QWidget>

class ExtSpinBox;
class QLabel;
class QSlider;

// A horizontal slider and a spin box kept in step, with optional descriptions under the two ends
// of the slider.
class SliderSelector : public QWidget
{
    Q_OBJECT

public:
    explicit SliderSelector(QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    int value() const;
    // An empty text hides its label.
    void setDescription(const QString &left, const QString &right);

    QSlider *slider() const { return _slider; }
    ExtSpinBox *spinBox() const { return _spinBox; }

public slots:
    void setValue(int value);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    QSlider *_slider;
    ExtSpinBox *_spinBox;
    QLabel *_leftLabel;
    QLabel *_rightLabel;
};
