/*
 * Turns a run of words into a candidate field value and keeps a score for each interpretation of
 * it. The constructor derives the group, types, cardinality and version analysis from the words,
 * and nothing here changes them later. After that only the scores, the file interpretation and the
 * link to a segment group change. Scores sit in a sparse map backed by a default, so an
 * interpretation nobody has touched still has a value. The methods that hand out or change scores
 * first notify the linked group.
 */
#include "app/identification/IdSegment.h"

#include "app/identification/IdAudioFile.h"
#include "app/identification/IdGroup.h"
#include "app/identification/IdSegmentGroup.h"
#include "app/identification/IdString.h"
#include "app/identification/IdStringList.h"
#include "app/identification/IdVersionItem.h"
#include "app/identification/IdWord.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "tagutil/TagItemType.h"

IdSegment::IdSegment(IdString *string, const QList<IdWord *> &words, IdAudioFile *file)
    : QObject(file), _string(string), _words(words)
{
    _artistName.setName(QString());
    for (const IdWord *word : words) {
        if (IdGroup *group = word->group()) {
            if (!_group)
                _group = group;
            else if (group != _group)
                Logger::error(0xbeac2d1b_msg);
        }
        // Zero means no split type and is skipped: 0, 2, 0 gives 2, while 2 and then 4 keeps 2 and
        // logs an error.
        if (const int splitType = word->splitType()) {
            if (_splitType == 0)
                _splitType = splitType;
            else if (splitType != _splitType)
                Logger::error(0xb31925c5_msg);
        }
        // Unlike the split type, a later zero counts as a mismatch: 0, 5 gives 5, but 5, 0 keeps 5
        // and logs an error.
        if (_segmentType == 0 || _segmentType == word->segmentType())
            _segmentType = word->segmentType();
        else
            Logger::error(0xd180c871_msg);
        // The smallest value among the regular words wins, so 7, 3 and 5 give 3.
        if (word->isRegular() && (_cardinality == 0 || word->cardinality() < _cardinality))
            _cardinality = word->cardinality();
    }
    // Together with the cardinality fallback below, this keeps both values from staying 0, even
    // for a segment without regular words.
    if (_splitType == 0)
        _splitType = 1;
    if (_cardinality == 0)
        _cardinality = 1;

    const IdStringType type = stringType();
    if (type == IdStringType::FolderNames || type == IdStringType::FileName)
        _versionItem = new IdVersionItem(words, this);
    else
        _versionItem = new IdVersionItem(words, IdString::toSegmentInterpretation(type), false, this);
    // Needs the version item made just above, because the name is taken from the text without
    // version phrases.
    _artistName.setName(_versionItem->versionFreeString());
}

IdSegment::~IdSegment() = default;

const QMap<TagItemType, IdSegmentInterpretation> &IdSegment::segmentInterpretationMap()
{
    // Sort names share the interpretation of the plain names, so the map cannot be inverted to one
    // type per interpretation.
    static const QMap<TagItemType, IdSegmentInterpretation> map{
        {TagItemType::Artist, IdSegmentInterpretation::Artist},
        {TagItemType::ArtistSortName, IdSegmentInterpretation::Artist},
        {TagItemType::Album, IdSegmentInterpretation::Album},
        {TagItemType::AlbumSortName, IdSegmentInterpretation::Album},
        {TagItemType::Title, IdSegmentInterpretation::Title},
        {TagItemType::TrackNumber, IdSegmentInterpretation::TrackNumber},
        {TagItemType::TrackCount, IdSegmentInterpretation::TrackCount},
        {TagItemType::DiscNumber, IdSegmentInterpretation::DiscNumber},
        {TagItemType::DiscCount, IdSegmentInterpretation::DiscCount},
        {TagItemType::ReleaseDate, IdSegmentInterpretation::ReleaseDate},
    };
    return map;
}

IdSegmentInterpretation IdSegment::toSegmentInterpretation(TagItemType type)
{
    return segmentInterpretationMap().value(type, IdSegmentInterpretation::None);
}

IdSegmentGroup *IdSegment::segmentGroup() const
{
    return _segmentGroup.data();
}

void IdSegment::setSegmentGroup(IdSegmentGroup *group)
{
    _segmentGroup = group;
}

QList<IdWord *> IdSegment::regularWords() const
{
    QList<IdWord *> result;
    for (IdWord *word : _words) {
        if (word->isRegular())
            result.append(word);
    }
    return result;
}

// A segment without a string or list counts as a folder name, so setFileInterpretation has no
// effect on it.
IdStringType IdSegment::stringType() const
{
    const IdStringList *list = _string ? _string->parentStringList() : nullptr;
    return list ? list->stringType() : IdStringType::FolderNames;
}

int IdSegment::stringIndex() const
{
    return _string ? _string->index() : -1;
}

int IdSegment::groupType() const
{
    return _group ? _group->type() : 0;
}

QString IdSegment::stringData() const
{
    QString text;
    for (const IdWord *word : _words)
        text += word->stringData();
    return text;
}

bool IdSegment::isRegular() const
{
    return _versionItem->isRegular();
}

// The caller may write through the reference after the return, so the group is notified even when
// the call is only a read. With a default of -5 and no entry yet, adding 3 to the result stores
// -2.
int &IdSegment::interpretationValue(IdSegmentInterpretation interpretation)
{
    invalidateSegmentGroup();
    return _interpretationValues.try_emplace(interpretation, _defaultInterpretationValue).first->second;
}

QMap<IdSegmentInterpretation, int> IdSegment::interpretationValues() const
{
    QMap<IdSegmentInterpretation, int> values;
    for (const auto &[interpretation, value] : _interpretationValues)
        values.insert(interpretation, value);
    return values;
}

bool IdSegment::hasInterpretationValue(IdSegmentInterpretation interpretation) const
{
    return _interpretationValues.count(interpretation) != 0;
}

// The default moves along, so an interpretation that gets its entry later starts at the same
// value.
void IdSegment::setAllInterpretationValues(int value)
{
    invalidateSegmentGroup();
    for (auto &entry : _interpretationValues)
        entry.second = value;
    _defaultInterpretationValue = value;
}

// Distances between scores are kept: Title 10 and default 0 with a delta of -3 become 7 and -3.
void IdSegment::adjustAllInterpretationValues(int delta)
{
    invalidateSegmentGroup();
    for (auto &entry : _interpretationValues)
        entry.second += delta;
    _defaultInterpretationValue += delta;
}

void IdSegment::resetInterpretation()
{
    // Has to run before the link is cleared, since the group is found through that link. The group
    // itself still lists the segment afterwards.
    invalidateSegmentGroup();
    _segmentGroup = nullptr;
    _interpretationValues.clear();
    _defaultInterpretationValue = 0;
    // The old _fileInterpretation value stays behind, so readers must check this flag first.
    _hasFileInterpretation = false;
}

void IdSegment::setFileInterpretation(IdSegmentInterpretation interpretation)
{
    if (stringType() != IdStringType::FileName)
        return;
    _fileInterpretation = interpretation;
    _hasFileInterpretation = true;
}

void IdSegment::invalidateSegmentGroup() const
{
    // A group deleted in the meantime reads as null, because QPointer clears itself.
    if (IdSegmentGroup *group = _segmentGroup.data())
        group->invalidateInterpretation();
}
