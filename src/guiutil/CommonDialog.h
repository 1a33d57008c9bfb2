#pragma once

#include "guiutil/CommonDialogPage.h"
#include "guiutil/UserNotification.h"

#include <QDialog>
#include <QList>
#include <QMap>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

// The frame of every dialog and wizard: a stack of pages of which one is shown, a notification
// area telling what is wrong with the input, and a row of Back, Next, OK and Cancel buttons (Back
// and Next hidden). Only the valid flag of the input status enables OK. GUI thread only.
class CommonDialog : public QDialog
{
    Q_OBJECT

public:
    // What Escape does.
    enum EscapeKeyMode { EscapeCloses = 0, EscapeIgnored = 1, EscapeAsks = 2 };

    explicit CommonDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CommonDialog() override;

    virtual QWidget *decoratePage(CommonDialogPage *page) const;
    // Loads and updates the page, makes it current when registered, refreshes notifications and buttons.
    virtual void showPage(CommonDialogPage *page, CommonDialogPage::UpdateReason reason);
    // The notifications of every loaded registered page; not valid when one of them is not.
    virtual CommonDialogPage::InputStatus inputStatus() const;
    virtual QList<CommonDialogPage *> topLevelPages() const;
    // Replaces the pages: dropped top-level pages are deleted, the rest stacked anew with their
    // child pages (depth first). Shows no page.
    virtual void setTopLevelPages(const QList<CommonDialogPage *> &pages);

    // The registered page whose stack entry is current; null when none.
    CommonDialogPage *currentPage() const;
    // Registered pages in registration order (each parent before its children).
    const QList<CommonDialogPage *> &registeredPages() const { return _registeredPages; }

    void setUserNotifications(const QList<UserNotification> &notifications);
    const QList<UserNotification> &userNotifications() const { return _userNotifications; }
    bool isInputValid() const { return _inputValid; }
    bool canBeCanceled() const { return _canBeCanceled; }
    void setCanBeCanceled(bool canBeCanceled);
    EscapeKeyMode escapeKeyMode() const { return _escapeKeyMode; }
    void setEscapeKeyMode(EscapeKeyMode mode) { _escapeKeyMode = mode; }

    // Into the button row right after the stretch, before Back.
    void prependDialogButton(QPushButton *button);
    void setButtonGridLayout(QGridLayout *layout);
    // True: the style's margins around everything; false: only around the bottom panel.
    void setHasMargins(bool margins);
    void setHasFixedSize(bool fixed);
    // A side panel left of the pages; null removes it.
    void setPanelWidget(QWidget *panel);
    // A single-page dialog of the widget or layout.
    void setDialogWidget(QWidget *widget);
    void setDialogLayout(QLayout *layout);

    // The percentage of the primary screen's size, each side at most the maximum, then at least the minimum.
    static QSize sizeHintByScreenPortion(int percent, const QSize &minimum, const QSize &maximum);
    static QSize sizeByScreenPortion(const QSize &screen, int percent, const QSize &minimum, const QSize &maximum);
    // The size a dialog first opens at: its hint, each side at least 200 and at most three quarters
    // of the available screen (the upper limit wins).
    static QSize initialSize(const QSize &hint, const QSize &available);
    // The largest minimum size that keeps a dialog with its title bar inside the available screen:
    // the minimum, each side at most the available one less what a title bar and a panel that the
    // screen does not report take (a 1366 x 768 laptop screen).
    static QSize fittingMinimumSize(const QSize &minimum, const QSize &available);

    QPushButton *backButton() const { return _backButton; }
    QPushButton *nextButton() const { return _nextButton; }
    QPushButton *okButton() const { return _okButton; }
    QPushButton *cancelButton() const { return _cancelButton; }
    QLabel *notificationLabel() const { return _notificationLabel; }

public slots:
    void setVisible(bool visible) override;
    // Closes only when the dialog can be canceled.
    void reject() override;
    void setCurrentPage(CommonDialogPage *page, CommonDialogPage::UpdateReason updateReason);
    void setCurrentPage(CommonDialogPage *page);
    // The first registered page with the identifier; an empty or unknown one does nothing.
    void setCurrentPageId(QString identifier, CommonDialogPage::UpdateReason updateReason);
    void setCurrentPageId(QString identifier);

signals:
    void currentPageChanged(CommonDialogPage *currentPage);

protected slots:
    virtual void updateDialogButtons();
    void updateDialogGui();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void setInputValid(bool valid) { _inputValid = valid; }
    QGridLayout *mainLayout() const { return _mainLayout; }
    QVBoxLayout *bottomPanelLayout() const { return _bottomLayout; }
    QStackedLayout *pageStack() const { return _pageStack; }
    QHBoxLayout *buttonRow() const { return _buttonRow; }

private:
    void registerPage(CommonDialogPage *page);

    QGridLayout *_mainLayout;
    QWidget *_bottomPanel;
    QVBoxLayout *_bottomLayout;
    QStackedLayout *_pageStack;
    QMap<CommonDialogPage *, int> _pageRegistry;
    QList<CommonDialogPage *> _registeredPages;
    QList<CommonDialogPage *> _topLevelPages;
    QLabel *_notificationLabel;
    QHBoxLayout *_buttonRow;
    QPushButton *_backButton;
    QPushButton *_nextButton;
    QPushButton *_okButton;
    QPushButton *_cancelButton;
    QList<UserNotification> _userNotifications;
    bool _inputValid = true;
    bool _canBeCanceled = true;
    EscapeKeyMode _escapeKeyMode = EscapeCloses;
};
