/*
 * Turns one description of commands into a menu bar, tool bars or a ribbon bar. The builders walk
 * down through menus and groups and put the same QAction objects into whatever they build, so a
 * property they set on an action, such as its menu role or tool tip, carries over to the other
 * interfaces. toToolBars() calls toToolBar() on each flagged menu, not on the top tree. The
 * widgets are snapshots of the lists: sub-trees or actions added to the tree later do not appear
 * in them.
 */
#include "guiutil/ActionTree.h"

#include "guiutil/ActionUtil.h"
#include "guiutil/RibbonBar.h"
#include "guiutil/RibbonButton.h"
#include "guiutil/RibbonGroup.h"
#include "guiutil/RibbonPage.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// The tool-button popup mode an action asks for through its "popupMode" property.
bool requestedPopupMode(const QAction *action, QToolButton::ToolButtonPopupMode &mode)
{
    // Leaves mode untouched when the property is unset, and the callers then leave the button's
    // own popup mode alone.
    const QVariant value = action->property("popupMode");
    if (!value.isValid())
        return false;
    mode = static_cast<QToolButton::ToolButtonPopupMode>(value.toInt());
    return true;
}

} // namespace

ActionTree::ActionTree(const QString &title, QObject *parent) : QObject(parent), title(title)
{
    // Neither flag has an initializer in the class, so without this call both would start with
    // indeterminate values.
    initialize();
}

void ActionTree::initialize()
{
    toolBar = false;
    applicationMenu = false;
}

void ActionTree::updateActions()
{
    for (ActionTree *tree : qAsConst(subTrees))
        tree->updateActions();
}

QMenuBar *ActionTree::toMenuBar(QWidget *parent) const
{
    auto *menuBar = new QMenuBar(parent);
    for (const ActionTree *menuTree : subTrees) {
        QMenu *menu = menuBar->addMenu(menuTree->title);
        for (const ActionTree *group : menuTree->subTrees) {
            // Looks at what the menu holds and not at the group's position, so empty groups at the
            // top leave no separator above the first action.
            if (!menuTree->applicationMenu && !menu->actions().isEmpty())
                menu->addSeparator();
            for (QAction *action : group->actions) {
                if (!menuTree->applicationMenu) {
                    // Without NoRole, a platform with a global application menu, such as macOS,
                    // may move an action there because its text resembles a preferences or quit
                    // entry.
                    action->setMenuRole(QAction::NoRole);
                } else if (action->menuRole() == QAction::NoRole
                           || action->menuRole() == QAction::TextHeuristicRole) {
                    // About, preferences and quit keep their roles so the platform moves them.
                    action->setMenuRole(QAction::ApplicationSpecificRole);
                }
                menu->addAction(action);
            }
        }
    }
    return menuBar;
}

QList<QToolBar *> ActionTree::toToolBars(int iconExtent, QWidget *parent) const
{
    QList<QToolBar *> toolBars;
    for (const ActionTree *menuTree : subTrees) {
        if (menuTree->toolBar)
            toolBars.append(menuTree->toToolBar(iconExtent, parent));
    }
    return toolBars;
}

QToolBar *ActionTree::toToolBar(int iconExtent, QWidget *parent) const
{
    auto *toolBar = new QToolBar(title, parent);
    toolBar->setFloatable(false);
    toolBar->setIconSize(QSize(iconExtent, iconExtent));
    // className() gives the most derived Q_OBJECT class: a plain ActionTree yields
    // "ActionTreeToolbar", and menus of one class share a name.
    toolBar->setObjectName(QStringLiteral("%1Toolbar").arg(QLatin1String(metaObject()->className())));
    for (const ActionTree *group : subTrees) {
        if (!group->toolBar)
            continue;
        if (!toolBar->actions().isEmpty())
            toolBar->addSeparator();
        for (QAction *action : group->actions) {
            toolBar->addAction(action);
            QToolButton::ToolButtonPopupMode mode = QToolButton::DelayedPopup;
            if (requestedPopupMode(action, mode)) {
                // The tool bar makes the button in addAction(), so this must come after it; the
                // cast gives null where a widget action supplies another kind of widget.
                if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action)))
                    button->setPopupMode(mode);
            }
            // Built from the text and shortcut of this moment; a later change to either does not
            // reach the tool tip.
            action->setToolTip(ActionUtil::richToolTipText(action));
        }
    }
    return toolBar;
}

RibbonBar *ActionTree::toRibbonBar(QWidget *parent) const
{
    auto *bar = new RibbonBar(parent);
    for (const ActionTree *menuTree : subTrees) {
        if (menuTree->applicationMenu) {
            bar->setAppButtonText(menuTree->title);
            QMenu *menu = bar->appButtonMenu();
            for (const ActionTree *group : menuTree->subTrees) {
                if (!menu->actions().isEmpty())
                    menu->addSeparator();
                menu->addActions(group->actions);
            }
            continue;
        }
        auto *page = new RibbonPage(menuTree->title, bar);
        // Inserting at the page count appends, so the pages keep the order of the sub-trees.
        bar->insertPage(bar->pageCount(), page);
        for (const ActionTree *groupTree : menuTree->subTrees) {
            auto *group = new RibbonGroup(groupTree->title, page);
            page->addGroup(group);
            for (QAction *action : groupTree->actions) {
                auto *button = new RibbonButton(action, RibbonButtonSize::LargeWithText, group);
                group->appendButton(button);
                group->updateGui();
                QToolButton::ToolButtonPopupMode mode = QToolButton::DelayedPopup;
                if (requestedPopupMode(action, mode))
                    button->setPopupMode(mode);
            }
            // The page's minimum width is the width with every group shrunk: renewed now that the
            // group holds its buttons.
            page->updateGui();
        }
    }
    return bar;
}
