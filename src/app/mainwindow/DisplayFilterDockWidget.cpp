/*
 * Shows the browsing nodes of its sources as a tree and keeps the current entry and the sources'
 * path in step. Two maps lead into the tree: _nodeItems from a node to its entry, and _pathItems
 * from a path to the entry that stands for it. Resets rebuild the tree, while single insertions
 * and removals patch it; when the dock is out of sight a reset only sets _stale, and the rebuild
 * waits. A choice by the user goes to the sources and out through pathChanged. _updating marks
 * changes of the current entry made by the dock's own upkeep, which must not be passed on.
 */
#include "app/mainwindow/DisplayFilterDockWidget.h"

#include "app/model/AudioFileModelData.h"
#include "app/model/BrowsingNode.h"
#include "app/model/IBrowsable.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtTreeWidget.h"
#include "guiutil/IconProvider.h"

#include <QTreeWidgetItemIterator>


DisplayFilterDockWidget::DisplayFilterDockWidget(QWidget *parent) : AppDockWidget(parent)
{
    setWindowTitle(UiString(0x1bbcbdf3_msg).toString(true));
    setMinimumSize(200, 50);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    setIcon(IconProvider::icon("folder"));
    // QMainWindow stores and restores a dock's place by its object name, so renaming the class
    // loses the stored place.
    setObjectName(QString::fromLatin1(metaObject()->className()));

    _treeWidget = new ExtTreeWidget(this);
    setWidget(_treeWidget);
    const int extent = IconProvider::defaultIconExtent();
    _treeWidget->setIconSize(QSize(extent, extent));
    connect(_treeWidget, &QTreeWidget::currentItemChanged, this, &DisplayFilterDockWidget::onCurrentItemChanged);
    // A tab brought to the front or sent behind changes whether the user sees the dock.
    connect(this, &QDockWidget::visibilityChanged, this, &DisplayFilterDockWidget::onVisibilityChanged);
}

void DisplayFilterDockWidget::addToFilterTree(IBrowsable *browsable)
{
    // The pointer is kept without ownership and never dropped, so the source must outlive its use
    // here. The order of adding counts: where two sources have the same path, the later one's
    // entry stands for it.
    _browsables.append(browsable);
    if (auto *store = qobject_cast<AudioFileModelData *>(browsable->object())) {
        connect(store, &AudioFileModelData::browsingNodesReset, this, &DisplayFilterDockWidget::onNodesReset);
        connect(store, &AudioFileModelData::browsingNodeInserted, this, &DisplayFilterDockWidget::onNodeInserted);
        connect(store, &AudioFileModelData::browsingNodeAboutToBeRemoved, this,
                &DisplayFilterDockWidget::onNodeAboutToBeRemoved);
        connect(store, &AudioFileModelData::dataChanged, this, &DisplayFilterDockWidget::onDataChanged);
        connect(store, &AudioFileModelData::pathChanged, this, &DisplayFilterDockWidget::setPath);
    }
}

void DisplayFilterDockWidget::onNodesReset()
{
    // A tree rebuilt from all albums costs more than the change that asked for it: a tree nobody
    // looks at waits until it is shown.
    if (isHiddenFromUser())
        _stale = true;
    else
        updateTree();
}

void DisplayFilterDockWidget::onNodeInserted(BrowsingNode *node)
{
    // While the tree lags behind, its rebuild brings the node; a node under a new parent comes
    // with the parent's entry.
    if (_stale || !node || _nodeItems.contains(node))
        return;
    // A node whose parent is not a BrowsingNode gives null here, finds no entry and is left to a
    // rebuild.
    const auto *parentNode = qobject_cast<const BrowsingNode *>(node->parent());
    QTreeWidgetItem *parentItem = _nodeItems.value(parentNode);
    if (!parentItem)
        return;
    _updating = true;
    // The position among the parent's children keeps the tree in the source's order: B put between
    // A and C has index 1. An index of -1 appends.
    addNodeItem(parentItem, node, int(parentNode->childNodes().indexOf(node)));
    // The list grows while it is walked, so it reaches the new entry and all those below it.
    // addNodeItem() has pointed their paths at the new entries; updatePathItem() gives a path back
    // to a later source that has it too.
    QList<const QTreeWidgetItem *> added{_nodeItems.value(node)};
    for (int i = 0; i < added.size(); ++i) {
        updatePathItem(added.at(i)->data(0, Qt::UserRole).toStringList());
        for (int child = 0; child < added.at(i)->childCount(); ++child)
            added.append(added.at(i)->child(child));
    }
    // A node that was removed and put back within one change becomes current again, without word
    // to the sources.
    if (!_removedCurrentPath.isEmpty() && _pathItems.contains(_removedCurrentPath)) {
        _treeWidget->setCurrentItem(_pathItems.value(_removedCurrentPath));
        _path = _removedCurrentPath;
        _removedCurrentPath.clear();
    }
    _updating = false;
}

