#pragma once

#include "app/identification/IdTaggingPoolItemType.h"

#include <QObject>

// The votes of the tagging pool for one value as one interpretation. Weak votes count only while
// the group the entry was last looked up for has a segment outside the folder names.
class IdTaggingPoolItemEntry : public QObject
{
    Q_OBJECT

public:
    explicit IdTaggingPoolItemEntry(QObject *parent = nullptr);
    ~IdTaggingPoolItemEntry() override;

    int strongCount() const { return _strongCount; }
    int mediumCount() const { return _mediumCount; }
    int weakCount() const { return _weakCount; }
    bool isFolderUsable() const { return _isFolderUsable; }
    void setIsFolderUsable(bool usable) { _isFolderUsable = usable; }
    // The medium votes, and the weak ones while they count.
    int support() const;

    void increaseCount(IdTaggingPoolItemType type);
    // Enough votes to overrule a file's own choice.
    bool isUseable() const;
    // Fewer strong votes, or as many and less support.
    bool operator<(const IdTaggingPoolItemEntry &other) const;
    // Whether these votes clearly outweigh the other's; true against none.
    bool canOverrule(const IdTaggingPoolItemEntry *other) const;
    // The score a group backed by these votes gets instead of its own.
    int overruleValue(int value) const;

private:
    int _strongCount = 0;
    int _mediumCount = 0;
    int _weakCount = 0;
    bool _isFolderUsable = true;
};
