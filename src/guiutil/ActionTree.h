#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenuBar;
class QToolBar;
class QWidget;
class RibbonBar;

// A set of commands described once, as menus of titled groups of actions, and turned into the menu
// bar, tool bars or ribbon bar that show them. The interfaces built share the tree's actions, so a
// state change through updateActions() shows everywhere at once. The tree owns nothing it lists:
// the actions and sub-trees belong to their QObject parents. GUI thread only.
class ActionTree : public QObject
{
    Q_OBJECT

public:
    explicit ActionTree(const QString &title = QString(), QObject *parent = nullptr);

    // Clears both flags.
    void initialize();

    // Brings the enabled, checked and visible states of the actions up to date; the base version
    // asks every sub-tree in turn.
    virtual void updateActions();

    // A new menu bar owned by parent, one menu per sub-tree, a separator between groups.
    QMenuBar *toMenuBar(QWidget *parent) const;
    // One tool bar per sub-tree that has the tool-bar flag.
    QList<QToolBar *> toToolBars(int iconExtent, QWidget *parent) const;
    // A tool bar of the groups that have the tool-bar flag, named "<class name>Toolbar".
    QToolBar *toToolBar(int iconExtent, QWidget *parent) const;
    // A ribbon bar: the application menu goes to the application button, every other menu becomes
    // a page with one group of large buttons per group.
    RibbonBar *toRibbonBar(QWidget *parent) const;

    // The menu, tool bar, page or group title.
    QString title;
    // The levels below: for the top tree its menus, for a menu its groups.
    QList<ActionTree *> subTrees;
    // The commands of a group.
    QList<QAction *> actions;
    // On a menu: make a tool bar of it. On a group: include it in the tool bar.
    bool toolBar;
    // On a menu: it is the application menu.
    bool applicationMenu;
};
