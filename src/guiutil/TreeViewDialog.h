#pragma once

#include "guiutil/CommonDialog.h"

#include <QMap>

class ExtTreeWidget;
class QTreeWidgetItem;

// A dialog listing its pages in a tree on the left, child pages as child items, and showing the
// selected one on the right on a one-tab tab widget in a scroll area. Errors of every loaded page
// block OK and are named with their page's title, so a problem on a page out of sight is found.
// GUI thread only.
class TreeViewDialog : public CommonDialog
{
    Q_OBJECT

public:
    explicit TreeViewDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~TreeViewDialog() override;

    // Three quarters of the primary screen, at least 1200 by 800, at most 1920 by 1350.
    QSize sizeHint() const override;
    QWidget *decoratePage(CommonDialogPage *page) const override;
    // Shows the page and selects its tree item. A page wider than its place (a row of pattern
    // controls in a language of longer words) would be read by scrolling sideways: the dialog grows
    // to show it whole instead, as far as the screen's work area lets it, and stays so.
    void showPage(CommonDialogPage *page, CommonDialogPage::UpdateReason reason) override;
    // All notifications of the current page; of the other loaded pages only errors, as
    // "<page title>: <text>".
    CommonDialogPage::InputStatus inputStatus() const override;
    // Registers the pages, rebuilds the tree and shows the first page.
    void setTopLevelPages(const QList<CommonDialogPage *> &pages) override;
    // Shown, it grows to show its current page whole (see showPage).
    void setVisible(bool visible) override;

    ExtTreeWidget *pageTree() const { return _pageTree; }
    // The tree item of the page; null when it has none.
    QTreeWidgetItem *itemOfPage(const CommonDialogPage *page) const;

private slots:
    void onCurrentItemChanged();

private:
    void addPageItem(QTreeWidgetItem *parent, CommonDialogPage *page);
    void widenForCurrentPage();

    ExtTreeWidget *_pageTree;
    QMap<QTreeWidgetItem *, CommonDialogPage *> _pageItems;
};
