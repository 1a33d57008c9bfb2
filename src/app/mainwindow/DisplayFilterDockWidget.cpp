#include "app/mainwindow/DisplayFilterDockWidget.h"

#include "app/model/AudioFileModelData.h"
#include "app/model/BrowsingNode.h"
#include "app/model/IBrowsable.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtTreeWidget.h"
#include "guiutil/IconProvider.h"


DisplayFilterDockWidget::DisplayFilterDockWidget(QWidget *parent) : AppDockWidget(parent)
{
    setWindowTitle(UiString(0x1bbcbdf3_msg).toString(true));
    setMinimumSize(200, 50);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    setIcon(IconProvider::icon("folder"));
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
    _browsables.append(browsable);
    if (auto *store = qobject_cast<AudioFileModelData *>(browsable->object())) {
        connect(store, &AudioFileModelData::dataChanged, this, &DisplayFilterDockWidget::onDataChanged);
        connect(store, &AudioFileModelData::pathChanged, this, &DisplayFilterDockWidget::setPath);
    }
}

void DisplayFilterDockWidget::onDataChanged()
{
    // Every edit changes the store; a tree rebuilt from all its albums each time would cost the
    // edit more than the edit itself, for a tree nobody looks at.
    if (isHiddenFromUser())
        _stale = true;
    else
        updateTree();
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
            if (node->name() == path.first() && node->childNode(path.mid(1)))
                return true;
        }
    }
    return false;
}

void DisplayFilterDockWidget::updateTree()
{
    _stale = false;
    _updating = true;
    QHash<QStringList, bool> expanded;
    expanded.reserve(_items.size());
    for (const auto &entry : qAsConst(_items))
        expanded.insert(entry.first, entry.second->isExpanded());

    setUpdatesEnabled(false);
    _treeWidget->clear();
    _pathItems.clear();
    _items.clear();
    for (IBrowsable *browsable : qAsConst(_browsables)) {
        for (const BrowsingNode *node : browsable->rootNodes())
            addNodeItem(_treeWidget->invisibleRootItem(), node);
    }
    // Entries of new paths stay expanded.
    for (const auto &entry : qAsConst(_items)) {
        const auto known = expanded.constFind(entry.first);
        if (known != expanded.cend() && !known.value())
            entry.second->setExpanded(false);
    }

    // The sources are not told: they keep the path they have.
    const QStringList previous = _path;
    setPath(QStringList());
    setPath(previous);
    _updating = false;
    setUpdatesEnabled(true);
}

void DisplayFilterDockWidget::addNodeItem(QTreeWidgetItem *parent, const BrowsingNode *node)
{
    auto *item = new QTreeWidgetItem;
    const QStringList nodePath = node->path();
    item->setData(0, Qt::DisplayRole, node->text());
    item->setData(0, Qt::DecorationRole, node->icon());
    item->setData(0, Qt::UserRole, nodePath);
    _pathItems.insert(nodePath, item);
    _items.append({nodePath, item});
    parent->addChild(item);
    item->setExpanded(true);
    for (const BrowsingNode *child : node->childNodes())
        addNodeItem(item, child);
}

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
        if (!sourcesHavePath(path))
            return false;
        _path = path;
        return true;
    }
    QTreeWidgetItem *item = _pathItems.value(path);
    if (!item)
        return false;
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
    if (newPath == _path)
        return;
    _path = newPath;
    for (IBrowsable *browsable : qAsConst(_browsables))
        browsable->setPath(newPath);
    emit pathChanged(newPath);
}

