#pragma once

#include "guiutil/WordWrappedButtonBase.h"

#include <QRadioButton>

// A radio button whose label can wrap to the width it gets.
class ExtRadioButton : public QRadioButton, public WordWrappedButtonBase
{
    Q_OBJECT

public:
    explicit ExtRadioButton(QWidget *parent = nullptr);
    explicit ExtRadioButton(const QString &text, QWidget *parent = nullptr);

    void setWordWrap(bool on) { handleSetWordWrap(this, on); }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
