/*
 * Turns a list of relative paths into a tree and keeps an index from each path to its items, so
 * that colouring a path needs no search through the tree. setPreview() empties tree and index
 * together before rebuildTree() fills both. The index holds bare pointers to items that the tree
 * owns, so neither may be cleared without the other. Building and lookup both go through
 * indexKey(), which lower-cases names unless case matters.
 */
#include "app/widgets/FileSystemPreviewWidget.h"

#include "coreutil/FileSystem.h"
#include "guiutil/ColorUtil.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ImageUtil.h"
#include "tagutil/AudioFile.h"

#include <QBrush>
#include <QColor>
#include <QDir>

namespace {

// Chooses by the text after the last dot, in any case: "a.b.MP3" is looked up as "MP3". A name
// without a dot gets the plain file icon.
const char *fileIconName(const QString &fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return "file";
    const QString suffix = fileName.mid(dot + 1);
    if (AudioFile::supportedFileExtensions().contains(suffix, Qt::CaseInsensitive))
        return "audioFile";
    if (ImageUtil::supportedReadFormats().contains(suffix, Qt::CaseInsensitive))
        return "image";
    return "file";
}

// Children before their parent; an item with a grandparent opens that grandparent, so folders
// that hold only files stay closed.
void expandFolderStructure(QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i)
        expandFolderStructure(item->child(i));
    QTreeWidgetItem *parent = item->parent();
    if (parent && parent->parent())
        parent->parent()->setExpanded(true);
}

} // namespace

FileSystemPreviewWidget::FileSystemPreviewWidget(QWidget *parent)
    : ExtTreeWidget(parent), _caseSensitivity(FileSystem::caseSensitivity())
{
}

QString FileSystemPreviewWidget::indexKey(const QString &path) const
{
    return _caseSensitivity == Qt::CaseSensitive ? path : path.toLower();
}

// An unknown path gives an empty list.
QList<QTreeWidgetItem *> FileSystemPreviewWidget::itemsForPath(const QString &path) const
{
    return _itemIndex.value(indexKey(path));
}

void FileSystemPreviewWidget::setPreview(const QStringList &paths, const QString &rootPath)
{
    if (paths == _paths && rootPath == _rootPath)
        return;
    clearPreview();
    _paths = paths;
    _rootPath = rootPath;
    rebuildTree();
}

void FileSystemPreviewWidget::clearPreview()
{
    _paths.clear();
    _rootPath.clear();
    // clear() deletes the items, so pointers left in the index would dangle.
    _itemIndex.clear();
    clear();
}

void FileSystemPreviewWidget::highlightItem(const QString &path, const QColor &color)
{
    const auto entry = _itemIndex.constFind(indexKey(path));
    if (entry == _itemIndex.constEnd())
        return;
    const QBrush background(color);
    const QBrush foreground(ColorUtil::textColor(color));
    for (QTreeWidgetItem *item : *entry) {
        item->setBackground(0, background);
        item->setForeground(0, foreground);
    }
}

void FileSystemPreviewWidget::clearHighlights(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // An invalid value removes the item's own colour, and the view falls back to its default ones.
    item->setData(0, Qt::BackgroundRole, QVariant());
    item->setData(0, Qt::ForegroundRole, QVariant());
    for (int i = 0; i < item->childCount(); ++i)
        clearHighlights(item->child(i));
}

// Expects tree and index to be empty, as clearPreview() leaves them; it only adds to both.
void FileSystemPreviewWidget::rebuildTree()
{
    const QIcon folderIcon = IconProvider::icon("folder");
    // The first child of each item by its (case-folded) text, so that a folder is found without
    // walking its siblings: a preview may put thousands of items under one folder.
    QHash<QTreeWidgetItem *, QHash<QString, QTreeWidgetItem *>> firstChildByName;
    auto addChild = [&](QTreeWidgetItem *parent, const QString &text, const QIcon &icon) {
        auto *child = new QTreeWidgetItem(parent);
        child->setText(0, text);
        child->setIcon(0, icon);
        QHash<QString, QTreeWidgetItem *> &children = firstChildByName[parent];
        const QString key = indexKey(text);
        // The first child with a name stays the one found, even when a later one has the same
        // name.
        if (!children.contains(key))
            children.insert(key, child);
        return child;
    };

    // Built apart from the view and put in at once: one insertion instead of one per item.
    QTreeWidgetItem *top = nullptr;
    // Stands in as the parent when there is no root path, so the loop below needs no special case.
    QTreeWidgetItem holder;
    if (!_rootPath.isEmpty()) {
        top = new QTreeWidgetItem;
        top->setText(0, QDir::toNativeSeparators(_rootPath));
        top->setIcon(0, folderIcon);
    }
    QTreeWidgetItem *base = top ? top : &holder;

    for (const QString &path : qAsConst(_paths)) {
        const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            continue;
        QTreeWidgetItem *current = base;
        QString relativePath;
        for (int i = 0; i < parts.size() - 1; ++i) {
            const QString &folder = parts.at(i);
            relativePath = FileSystem::joinPath(relativePath, folder);
            // Paths with a common folder share its item. If case does not matter, "Rock/a.mp3" and
            // "rock/b.mp3" both land under "Rock", the spelling met first.
            QTreeWidgetItem *next = firstChildByName.value(current).value(indexKey(folder));
            if (!next)
                next = addChild(current, folder, folderIcon);
            current = next;
            // Indexes the folder by its path from the root: "A/B/x.mp3" adds entries for "A" and
            // "A/B" here, and one for the file below.
            _itemIndex[indexKey(relativePath)].append(current);
        }
        const QString &fileName = parts.last();
        // A file always gets a new item, so a path given twice shows twice and both items are
        // coloured together.
        QTreeWidgetItem *file = addChild(current, fileName, IconProvider::icon(fileIconName(fileName)));
        _itemIndex[indexKey(path)].append(file);
    }

    // The children must be taken out of the holder, whose destructor would delete those it still
    // has.
    if (top)
        addTopLevelItem(top);
    else
        addTopLevelItems(holder.takeChildren());
    sortItems(0, Qt::AscendingOrder);

    QTreeWidgetItem *root = invisibleRootItem();
    // Items can be expanded only once they are in the view. Up to 100 paths everything is opened;
    // beyond that, "A/B/x.mp3" opens A but leaves B closed.
    if (_paths.size() <= 100) {
        expandAll();
    } else {
        for (int i = 0; i < root->childCount(); ++i)
            expandFolderStructure(root->child(i));
    }
}
