/*
 * Adds a page tree to the common dialog and keeps its current item in step with the shown page.
 * _pageItems, filled while the tree is built, links the two: a newly current item leads through
 * onCurrentItemChanged to showPage, and showPage looks up the item of its page. Showing a page or
 * the dialog also widens the window where the page would need sideways scrolling. inputStatus
 * merges the states of the loaded pages into one.
 */
#include "guiutil/TreeViewDialog.h"

#include "guiutil/ExtTreeWidget.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>

namespace {

constexpr int treeViewDialogMinimumWidth = 250;

} // namespace

TreeViewDialog::TreeViewDialog(QWidget *parent, Qt::WindowFlags flags)
    : CommonDialog(parent, flags), _pageTree(new ExtTreeWidget())
{
    setPanelWidget(_pageTree);
    _pageTree->setMinimumWidth(treeViewDialogMinimumWidth);
    _pageTree->setIconSize(IconProvider::defaultIconSize());
    connect(_pageTree, &QTreeWidget::currentItemChanged, this, &TreeViewDialog::onCurrentItemChanged);
}

TreeViewDialog::~TreeViewDialog() = default;

QSize TreeViewDialog::sizeHint() const
{
    return sizeHintByScreenPortion(75, QSize(1200, 800), QSize(1920, 1350));
}

QWidget *TreeViewDialog::decoratePage(CommonDialogPage *page) const
{
    // Such a page gets no scroll area of its own, so widenForCurrentPage leaves the dialog's width
    // alone for it.
    if (page->isUndecorated())
        return page;
    auto *tabs = new QTabWidget();
    tabs->setStyleSheet(QStringLiteral("QTabBar { font-size: 10pt; font-weight: bold; }"));
    auto *scrollArea = new QScrollArea();
    tabs->addTab(scrollArea, page->icon(), page->title());
    // The page follows the area's size down to its own minimum; only below that does a scroll
    // range arise, which widenForCurrentPage measures.
    scrollArea->setWidgetResizable(true);
    scrollArea->setFocusPolicy(Qt::NoFocus);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidget(page);
    return tabs;
}

void TreeViewDialog::setTopLevelPages(const QList<CommonDialogPage *> &pages)
{
    CommonDialog::setTopLevelPages(pages);
    {
        // No page is shown while the tree is half built.
        const QSignalBlocker blocker(_pageTree);
        // The keys are raw pointers to items that the tree's clear() deletes, so the map is
        // emptied along with it.
        _pageItems.clear();
        _pageTree->clear();
        for (CommonDialogPage *page : pages) {
            if (page)
                addPageItem(_pageTree->invisibleRootItem(), page);
        }
        // The width measured below covers child items only when their parents are expanded.
        _pageTree->expandAll();
        // Without a current item, selecting the first one after the blocker is gone is a real
        // change, and its signal shows the first page.
        _pageTree->setCurrentItem(nullptr);
    }
    // The longest page name shows whole, in every language: the tree is at least as wide as it.
    const int treeChrome = 2 * _pageTree->frameWidth() + _pageTree->verticalScrollBar()->sizeHint().width();
    // QTreeView hides the width of a column's items that its base class offers.
    const int itemsWidth = static_cast<const QAbstractItemView *>(_pageTree)->sizeHintForColumn(0);
    // With items 300 wide, a frame of 1 and a scroll bar of 17 the minimum becomes 319; items 200
    // wide give 219, so 250 applies.
    _pageTree->setMinimumWidth(std::max(treeViewDialogMinimumWidth, itemsWidth + treeChrome));
    if (_pageTree->topLevelItemCount() > 0)
        _pageTree->setCurrentItem(_pageTree->topLevelItem(0));
}

// Adds the page and then, by recursion, its child pages below its item, so the tree repeats the
// nesting of childPages().
void TreeViewDialog::addPageItem(QTreeWidgetItem *parent, CommonDialogPage *page)
{
    auto *item = new QTreeWidgetItem(QStringList(page->title()));
    parent->addChild(item);
    if (!page->icon().isNull())
        item->setData(0, Qt::DecorationRole, page->icon());
    _pageItems.insert(item, page);
    for (CommonDialogPage *child : page->childPages()) {
        if (child)
            addPageItem(item, child);
    }
}

