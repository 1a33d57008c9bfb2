/*
 * Holds pages in a stacked layout and maps each registered page to its stack index, so that links,
 * page signals and setCurrentPage() come down to showPage(). That call builds the page, switches
 * the stack, then gathers the input status of the loaded pages and turns it into the notification
 * text and the state of OK. setTopLevelPages() has to run first, since it fills the map and the
 * list that the lookups use.
 */
#include "guiutil/CommonDialog.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/ModalUtil.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

CommonDialog::CommonDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), _mainLayout(new QGridLayout(this)), _bottomPanel(new QWidget(this)),
      _bottomLayout(new QVBoxLayout(_bottomPanel)), _pageStack(new QStackedLayout()),
      _notificationLabel(new QLabel(_bottomPanel)), _buttonRow(new QHBoxLayout()),
      _backButton(new QPushButton(_bottomPanel)), _nextButton(new QPushButton(_bottomPanel)),
      _okButton(new QPushButton(_bottomPanel)), _cancelButton(new QPushButton(_bottomPanel))
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    _mainLayout->setHorizontalSpacing(0);
    _bottomLayout->setContentsMargins(0, 0, 0, 0);
    _bottomLayout->setSpacing(14);
    _mainLayout->addLayout(_pageStack, 0, 1);
    _mainLayout->addWidget(_bottomPanel, 1, 0, 1, 2);

    _notificationLabel->setTextFormat(Qt::RichText);
    _notificationLabel->setWordWrap(true);
    _notificationLabel->setContextMenuPolicy(Qt::NoContextMenu);
    _notificationLabel->hide();
    connect(_notificationLabel, &QLabel::linkActivated, this,
            [this](const QString &link) { setCurrentPageId(link, CommonDialogPage::DirectUpdate); });
    _bottomLayout->addWidget(_notificationLabel);

    _bottomLayout->addLayout(_buttonRow);
    _buttonRow->addStretch();
    _backButton->setText(QStringLiteral("< %1").arg(UiString(0x4b372049_msg).toString(true)));
    _backButton->hide();
    _nextButton->setText(QStringLiteral("%1 >").arg(UiString(0xd60b6e76_msg).toString(true)));
    _nextButton->hide();
    _okButton->setText(UiString(0xc49b2b35_msg).toString(true));
    _okButton->setDefault(true);
    connect(_okButton, &QPushButton::clicked, this, &QDialog::accept);
    _cancelButton->setText(UiString(0x2de04e8f_msg).toString(true));
    connect(_cancelButton, &QPushButton::clicked, this, &CommonDialog::reject);
    _buttonRow->addWidget(_backButton);
    _buttonRow->addWidget(_nextButton);
    _buttonRow->addWidget(_okButton);
    _buttonRow->addWidget(_cancelButton);
}

CommonDialog::~CommonDialog() = default;

// A subclass may return a wrapper here. The returned widget is what the stack holds and what is
// deleted when a top-level page is dropped, so a wrapper has to own its page.
QWidget *CommonDialog::decoratePage(CommonDialogPage *page) const
{
    return page;
}

void CommonDialog::showPage(CommonDialogPage *page, CommonDialogPage::UpdateReason reason)
{
    if (page) {
        // Built before the status is gathered below, as inputStatus() skips unloaded pages.
        page->load();
        page->updatePage(reason);
    }
    const int previousIndex = _pageStack->currentIndex();
    // An unregistered page is loaded and updated but not shown; a null one just refreshes
    // notifications and buttons.
    const auto registered = _pageRegistry.constFind(page);
    if (registered != _pageRegistry.constEnd())
        _pageStack->setCurrentIndex(*registered);
    // Indexes are compared, so showing the current page again emits nothing. Receivers run before
    // the refresh below and still see the previous notifications and valid flag.
    if (_pageStack->currentIndex() != previousIndex)
        emit currentPageChanged(currentPage());
    const CommonDialogPage::InputStatus status = inputStatus();
    setUserNotifications(status.notifications);
    _inputValid = status.valid;
    updateDialogButtons();
}

