#pragma once

#include <QHash>
#include <QString>

class TagItem;

// While one lives on a thread, StringTagItem::isTruncationOf makes the index string of each item it
// meets there once: a caller that compares every text of a type with every other (combining tags)
// would otherwise make each of them again for every pair, which a file with a few thousand long
// texts turns into seconds. The items must not change or go while it lives.
class IndexStringScope
{
public:
    IndexStringScope();
    ~IndexStringScope();
    IndexStringScope(const IndexStringScope &) = delete;
    IndexStringScope &operator=(const IndexStringScope &) = delete;

    // The index string of text, the display text of item: kept per item while a scope lives on
    // this thread, made each time otherwise.
    static QString indexString(const TagItem *item, const QString &text);
    // Whether text, the display text of item, is all ASCII: kept per item for long texts while a
    // scope lives, since each pair would otherwise scan both texts whole.
    static bool isAscii(const TagItem *item, const QString &text);

private:
    QHash<const TagItem *, QString> _indexes;
    QHash<const TagItem *, bool> _ascii;
    IndexStringScope *_outer;
};
