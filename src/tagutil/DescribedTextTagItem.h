#pragma once

#include "tagutil/StringTagItem.h"

// A text with a description that names it or tells it apart from other texts of its type: comments,
// lyrics, user defined texts and links. A tag may hold several items of such a type that differ only
// by their descriptions.
class DescribedTextTagItem : public StringTagItem
{
public:
    explicit DescribedTextTagItem(QObject *parent = nullptr);
    DescribedTextTagItem(const QString &text, const QString &description, QObject *parent = nullptr);

    const QString &description() const { return _description; }
    void setDescription(const QString &description) { _description = description; }

    // Same type, the same text and the same description.
    bool isEqual(const TagItem *other) const override;
    uint equalityHash() const override;
    // The text rule of string items, for two items of the same description only: a comment is never
    // taken for a cut-off copy of another comment that merely begins the same way.
    bool isTruncationOf(const TagItem *other) const override;

private:
    QString _description;
};