CommonDialogPage::InputStatus CommonDialog::inputStatus() const
{
    CommonDialogPage::InputStatus status;
    // Hidden pages count as well: with A valid, B loaded but invalid and C not loaded, the result
    // is invalid with the notifications of A and B, whichever page is shown.
    for (const CommonDialogPage *page : _registeredPages) {
        if (!page->isLoaded())
            continue;
        const CommonDialogPage::InputStatus pageStatus = page->inputStatus();
        status.notifications.append(pageStatus.notifications);
        if (!pageStatus.valid)
            status.valid = false;
    }
    return status;
}

QList<CommonDialogPage *> CommonDialog::topLevelPages() const
{
    return _topLevelPages;
}

void CommonDialog::setTopLevelPages(const QList<CommonDialogPage *> &pages)
{
    // The widgets are collected first and deleted later, because a deleted widget leaves the
    // layout and shifts the rest: with A, B, C at 0, 1, 2, deleting A at once would move B to 0
    // while the registry still says 1.
    QList<QWidget *> dropped;
    for (CommonDialogPage *page : qAsConst(_topLevelPages)) {
        const auto registered = _pageRegistry.constFind(page);
        if (!pages.contains(page) && registered != _pageRegistry.constEnd()) {
            if (QWidget *widget = _pageStack->widget(*registered))
                dropped.append(widget);
        }
    }
    // A page that stays is registered again: its old connections go first, so that no signal
    // reaches the dialog twice.
    for (CommonDialogPage *page : qAsConst(_registeredPages))
        disconnect(page, nullptr, this, nullptr);
    qDeleteAll(dropped);
    LayoutUtil::clear(_pageStack, false);
    _pageRegistry.clear();
    _registeredPages.clear();
    _topLevelPages = pages;
    for (CommonDialogPage *page : pages)
        registerPage(page);
}

// Numbers a page by the stack's count before it is added. For pages A and B, where A has the child
// A1, this gives A 0, A1 1, B 2. A page met twice keeps its first entry, which also ends a cycle
// of child pages.
void CommonDialog::registerPage(CommonDialogPage *page)
{
    if (!page || _pageRegistry.contains(page))
        return;
    _pageRegistry.insert(page, _pageStack->count());
    _registeredPages.append(page);
    _pageStack->addWidget(decoratePage(page));
    // The lambdas have the dialog as context object, so the disconnect in setTopLevelPages()
    // removes them too.
    connect(page, &CommonDialogPage::pageIdLinkActivated, this,
            [this](const QString &identifier) { setCurrentPageId(identifier, CommonDialogPage::DirectUpdate); });
    connect(page, &CommonDialogPage::pageLinkActivated, this,
            [this](CommonDialogPage *target) { showPage(target, CommonDialogPage::DirectUpdate); });
    connect(page, &CommonDialogPage::updateDialogButtons, this, &CommonDialog::updateDialogButtons);
    connect(page, &CommonDialogPage::updateDialogGui, this, &CommonDialog::updateDialogGui);
    for (CommonDialogPage *child : page->childPages())
        registerPage(child);
}

CommonDialogPage *CommonDialog::currentPage() const
{
    // The stack may hold wrappers instead of pages, so the page is found through its index; an
    // empty stack has index -1, which matches no entry.
    const int index = _pageStack->currentIndex();
    for (auto it = _pageRegistry.constBegin(); it != _pageRegistry.constEnd(); ++it) {
        if (it.value() == index)
            return it.key();
    }
    return nullptr;
}

void CommonDialog::setCurrentPage(CommonDialogPage *page, CommonDialogPage::UpdateReason updateReason)
{
    showPage(page, updateReason);
}

