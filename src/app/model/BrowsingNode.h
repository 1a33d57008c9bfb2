#pragma once

#include <QIcon>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// One node of a browsing tree: a name that is its element of a browsing path, a text and an icon
// to show, and child nodes that it owns. Children are found by name through an exact,
// case-sensitive map; the child list keeps their display order.
class BrowsingNode : public QObject
{
    Q_OBJECT

public:
    BrowsingNode(const QString &name, const QString &text, const QIcon &icon, QObject *parent = nullptr);
    ~BrowsingNode() override;

    const QString &name() const { return _name; }
    const QString &text() const { return _text; }
    const QIcon &icon() const { return _icon; }
    const QList<BrowsingNode *> &childNodes() const { return _childNodes; }

    // The names from the topmost browsing node above this one down to this node's own name.
    QStringList path() const;

    // Appends the node and takes it as child; a node already in the list is left alone. A child of
    // the same name is no longer found by name, but stays in the list.
    void addChildNode(BrowsingNode *node);
    // Like addChildNode, but puts the node at the index of the child list (clamped to the list).
    void insertChildNode(int index, BrowsingNode *node);
    // Like addChildNode, but puts the node where sortChildNodes would have it among the sorted
    // children, so that a tree kept up to date node by node stays sorted.
    void addChildNodeSorted(BrowsingNode *node);
    // Takes the child out of the list and the map and deletes it with its subtree; nothing for a
    // node that is not a child.
    void removeChildNode(BrowsingNode *node);
    // Deletes every child with its subtree.
    void clearChildNodes();
    // Sorts the children by their texts, locale-aware; with recursive true every subtree too.
    void sortChildNodes(bool recursive);

    // The node reached from here by following the names; this node for an empty path, null when a
    // name is missing.
    BrowsingNode *childNode(const QStringList &path) const;
    // The child of the name, or null.
    BrowsingNode *childNodeByName(const QString &name) const { return _childNodesByName.value(name); }

private:
    QString _name;
    QString _text;
    QIcon _icon;
    QList<BrowsingNode *> _childNodes;
    QMap<QString, BrowsingNode *> _childNodesByName;
};