void DisplayFilterDockWidget::onNodeAboutToBeRemoved(BrowsingNode *node)
{
    QTreeWidgetItem *item = _stale ? nullptr : _nodeItems.value(node);
    if (!item)
        return;
    // Deleting the current entry makes the tree choose another one, which must not reach the
    // sources as the user's choice.
    _updating = true;
    QList<QStringList> paths;
    // Must come before the deletion, since it reads paths and expanded states from the entries.
    // The node is still in its source, but with its entries forgotten updatePathItem() passes over
    // it and finds another source's entry or drops the path.
    forgetNodeItems(node, paths);
    delete item;
    for (const QStringList &path : qAsConst(paths))
        updatePathItem(path);
    // The current entry stays where its path still has one; else no entry is current, as after a
    // rebuild, and the sources keep their path.
    QTreeWidgetItem *current = _path.isEmpty() ? nullptr : _pathItems.value(_path);
    if (!current && !_path.isEmpty()) {
        _removedCurrentPath = _path;
        _path.clear();
    }
    if (_treeWidget->currentItem() != current)
        _treeWidget->setCurrentItem(current);
    _updating = false;
}

void DisplayFilterDockWidget::forgetNodeItems(const BrowsingNode *node, QList<QStringList> &paths)
{
    QTreeWidgetItem *item = _nodeItems.take(node);
    if (item) {
        const QStringList path = item->data(0, Qt::UserRole).toStringList();
        _removedExpanded.insert(path, item->isExpanded());
        paths.append(path);
    }
    for (const BrowsingNode *child : node->childNodes())
        forgetNodeItems(child, paths);
}

void DisplayFilterDockWidget::updatePathItem(const QStringList &path)
{
    // Searches from the last source and last root backwards, because in a rebuild the last entry
    // added for a path wins. If sources 0 and 1 both have a path, the entry of source 1 is taken,
    // and that of source 0 once the other is gone.
    for (int i = _browsables.size() - 1; i >= 0 && !path.isEmpty(); --i) {
        const QList<BrowsingNode *> roots = _browsables.at(i)->rootNodes();
        for (int r = roots.size() - 1; r >= 0; --r) {
            if (roots.at(r)->name() != path.first())
                continue;
            // The first part of a path names the root. For a root's own path mid(1) is empty, and
            // childNode() has to return the root itself.
            if (QTreeWidgetItem *item = _nodeItems.value(roots.at(r)->childNode(path.mid(1)))) {
                _pathItems.insert(path, item);
                return;
            }
        }
    }
    _pathItems.remove(path);
}

void DisplayFilterDockWidget::onDataChanged()
{
    // What was remembered of removed entries lasts only until the data change is complete. An
    // entry that returns later starts expanded and not current.
    _removedExpanded.clear();
    _removedCurrentPath.clear();
}

void DisplayFilterDockWidget::onVisibilityChanged(bool visible)
{
    if (visible && _stale)
        updateTree();
}

bool DisplayFilterDockWidget::isHiddenFromUser() const
{
    // A dock outside a window on screen (being built, or on its own) follows at once.
    const QWidget *top = window();
    if (top == this || !top->isVisible())
        return false;
    // A dock behind another tab keeps its place in the layout, moved out of sight.
    return !isVisible() || visibleRegion().isEmpty();
}

bool DisplayFilterDockWidget::sourcesHavePath(const QStringList &path) const
{
    for (IBrowsable *browsable : qAsConst(_browsables)) {
        for (const BrowsingNode *node : browsable->rootNodes()) {
            // The path must not be empty, as first() needs an element; setPath() deals with the
            // empty path before it calls this.
            if (node->name() == path.first() && node->childNode(path.mid(1)))
                return true;
        }
    }
    return false;
}