void CommonDialog::setCurrentPage(CommonDialogPage *page)
{
    setCurrentPage(page, CommonDialogPage::DirectUpdate);
}

void CommonDialog::setCurrentPageId(QString identifier, CommonDialogPage::UpdateReason updateReason)
{
    // Pages that were given no identifier have an empty one, so an empty argument would match the
    // first of those.
    if (identifier.isEmpty())
        return;
    for (CommonDialogPage *page : qAsConst(_registeredPages)) {
        if (page->identifier() == identifier) {
            showPage(page, updateReason);
            return;
        }
    }
}

void CommonDialog::setCurrentPageId(QString identifier)
{
    setCurrentPageId(identifier, CommonDialogPage::DirectUpdate);
}

// For input that changed on a page already shown: repeats the refresh of showPage() without
// loading or switching. updateDialogButtons() alone would reuse the old valid flag.
void CommonDialog::updateDialogGui()
{
    const CommonDialogPage::InputStatus status = inputStatus();
    setUserNotifications(status.notifications);
    _inputValid = status.valid;
    updateDialogButtons();
}

void CommonDialog::updateDialogButtons()
{
    _okButton->setEnabled(_inputValid);
    _cancelButton->setEnabled(_canBeCanceled);
}

void CommonDialog::setUserNotifications(const QList<UserNotification> &notifications)
{
    _userNotifications = notifications;
    QString text;
    // Grouped by type, in list order within a type: Info a, Error b, Error c reads b, c, a. The
    // stored list keeps the order given.
    for (MessageType type : {MessageType::Question, MessageType::Error, MessageType::Warning, MessageType::Info}) {
        for (const UserNotification &notification : notifications) {
            if (notification.type == type)
                text += notification.toRichText();
        }
    }
    _notificationLabel->setText(text);
    _notificationLabel->setVisible(!text.isEmpty());
    LayoutUtil::updateLabelCursor(_notificationLabel);
}

void CommonDialog::setCanBeCanceled(bool canBeCanceled)
{
    _canBeCanceled = canBeCanceled;
    updateDialogButtons();
}

void CommonDialog::reject()
{
    // QDialog sends Escape and closing of the window here as well, so this one check blocks them
    // along with the Cancel button.
    if (_canBeCanceled)
        QDialog::reject();
}

void CommonDialog::prependDialogButton(QPushButton *button)
{
    // Index 0 is the stretch, so the button added last stands leftmost: adding A, then B gives B,
    // A, Back.
    _buttonRow->insertWidget(1, button);
}

void CommonDialog::setButtonGridLayout(QGridLayout *layout)
{
    _buttonRow->insertLayout(1, layout);
}

void CommonDialog::setHasMargins(bool margins)
{
    const QStyle *style = QApplication::style();
    const QMargins styleMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin),
                                style->pixelMetric(QStyle::PM_LayoutTopMargin),
                                style->pixelMetric(QStyle::PM_LayoutRightMargin),
                                style->pixelMetric(QStyle::PM_LayoutBottomMargin));
    _mainLayout->setContentsMargins(margins ? styleMargins : QMargins());
    _bottomLayout->setContentsMargins(margins ? QMargins() : styleMargins);
}

void CommonDialog::setHasFixedSize(bool fixed)
{
    _mainLayout->setSizeConstraint(fixed ? QLayout::SetFixedSize : QLayout::SetDefaultConstraint);
}

