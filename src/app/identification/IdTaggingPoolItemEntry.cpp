/*
 * Counts the votes for one value in three strengths and weighs such counts against each other.
 * Strong votes decide first; the support, which takes in the weak votes only while the folder flag
 * is set, breaks ties and feeds the thresholds.
 */
#include "app/identification/IdTaggingPoolItemEntry.h"

IdTaggingPoolItemEntry::IdTaggingPoolItemEntry(QObject *parent) : QObject(parent) {}

IdTaggingPoolItemEntry::~IdTaggingPoolItemEntry() = default;

int IdTaggingPoolItemEntry::support() const
{
    return _mediumCount + (_isFolderUsable ? _weakCount : 0);
}

void IdTaggingPoolItemEntry::increaseCount(IdTaggingPoolItemType type)
{
    switch (type) {
    case IdTaggingPoolItemType::Strong:
        ++_strongCount;
        break;
    case IdTaggingPoolItemType::Medium:
        ++_mediumCount;
        break;
    case IdTaggingPoolItemType::Weak:
        ++_weakCount;
        break;
    }
}

bool IdTaggingPoolItemEntry::isUseable() const
{
    return support() > 3 || _strongCount > 0;
}

bool IdTaggingPoolItemEntry::operator<(const IdTaggingPoolItemEntry &other) const
{
    if (_strongCount != other._strongCount)
        return _strongCount < other._strongCount;
    return support() < other.support();
}

bool IdTaggingPoolItemEntry::canOverrule(const IdTaggingPoolItemEntry *other) const
{
    if (!other)
        return true;
    // Three strong votes against one pass, two against one do not; without strong votes on either
    // side the support decides.
    if (_strongCount < 3 * other->_strongCount)
        return false;
    const int own = support();
    const int others = other->support();
    if (_strongCount > 0 && 10 * _strongCount >= others)
        return true;
    // Both margins must hold: against 4 the support must reach 8, against 20 it must reach 30.
    return own >= others + 4 && own >= others + others / 2;
}

int IdTaggingPoolItemEntry::overruleValue(int value) const
{
    const int raised = value < 0 ? 3 : value + 3;
    // A negative score counts as 0: -5 gives 3 and 10 gives 13, but one strong vote lifts either
    // to 30.
    return raised < 30 && _strongCount > 0 ? 30 : raised;
}
