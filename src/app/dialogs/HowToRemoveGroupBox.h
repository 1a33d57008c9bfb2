#pragma once

#include <QGroupBox>

class QRadioButton;

// Whether the remove tool takes the chosen characters out or keeps only them.
class HowToRemoveGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit HowToRemoveGroupBox(QWidget *parent = nullptr);

    bool isRemoveSelected() const;

    QRadioButton *removeButton() const { return _removeButton; }
    QRadioButton *keepButton() const { return _keepButton; }

private:
    QRadioButton *_removeButton;
    QRadioButton *_keepButton;
};
