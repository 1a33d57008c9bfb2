#pragma once

#include <QGroupBox>

class ExtSpinBox;
class QRadioButton;

// The range of characters the text tools overwrite, remove or keep: all, the first or last n, or
// characters a to b counted from the beginning or from the end (1 is the first, or the last).
// Positions count characters (a surrogate pair is one); the end is excluded and never before the
// start.
class WhatToRemoveGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit WhatToRemoveGroupBox(QWidget *parent = nullptr);

    int removeStartIndex(const QString &text) const;
    int removeEndIndex(const QString &text) const;

    QRadioButton *allButton() const { return _allButton; }
    QRadioButton *firstButton() const { return _firstButton; }
    QRadioButton *lastButton() const { return _lastButton; }
    QRadioButton *fromBeginningButton() const { return _fromBeginningButton; }
    QRadioButton *fromEndButton() const { return _fromEndButton; }
    ExtSpinBox *firstBox() const { return _firstBox; }
    ExtSpinBox *lastBox() const { return _lastBox; }
    ExtSpinBox *fromBeginningBox1() const { return _fromBeginningBox1; }
    ExtSpinBox *fromBeginningBox2() const { return _fromBeginningBox2; }
    ExtSpinBox *fromEndBox1() const { return _fromEndBox1; }
    ExtSpinBox *fromEndBox2() const { return _fromEndBox2; }

public slots:
    void updateGui();

private:
    // The start and end of the checked row's range.
    QPair<int, int> range(const QString &text) const;

    QRadioButton *_allButton;
    QRadioButton *_firstButton;
    QRadioButton *_lastButton;
    QRadioButton *_fromBeginningButton;
    QRadioButton *_fromEndButton;
    ExtSpinBox *_firstBox = nullptr;
    ExtSpinBox *_lastBox = nullptr;
    ExtSpinBox *_fromBeginningBox1 = nullptr;
    ExtSpinBox *_fromBeginningBox2 = nullptr;
    ExtSpinBox *_fromEndBox1 = nullptr;
    ExtSpinBox *_fromEndBox2 = nullptr;
};
