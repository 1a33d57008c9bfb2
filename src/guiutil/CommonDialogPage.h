#pragma once

#include "guiutil/UserNotification.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

// The base of every page of a CommonDialog: a widget that reports its input state, is built the
// first time it is shown (load) and refreshed each time (updatePage).
class CommonDialogPage : public QWidget
{
    Q_OBJECT

public:
    // What a page or dialog says about its input. Not valid means the input cannot be accepted;
    // pages clear the flag exactly when one of their notifications is an error.
    struct InputStatus
    {
        QList<UserNotification> notifications;
        bool valid = true;
    };

    // How a page came to be shown.
    enum UpdateReason { DirectUpdate = 0, NextUpdate = 1, BackUpdate = 2 };

    explicit CommonDialogPage(QWidget *parent = nullptr) : QWidget(parent) {}

    virtual InputStatus inputStatus() const { return InputStatus(); }
    // Only loaded pages are asked for their input status.
    virtual bool isLoaded() const { return true; }
    // Called every time the page is shown: returns at once when the page is built already.
    virtual void load() {}
    virtual void updatePage(UpdateReason /*reason*/) {}
    // True asks a tree-view dialog to stack the bare page, without header and scroll area.
    virtual bool isUndecorated() const { return false; }

    const QString &title() const { return _title; }
    // Emits pageTitleChanged also when the title stays the same.
    void setTitle(const QString &title)
    {
        _title = title;
        emit pageTitleChanged(title);
    }
    const QIcon &icon() const { return _icon; }
    void setIcon(const QIcon &icon) { _icon = icon; }
    // The name by which links and CommonDialog::setCurrentPageId find the page.
    const QString &identifier() const { return _identifier; }
    void setIdentifier(const QString &identifier) { _identifier = identifier; }
    // Sub-pages, registered after this page; filled by the owner before the dialog gets the pages.
    QList<CommonDialogPage *> &childPages() { return _childPages; }
    const QList<CommonDialogPage *> &childPages() const { return _childPages; }

signals:
    void updateDialogButtons();
    void updateDialogGui();
    void pageIdLinkActivated(QString identifier);
    void pageLinkActivated(CommonDialogPage *page);
    void pageTitleChanged(QString title);

private:
    QString _title;
    QIcon _icon;
    QString _identifier;
    QList<CommonDialogPage *> _childPages;
};