void CommonDialog::setPanelWidget(QWidget *panel)
{
    if (QLayoutItem *item = _mainLayout->itemAtPosition(0, 0)) {
        QWidget *old = item->widget();
        // The old panel is deleted, not just taken out, so passing the same one again must return
        // first.
        if (old == panel)
            return;
        delete old;
        if (!panel) {
            _mainLayout->setHorizontalSpacing(0);
            _mainLayout->setColumnStretch(0, 0);
            _mainLayout->setColumnStretch(1, 0);
            return;
        }
    } else if (!panel) {
        return;
    }
    _mainLayout->setHorizontalSpacing(style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    _mainLayout->setColumnStretch(0, 1);
    _mainLayout->setColumnStretch(1, 3);
    _mainLayout->addWidget(panel, 0, 0);
}

void CommonDialog::setDialogWidget(QWidget *widget)
{
    auto *layout = new QVBoxLayout();
    layout->addWidget(widget);
    setDialogLayout(layout);
}

void CommonDialog::setDialogLayout(QLayout *layout)
{
    auto *page = new CommonDialogPage();
    page->setLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    setTopLevelPages({page});
    // Set directly instead of through showPage(): a plain page has nothing to load and reports
    // valid input, but currentPageChanged is not emitted.
    _pageStack->setCurrentIndex(_pageStack->count() - 1);
}

QSize CommonDialog::sizeByScreenPortion(const QSize &screen, int percent, const QSize &minimum, const QSize &maximum)
{
    int width = qRound(screen.width() * (percent / 100.0));
    int height = qRound(screen.height() * (percent / 100.0));
    // The minimum is applied last and wins: half of 1920 x 1080 is 960 x 540, which a maximum of
    // 800 x 600 and a minimum of 400 x 560 turn into 800 x 560.
    width = qMax(qMin(width, maximum.width()), minimum.width());
    height = qMax(qMin(height, maximum.height()), minimum.height());
    return QSize(width, height);
}

QSize CommonDialog::sizeHintByScreenPortion(int percent, const QSize &minimum, const QSize &maximum)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return sizeByScreenPortion(screen ? screen->geometry().size() : QSize(0, 0), percent, minimum, maximum);
}

QSize CommonDialog::initialSize(const QSize &hint, const QSize &available)
{
    // On 1000 x 700 the limits are 750 and 525, so a hint of 1200 x 150 opens at 750 x 200. On a
    // width of 240 the limit of 180 wins over the 200.
    auto limited = [](int wanted, int extent) {
        const int limit = qRound(qRound(extent * 3.0) * 0.25);
        return qMin(qMax(wanted, 200), limit);
    };
    return QSize(limited(hint.width(), available.width()), limited(hint.height(), available.height()));
}

QSize CommonDialog::fittingMinimumSize(const QSize &minimum, const QSize &available)
{
    constexpr int frameReserve = 72; // a title bar and a panel
    // The reserve comes off the height alone: on 1366 x 768 a minimum of 800 x 720 becomes 800 x
    // 696.
    return minimum.boundedTo(QSize(available.width(), available.height() - frameReserve));
}

void CommonDialog::setVisible(bool visible)
{
    if (visible) {
        LayoutUtil::forceUpdate(this);
        const QScreen *screen = this->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            // A minimum taller than the screen puts the buttons out of reach.
            const QSize available = screen->availableGeometry().size();
            const QSize minimum = fittingMinimumSize(minimumSize(), available);
            // Lowered before the resize, which could not go below the old minimum; it stays
            // lowered for later shows.
            if (minimum != minimumSize())
                setMinimumSize(minimum);
            // Qt sets this attribute on resize(), this call included, so the opening size is
            // chosen once and a size set earlier is kept.
            if (!testAttribute(Qt::WA_Resized))
                resize(initialSize(sizeHint(), available));
        }
    }
    QDialog::setVisible(visible);
}

void CommonDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (_escapeKeyMode == EscapeIgnored)
            return;
        if (_escapeKeyMode == EscapeAsks) {
            const QMessageBox::StandardButton answer = ModalUtil::question(
                this, windowTitle(), 0xdd4e06c8_msg, UiString(0xdd4e06c8_msg).toString(true),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
            // A Yes only lets the key go on to QDialog; reject() still refuses when the dialog
            // cannot be canceled.
            if (answer != QMessageBox::Yes)
                return;
        }
    }
    QDialog::keyPressEvent(event);
}
