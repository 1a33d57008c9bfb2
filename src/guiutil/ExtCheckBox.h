#pragma once

#include "guiutil/WordWrappedButtonBase.h"

#include <QCheckBox>

// A check box whose label can wrap to the width it gets.
class ExtCheckBox : public QCheckBox, public WordWrappedButtonBase
{
    Q_OBJECT

public:
    explicit ExtCheckBox(QWidget *parent = nullptr);
    explicit ExtCheckBox(const QString &text, QWidget *parent = nullptr);

    void setWordWrap(bool on) { handleSetWordWrap(this, on); }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
