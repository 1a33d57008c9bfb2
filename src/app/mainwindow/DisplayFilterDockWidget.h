#pragma once

#include "app/mainwindow/AppDockWidget.h"

#include <QHash>
#include <QList>
#include <QStringList>

class BrowsingNode;
class IBrowsable;
class QTreeWidget;
class QTreeWidgetItem;

// The "File browser" dock: one tree of the browsing paths of any number of data sources (the main
// window adds its file store). Choosing an entry sets the path of every source, which narrows the
// table to the files under it; the tree follows the store when its content or its path changes,
// keeping the collapsed entries and the current entry of paths that still exist. It changes only
// the entries of the nodes the store adds or takes out, and is rebuilt when the store rebuilds its
// tree (later, when the user cannot see it). GUI thread only.
class DisplayFilterDockWidget : public AppDockWidget
{
    Q_OBJECT

public:
    explicit DisplayFilterDockWidget(QWidget *parent = nullptr);

    // Adds a source without rebuilding the tree; the caller calls updateTree().
    void addToFilterTree(IBrowsable *browsable);

    QTreeWidget *treeWidget() const { return _treeWidget; }
    const QStringList &path() const { return _path; }

    // True while the tree lags behind its sources: they changed while the user could not see it.
    bool isTreeStale() const { return _stale; }

public slots:
    // Makes the entry of the path current; false, with nothing changed, when no entry has it. The
    // empty path makes no entry current. While the tree lags behind, the path is taken when a
    // source has it and made current when the tree is rebuilt.
    bool setPath(const QStringList &path);
    // Rebuilds the tree from all sources.
    void updateTree();

signals:
    // Another entry became current; the sources were told first.
    void pathChanged(const QStringList &path);

private slots:
    void onCurrentItemChanged();
    // A source rebuilt its tree: the tree follows at once where the user can see it, else when it
    // is shown.
    void onNodesReset();
    void onNodeInserted(BrowsingNode *node);
    void onNodeAboutToBeRemoved(BrowsingNode *node);
    // A change of a source is complete.
    void onDataChanged();
    void onVisibilityChanged(bool visible);

private:
    // The entry of the node with the entries of its subtree, put at the index among the parent's
    // children (-1: last); it comes expanded unless it had been collapsed before this change.
    void addNodeItem(QTreeWidgetItem *parent, const BrowsingNode *node, int index = -1);
    // Forgets the entries of the node's subtree, keeping their expanded states for this change.
    void forgetNodeItems(const BrowsingNode *node, QList<QStringList> &paths);
    // The path's entry as a rebuild makes it: of equal paths, the one that comes last.
    void updatePathItem(const QStringList &path);
    // Closed, or behind another tab, in a window on screen.
    bool isHiddenFromUser() const;
    bool sourcesHavePath(const QStringList &path) const;

    QTreeWidget *_treeWidget;
    QList<IBrowsable *> _browsables;
    QStringList _path;
    bool _updating = false;
    bool _stale = false;
    QHash<QStringList, QTreeWidgetItem *> _pathItems;
    QHash<const BrowsingNode *, QTreeWidgetItem *> _nodeItems;
    // During a change of a source: the expanded states of the entries it took out, and the current
    // path when its entry went, so that a path taken out and put back is as a rebuild leaves it.
    QHash<QStringList, bool> _removedExpanded;
    QStringList _removedCurrentPath;
};
