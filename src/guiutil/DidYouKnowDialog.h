#pragma once

#include "guiutil/CommonDialog.h"

class QCheckBox;
class QLabel;

// A hint with a check box to stop it from being shown again; the caller stores the answer in its
// own setting. GUI thread only.
class DidYouKnowDialog : public CommonDialog
{
    Q_OBJECT

public:
    explicit DidYouKnowDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Plain or rich text, as QLabel detects it.
    void setText(const QString &text);
    bool showThisAgain() const;

    QLabel *textLabel() const { return _textLabel; }
    QCheckBox *checkBox() const { return _checkBox; }

private:
    QLabel *_textLabel;
    QCheckBox *_checkBox;
};
