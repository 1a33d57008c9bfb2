/*
 * Keeps a tree in which each node holds its children twice: in a list for the order shown and in a
 * map for lookup by name. Both adding methods end in insertChildNode, which updates list, map and
 * QObject parent together. Removing and clearing drop the pointers from both before deleting. path
 * climbs the QObject parents, and childNode descends through the maps.
 */
#include "app/model/BrowsingNode.h"

#include <algorithm>

BrowsingNode::BrowsingNode(const QString &name, const QString &text, const QIcon &icon, QObject *parent)
    : QObject(parent), _name(name), _text(text), _icon(icon)
{
}

BrowsingNode::~BrowsingNode() = default;

QStringList BrowsingNode::path() const
{
    QStringList names{_name};
    for (auto *node = qobject_cast<const BrowsingNode *>(parent()); node;
         node = qobject_cast<const BrowsingNode *>(node->parent()))
        names.prepend(node->_name);
    return names;
}

void BrowsingNode::addChildNode(BrowsingNode *node)
{
    insertChildNode(_childNodes.size(), node);
}

void BrowsingNode::insertChildNode(int index, BrowsingNode *node)
{
    if (!node || _childNodes.contains(node))
        return;
    _childNodes.insert(qBound(0, index, _childNodes.size()), node);
    _childNodesByName.insert(node->_name, node);
    node->setParent(this);
}

void BrowsingNode::addChildNodeSorted(BrowsingNode *node)
{
    if (!node)
        return;
    const QString &text = node->_text;
    // upper_bound needs a list already sorted by text and goes behind equal texts: "B" put into
    // "A", "B", "C" gets index 2.
    const auto position = std::upper_bound(_childNodes.cbegin(), _childNodes.cend(), text,
                                           [](const QString &value, const BrowsingNode *child) {
                                               return QString::localeAwareCompare(value, child->_text) < 0;
                                           });
    insertChildNode(int(position - _childNodes.cbegin()), node);
}

void BrowsingNode::removeChildNode(BrowsingNode *node)
{
    if (!_childNodes.removeOne(node))
        return;
    // The name may by now lead to a later child of the same name, whose entry must stay.
    const auto named = _childNodesByName.find(node->_name);
    if (named != _childNodesByName.end() && named.value() == node)
        _childNodesByName.erase(named);
    delete node;
}

void BrowsingNode::clearChildNodes()
{
    // Emptying the members first keeps them free of dangling pointers while the children are
    // destroyed.
    const QList<BrowsingNode *> children = _childNodes;
    _childNodes.clear();
    _childNodesByName.clear();
    qDeleteAll(children);
}

void BrowsingNode::sortChildNodes(bool recursive)
{
    std::sort(_childNodes.begin(), _childNodes.end(), [](const BrowsingNode *a, const BrowsingNode *b) {
        return QString::localeAwareCompare(a->_text, b->_text) < 0;
    });
    if (recursive) {
        for (BrowsingNode *child : qAsConst(_childNodes))
            child->sortChildNodes(true);
    }
}

BrowsingNode *BrowsingNode::childNode(const QStringList &path) const
{
    const BrowsingNode *node = this;
    for (const QString &name : path) {
        node = node->_childNodesByName.value(name);
        if (!node)
            return nullptr;
    }
    return const_cast<BrowsingNode *>(node);
}
