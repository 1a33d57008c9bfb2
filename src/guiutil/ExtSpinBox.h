#pragma once

#include <QSpinBox>

// The program's spin box: it takes the mouse wheel only while it has focus, and it can show its
// minimum as an empty field.
class ExtSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit ExtSpinBox(QWidget *parent = nullptr);

    // While set, the minimum shows as an empty text and an empty text means the minimum.
    bool emptyMinimum = false;

protected:
    void wheelEvent(QWheelEvent *event) override;
    QValidator::State validate(QString &text, int &position) const override;
    int valueFromText(const QString &text) const override;
    QString textFromValue(int value) const override;
};