void DisplayFilterDockWidget::updateTree()
{
    // Cleared first, or setPath() below would only note the path and select no entry.
    _stale = false;
    _updating = true;
    // Kept by path, since the entries are about to be deleted and the nodes may be new ones.
    QHash<QStringList, bool> expanded;
    expanded.reserve(_nodeItems.size());
    for (QTreeWidgetItemIterator it(_treeWidget); *it; ++it)
        expanded.insert((*it)->data(0, Qt::UserRole).toStringList(), (*it)->isExpanded());

    setUpdatesEnabled(false);
    _treeWidget->clear();
    _pathItems.clear();
    _nodeItems.clear();
    _removedExpanded.clear();
    _removedCurrentPath.clear();
    for (IBrowsable *browsable : qAsConst(_browsables)) {
        for (const BrowsingNode *node : browsable->rootNodes())
            addNodeItem(_treeWidget->invisibleRootItem(), node);
    }
    // Entries of new paths stay expanded.
    for (QTreeWidgetItemIterator it(_treeWidget); *it; ++it) {
        const auto known = expanded.constFind((*it)->data(0, Qt::UserRole).toStringList());
        if (known != expanded.cend() && !known.value())
            (*it)->setExpanded(false);
    }

    // The sources are not told: they keep the path they have.
    const QStringList previous = _path;
    // Emptying _path first makes the second call do its work: with _path still equal to previous
    // it would return at once and leave no entry current. If the path no longer exists, the second
    // call fails and _path stays empty.
    setPath(QStringList());
    setPath(previous);
    _updating = false;
    setUpdatesEnabled(true);
}

void DisplayFilterDockWidget::addNodeItem(QTreeWidgetItem *parent, const BrowsingNode *node, int index)
{
    auto *item = new QTreeWidgetItem;
    const QStringList nodePath = node->path();
    item->setData(0, Qt::DisplayRole, node->text());
    item->setData(0, Qt::DecorationRole, node->icon());
    // The path stored here is how the other methods get from an entry back to its place in the
    // sources.
    item->setData(0, Qt::UserRole, nodePath);
    _pathItems.insert(nodePath, item);
    _nodeItems.insert(node, item);
    if (index < 0)
        parent->addChild(item);
    else
        parent->insertChild(index, item);
    // Has an effect only on an entry that is already in the tree, hence after the insertion.
    // Without a remembered state the entry is expanded.
    item->setExpanded(_removedExpanded.value(nodePath, true));
    for (const BrowsingNode *child : node->childNodes())
        addNodeItem(item, child);
}

// Returns true if the path is now the current one. A path that is not found gives false and leaves
// the current entry as it was.
bool DisplayFilterDockWidget::setPath(const QStringList &path)
{
    if (path == _path)
        return true;
    if (path.isEmpty()) {
        _treeWidget->setCurrentItem(nullptr);
        _path.clear();
        return true;
    }
    if (_stale) {
        // The entries are out of date, so the sources are asked instead; updateTree() selects the
        // entry for the noted path later.
        if (!sourcesHavePath(path))
            return false;
        _path = path;
        return true;
    }
    QTreeWidgetItem *item = _pathItems.value(path);
    if (!item)
        return false;
    // Outside an update this signal runs onCurrentItemChanged(), which passes the path to all
    // sources and emits pathChanged. Under _updating that is held back, and the next line alone
    // records the path.
    _treeWidget->setCurrentItem(item);
    _path = path;
    return true;
}

void DisplayFilterDockWidget::onCurrentItemChanged()
{
    if (_updating)
        return;
    const QTreeWidgetItem *item = _treeWidget->currentItem();
    const QStringList newPath = item ? item->data(0, Qt::UserRole).toStringList() : QStringList();
    // Entries of two sources can share a path; moving between them is no change.
    if (newPath == _path)
        return;
    // Set before the sources are told: a source that answers with pathChanged then reaches
    // setPath() with an equal path and stops there.
    _path = newPath;
    for (IBrowsable *browsable : qAsConst(_browsables))
        browsable->setPath(newPath);
    emit pathChanged(newPath);
}

