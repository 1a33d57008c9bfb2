#pragma once

#include <QSize>
#include <QString>

class QAbstractButton;
class QResizeEvent;

// The word wrapping that check boxes and radio buttons share: while it is on, the button's label is
// re-wrapped to the width the button gets, and the unwrapped text is kept to give back later.
class WordWrappedButtonBase
{
public:
    virtual ~WordWrappedButtonBase() = default;

    bool wordWrap() const { return _wordWrap; }
    // The label as given, unwrapped.
    const QString &unwrappedText() const { return _text; }

protected:
    void handleSetWordWrap(QAbstractButton *button, bool on);
    void handleResizeEvent(QAbstractButton *button, QResizeEvent *event);
    QSize handleMinimumSizeHint(const QAbstractButton *button) const;

private:
    QString _text;
    bool _wordWrap = false;
};
