#pragma once

#include "app/mainwindow/AppDockWidget.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

class BrowsingNode;
class IBrowsable;
class QTreeWidget;
class QTreeWidgetItem;

// The "File browser" dock: one tree of the browsing paths of any number of data sources (the main
// window adds its file store). Choosing an entry sets the path of every source, which narrows the
// table to the files under it; the tree follows the store when its content or its path changes,
// keeping the collapsed entries and the current entry of paths that still exist. GUI thread only.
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
    // A source changed: the tree follows at once where the user can see it, else when it is shown.
    void onDataChanged();
    void onVisibilityChanged(bool visible);

private:
    void addNodeItem(QTreeWidgetItem *parent, const BrowsingNode *node);
    // Closed, or behind another tab, in a window on screen.
    bool isHiddenFromUser() const;
    bool sourcesHavePath(const QStringList &path) const;

    QTreeWidget *_treeWidget;
    QList<IBrowsable *> _browsables;
    QStringList _path;
    bool _updating = false;
    bool _stale = false;
    QHash<QStringList, QTreeWidgetItem *> _pathItems;
    // Every item with its path, depth first; unlike the hash it keeps items of equal paths.
    QList<QPair<QStringList, QTreeWidgetItem *>> _items;
};
