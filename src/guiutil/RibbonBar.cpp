/*
 * Builds a tabbed bar in which the tab widget fills the whole area and the application button and
 * quick-access tool bar lie over its tab row. As those two are outside the layout, updateGui()
 * sets their geometry by hand and tells the tabs through the style sheet how far right to start.
 * It runs at the end of construction, on a change of tab or size, and after a new button text or
 * quick-access action. The same pass gathers the actions of the descendant widgets onto the bar.
 */
#include "guiutil/RibbonBar.h"

#include "guiutil/RibbonButton.h"
#include "guiutil/RibbonPage.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString baseColorName()
{
    return QApplication::palette().color(QPalette::Base).name();
}

} // namespace

RibbonBar::RibbonBar(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The same sum as the height of the tab row in updateGui(), so the button and the tool bar
    // placed there fit even without a page. A font 15 pixels high gives 27.
    setMinimumHeight(fontMetrics().height() + 12);
    setStyleSheet(QStringLiteral(".RibbonBar {background-color: $baseColor;}")
                      .replace(QLatin1String("$baseColor"), baseColorName()));

    _appButton = new QToolButton(this);
    _appButton->setPopupMode(QToolButton::InstantPopup);
    _appButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _appButton->setStyleSheet(QStringLiteral(
        "QToolButton {border: 1px solid #416abd;border-bottom: none;color: #ffffff;padding-left: 12px;"
        "padding-right: 26px;background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,stop: 0 #457CBC,"
        "stop: 0.5 #2B60AE,stop: 0.5 #1A4088,stop: 1 #419ACF);}"
        "QToolButton:hover {background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,stop: 0 #457CBC,"
        "stop: 0.5 #2B60AE,stop: 0.5 #114EAF,stop: 1 #80E1FF);}"
        "QToolButton::menu-indicator {subcontrol-position: right center;width: 14px;right: 12px;}"));
    // The menu starts empty; callers fill it through appButtonMenu(). As a child of the button it
    // is deleted together with it.
    _appButton->setMenu(new QMenu(_appButton));

    _quickAccessToolBar = new QToolBar(this);
    const int extent = quickAccessIconExtent(fontMetrics().height());
    _quickAccessToolBar->setIconSize(QSize(extent, extent));
    _quickAccessToolBar->setStyleSheet(
        QStringLiteral("QToolBar {border: none;background: transparent;padding: 0px;margin: 0px;spacing: 8px;}"));

    _tabWidget = new QTabWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_tabWidget);
    connect(_tabWidget, &QTabWidget::currentChanged, this, &RibbonBar::updateGui);

    // Both sit on the tab row, placed by geometry rather than by the layout.
    _appButton->raise();
    // The tab widget was created last and so lies above its siblings; without raising them it
    // would cover both.
    _quickAccessToolBar->raise();
    updateGui();
}

// Steps the icon size with the font: a height of 11 gives 16, 12 to 19 give 24, and 20 or more
// gives 32.
int RibbonBar::quickAccessIconExtent(int fontHeight)
{
    if (fontHeight < 12)
        return 16;
    if (fontHeight < 20)
        return 24;
    return 32;
}

QMenu *RibbonBar::appButtonMenu() const
{
    return _appButton->menu();
}

void RibbonBar::setAppButtonText(const QString &text)
{
    if (_appButton->text() == text)
        return;
    // A new text changes the button's width hint, and the tabs and the tool bar start to the right
    // of the button, so everything on the row has to be placed again.
    _appButton->setText(text);
    updateGui();
}

void RibbonBar::addQuickAccessAction(QAction *action)
{
    // The tool bar's width comes from its size hint in updateGui(), so each added button needs
    // that call to become visible in full.
    _quickAccessToolBar->addWidget(new RibbonButton(action, RibbonButtonSize::SmallIconOnly, _quickAccessToolBar));
    updateGui();
}

void RibbonBar::insertPage(int index, RibbonPage *page)
{
    // The tab title is taken from the page once, here. The first page inserted becomes the current
    // one and so triggers updateGui() through currentChanged.
    _tabWidget->insertTab(index, page, QStringLiteral(" %1 ").arg(page->text()));
}

int RibbonBar::pageCount() const
{
    return _tabWidget->count();
}

void RibbonBar::updateGui()
{
    if (_tabWidget->currentWidget()) {
        for (int i = 0; i < _tabWidget->count(); ++i)
            _tabWidget->widget(i)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    // Shortcuts of actions deep inside the bar (menus, pages not shown) work wherever the bar is.
    const QList<QWidget *> descendants = findChildren<QWidget *>();
    for (const QWidget *widget : descendants) {
        const QList<QAction *> widgetActions = widget->actions();
        for (QAction *action : widgetActions) {
            // This pass runs again on every resize and meets the same actions each time; the check
            // keeps each of them on the bar once.
            if (!actions().contains(action))
                addAction(action);
        }
    }

    const int height = fontMetrics().height() + 12;
    // A width hint of 80 is raised to 100, so the button covers x 2 to 101 and right() is 101. The
    // tabs then start at 105, and with a tab bar hint of 200 the tool bar starts at 317, clear of
    // the last tab.
    _appButton->setGeometry(2, 0, qMax(_appButton->sizeHint().width(), 100), height);
    const int appButtonRight = _appButton->geometry().right();
    _quickAccessToolBar->setGeometry(appButtonRight + _tabWidget->tabBar()->sizeHint().width() + 16, 0,
                                     _quickAccessToolBar->sizeHint().width(), height);

    // The pane is pulled up by one pixel so that the selected tab's bottom border, in the base
    // colour, covers the pane's top line and the tab looks joined to its page.
    const QString sheet =
        QStringLiteral(
            "QTabBar::tab {border: 1px solid transparent;border-bottom: 1px solid #bac9db;"
            "border-top-left-radius: 3px;border-top-right-radius: 3px;padding-left: 12px;padding-right: 12px;"
            "margin-left: 3px;margin-right: 3px;height: $tabBarHeight;}"
            "QTabBar::tab:hover {border-color: #bac9db;}"
            "QTabBar::tab:selected {border-color: #bac9db;border-bottom-color: $baseColor;}"
            "QTabWidget::pane {border: 1px solid #bac9db;border-radius: 3px;top: -1px;}"
            "QTabWidget::tab-bar {left: $tabBarLeft;}")
            .replace(QLatin1String("$tabBarHeight"), QStringLiteral("%1px").arg(height - 1))
            .replace(QLatin1String("$tabBarLeft"), QStringLiteral("%1px").arg(appButtonRight + 4))
            .replace(QLatin1String("$baseColor"), baseColorName());
    // Setting an equal sheet again would re-polish every page on every resize.
    if (_tabWidget->styleSheet() != sheet)
        _tabWidget->setStyleSheet(sheet);
}

void RibbonBar::paintEvent(QPaintEvent *)
{
    // A plain QWidget subclass draws its style-sheet background only when asked to.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void RibbonBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateGui();
}
