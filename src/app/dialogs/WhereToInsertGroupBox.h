#pragma once

#include <QGroupBox>

class ExtSpinBox;
class QRadioButton;

// The text tools' insertion point: at the beginning, n characters from the beginning or from the
// end, or at the end. Positions count characters (a surrogate pair is one).
class WhereToInsertGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit WhereToInsertGroupBox(QWidget *parent = nullptr);

    // A character position from 0 to the length of the text.
    int insertIndex(const QString &text) const;

    QRadioButton *beginningButton() const { return _beginningButton; }
    QRadioButton *fromBeginningButton() const { return _fromBeginningButton; }
    QRadioButton *fromEndButton() const { return _fromEndButton; }
    QRadioButton *endButton() const { return _endButton; }
    ExtSpinBox *fromBeginningBox() const { return _fromBeginningBox; }
    ExtSpinBox *fromEndBox() const { return _fromEndBox; }

public slots:
    void updateGui();

private:
    QRadioButton *_beginningButton;
    QRadioButton *_fromBeginningButton;
    QRadioButton *_fromEndButton;
    QRadioButton *_endButton;
    ExtSpinBox *_fromBeginningBox = nullptr;
    ExtSpinBox *_fromEndBox = nullptr;
};
