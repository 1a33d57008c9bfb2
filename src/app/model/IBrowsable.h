#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class BrowsingNode;

// A file store that can be browsed as a tree: the file browser dock shows the trees of its root
// nodes, sets the path when the user picks a node and follows pathChanged.
//
// A Qt interface: qobject_cast<IBrowsable *> finds it on the implementing object, which lives in
// Qt's parent tree and is never deleted through this interface. The signals at the end are real Qt
// signals of the implementing class; connect to object().
class IBrowsable
{
public:
    // The implementing object, to connect to its signals.
    virtual QObject *object() = 0;
    virtual QList<BrowsingNode *> rootNodes() const = 0;
    // The node names from a root down to the browsed node.
    virtual QStringList path() const = 0;
    // Selects the browsed node; false, with nothing changed, when the path names no node.
    virtual bool setPath(const QStringList &path) = 0;

    // signal: the tree or the values under it changed; a browser rebuilds its tree.
    virtual void dataChanged() = 0;
    // signal: the current path changed, also when the store changed it by itself.
    virtual void pathChanged(QStringList path) = 0;
};

#define IBrowsable_iid "IBrowsable"
Q_DECLARE_INTERFACE(IBrowsable, IBrowsable_iid)
