#pragma once

#include "guiutil/ExtTreeWidget.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QColor;

// Shows as a folder tree the files that a naming operation will make below a root folder, before
// anything happens on disk; the owner colours the paths that need attention.
class FileSystemPreviewWidget : public ExtTreeWidget
{
    Q_OBJECT

public:
    explicit FileSystemPreviewWidget(QWidget *parent = nullptr);

    // Paths relative to the root, "/"-separated. The same paths and root again change nothing, so
    // colours set before stay.
    void setPreview(const QStringList &paths, const QString &rootPath);
    void clearPreview();
    // Colours every item of a file or folder path; nothing for a path not shown.
    void highlightItem(const QString &path, const QColor &color);
    // The item and all below it; the invisible root item clears everything.
    void clearHighlights(QTreeWidgetItem *item);
    void rebuildTree();

    // How folder and file names compare; by default as the file system does.
    void setCaseSensitivity(Qt::CaseSensitivity sensitivity) { _caseSensitivity = sensitivity; }
    Qt::CaseSensitivity caseSensitivity() const { return _caseSensitivity; }

    // The items standing for a folder or file path (a folder item once per path through it).
    QList<QTreeWidgetItem *> itemsForPath(const QString &path) const;

private:
    QString indexKey(const QString &path) const;

    QStringList _paths;
    QString _rootPath;
    QHash<QString, QList<QTreeWidgetItem *>> _itemIndex;
    Qt::CaseSensitivity _caseSensitivity;
};