QTreeWidgetItem *TreeViewDialog::itemOfPage(const CommonDialogPage *page) const
{
    for (auto it = _pageItems.constBegin(); it != _pageItems.constEnd(); ++it) {
        if (it.value() == page)
            return it.key();
    }
    return nullptr;
}

void TreeViewDialog::onCurrentItemChanged()
{
    // No current item, or one not in the map, yields null and leaves the shown page as it is.
    if (CommonDialogPage *page = _pageItems.value(_pageTree->currentItem()))
        showPage(page, CommonDialogPage::DirectUpdate);
}

// The round trip between page and tree ends by itself: the nested call sets the item that is
// already current, which emits nothing. A page without an item leaves the tree with no current
// item.
void TreeViewDialog::showPage(CommonDialogPage *page, CommonDialogPage::UpdateReason reason)
{
    CommonDialog::showPage(page, reason);
    widenForCurrentPage();
    // A changed item shows the page once more, through onCurrentItemChanged.
    _pageTree->setCurrentItem(itemOfPage(page));
}

void TreeViewDialog::setVisible(bool visible)
{
    CommonDialog::setVisible(visible);
    if (visible)
        widenForCurrentPage();
}

void TreeViewDialog::widenForCurrentPage()
{
    CommonDialogPage *page = currentPage();
    // A page shown while the dialog is still hidden is not measured; setVisible calls this again.
    if (!page || !isVisible())
        return;
    QScrollArea *area = nullptr;
    for (QWidget *parent = page->parentWidget(); parent && !area; parent = parent->parentWidget())
        area = qobject_cast<QScrollArea *>(parent);
    // Only an area that holds the page directly tells the page's missing width.
    if (!area || area->widget() != page)
        return;
    LayoutUtil::forceUpdate(this);
    // What the page needs beyond the area's width.
    const int missing = area->horizontalScrollBar()->maximum();
    if (missing <= 0 || !area->horizontalScrollBar()->isVisible())
        return;
    const QScreen *shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shownOn)
        return;
    const QRect available = shownOn->availableGeometry();
    // resize() takes the width without the window frame, so the frame's share is taken off the
    // available width.
    const int frameExtra = frameGeometry().width() - width();
    const int widest = available.width() - frameExtra;
    if (width() >= widest)
        return;
    // At width 1200 with 150 missing and a widest of 1904 the dialog becomes 1350 wide; with 900
    // missing it stops at 1904.
    const int wanted = std::min(width() + missing, widest);
    resize(wanted, height());
    // Grown to the right, it may now reach past the work area: it moves back onto it.
    QRect frame = frameGeometry();
    if (frame.right() > available.right())
        frame.moveRight(available.right());
    // Done after the right edge, so the left edge would win if both could not fit.
    if (frame.left() < available.left())
        frame.moveLeft(available.left());
    // For a window move() takes the corner of the frame, so frame positions are compared and
    // passed.
    if (frame.topLeft() != frameGeometry().topLeft())
        move(frame.topLeft());
    LayoutUtil::forceUpdate(this);
}

CommonDialogPage::InputStatus TreeViewDialog::inputStatus() const
{
    CommonDialogPage::InputStatus status;
    const CommonDialogPage *current = currentPage();
    for (const CommonDialogPage *page : registeredPages()) {
        if (!page->isLoaded())
            continue;
        const CommonDialogPage::InputStatus pageStatus = page->inputStatus();
        if (page == current) {
            status.notifications.append(pageStatus.notifications);
        } else {
            for (const UserNotification &notification : pageStatus.notifications) {
                if (notification.type == MessageType::Error)
                    status.notifications.append(UserNotification(
                        MessageType::Error, QStringLiteral("%1: %2").arg(page->title(), notification.text)));
            }
        }
        // Validity counts for every loaded page, so another page can make the result invalid even
        // when it adds no error text here.
        if (!pageStatus.valid)
            status.valid = false;
    }
    return status;
}
