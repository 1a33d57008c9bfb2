#pragma once

#include <QWidget>

class QAction;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class RibbonPage;

// A tabbed command bar: an application button with a drop-down menu at the left, a quick-access
// tool bar beside the tabs, and one page of button groups per tab. The shortcuts of every action
// inside the bar work wherever the bar is.
class RibbonBar : public QWidget
{
    Q_OBJECT

public:
    explicit RibbonBar(QWidget *parent = nullptr);

    QMenu *appButtonMenu() const;
    void setAppButtonText(const QString &text);
    void addQuickAccessAction(QAction *action);
    void insertPage(int index, RibbonPage *page);
    int pageCount() const;
    // Places the application button and the quick-access tool bar on the tab row and renews the
    // style sheets.
    void updateGui();

    QToolButton *appButton() const { return _appButton; }
    QToolBar *quickAccessToolBar() const { return _quickAccessToolBar; }
    QTabWidget *tabWidget() const { return _tabWidget; }

    // The icon extent of the quick-access tool bar for a font of that height.
    static int quickAccessIconExtent(int fontHeight);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *_appButton;
    QToolBar *_quickAccessToolBar;
    QTabWidget *_tabWidget;
};
