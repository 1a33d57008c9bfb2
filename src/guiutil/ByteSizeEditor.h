#pragma once

#include <QWidget>

class ExtComboBox;
class ExtSpinBox;

// Edits a byte count as a number and a unit (byte, KiB, MiB, GiB), choosing the largest unit that
// shows the value exactly. Only units the maximum reaches are offered.
class ByteSizeEditor : public QWidget
{
    Q_OBJECT

public:
    explicit ByteSizeEditor(QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    // Bounded to the range.
    void setValue(int bytes);
    int value() const;

    ExtSpinBox *spinBox() const { return _spinBox; }
    ExtComboBox *unitComboBox() const { return _unitComboBox; }

signals:
    // The shown number or the unit changed.
    void valueChanged();

private slots:
    void onPrefixChanged(int prefixIndex);

private:
    int _minimum = 0;
    int _maximum = 2147483647;
    int _unitFactor = 1;
    ExtSpinBox *_spinBox;
    ExtComboBox *_unitComboBox;
};
