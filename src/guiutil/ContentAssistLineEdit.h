#pragma once

#include "guiutil/ExtLineEdit.h"

#include <QPointer>

class IContentAssistPopup;
class QAbstractItemView;

// A line field with a content-assist popup: proposals for the text at the cursor, supplied by an
// IContentAssistPopup, navigated with the keyboard while typing goes on in the field, and inserted
// into the text when picked. Ctrl+Space opens the proposals; with auto trigger every edit renews them.
class ContentAssistLineEdit : public ExtLineEdit
{
    Q_OBJECT

public:
    explicit ContentAssistLineEdit(QWidget *parent = nullptr) : ExtLineEdit(parent) { installEventFilter(this); }

    // Takes the popup's widget as a child and deletes the previous one at once. A null popup, or
    // one without a widget, removes the current popup.
    void setContentAssistPopup(IContentAssistPopup *popup);
    IContentAssistPopup *contentAssistPopup() const;
    void setAutoTrigger(bool on);

public slots:
    void showContentAssist();
    void hideContentAssist();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private slots:
    void pickIndex(const QModelIndex &index);
    void showContentTip();

private:
    QAbstractItemView *popupView() const;
    // The popup as a widget: all the event filter may take it for, since a view that is being
    // deleted still sends events while it is no longer an item view.
    QWidget *popupWidget() const;
    bool filterPopupEvent(QWidget *popup, QEvent *event);
    void moveCurrentEntry(QAbstractItemView *view, int key, Qt::KeyboardModifiers modifiers);
    void hidePopupView();

    IContentAssistPopup *_popup = nullptr;
    // Guards against a popup widget that someone else deleted; an item view while it lives.
    QPointer<QWidget> _popupView;
    bool _autoTrigger = false;
    // Set while the field itself shows or hides the popup or writes a picked text, so that the
    // focus and text events this causes do not reopen the proposals.
    bool _internalChange = false;
    // Cleared while a key from the popup is forwarded to the field.
    bool _holdFocus = true;
};
