#pragma once

#include "app/identification/IdArtistName.h"
#include "app/identification/IdSegmentInterpretation.h"
#include "app/identification/IdStringType.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <map>

enum class TagItemType : int;
class IdAudioFile;
class IdGroup;
class IdSegmentGroup;
class IdString;
class IdVersionItem;
class IdWord;

// A run of consecutive words of one identification string that may hold one field value, with a
// score per interpretation. Segment finding makes them as children of their file; the evaluation
// raises and lowers the scores.
class IdSegment : public QObject
{
    Q_OBJECT

public:
    // Takes over the group, split type, segment type and cardinality of the words (the first value
    // seen wins when they disagree, which is logged) and analyses their versions.
    IdSegment(IdString *string, const QList<IdWord *> &words, IdAudioFile *file);
    ~IdSegment() override;

    // Which interpretation fills which tag item type; built once.
    static const QMap<TagItemType, IdSegmentInterpretation> &segmentInterpretationMap();
    // None for a type the map lacks.
    static IdSegmentInterpretation toSegmentInterpretation(TagItemType type);

    IdString *string() const { return _string; }
    // All words, delimiters included, in string order.
    const QList<IdWord *> &words() const { return _words; }
    QList<IdWord *> regularWords() const;
    IdSegmentGroup *segmentGroup() const;
    IdGroup *group() const { return _group; }
    int splitType() const { return _splitType; }
    int segmentType() const { return _segmentType; }
    int cardinality() const { return _cardinality; }
    IdVersionItem *versionItem() const { return _versionItem; }
    const IdArtistName &artistName() const { return _artistName; }

    IdStringType stringType() const;
    int stringIndex() const;
    // The type of the recurring word group; 0 without one.
    int groupType() const;
    QString stringData() const;
    // Whether a regular word is left once the version phrases are taken out.
    bool isRegular() const;

    // The score for writers. A missing entry is made first from the default score. The reference
    // stays valid until resetInterpretation: the scores live in a container of their own whose
    // nodes never move and that is never shared.
    int &interpretationValue(IdSegmentInterpretation interpretation);
    // Copies of the explicit scores for readers.
    QMap<IdSegmentInterpretation, int> interpretationValues() const;
    bool hasInterpretationValue(IdSegmentInterpretation interpretation) const;
    int defaultInterpretationValue() const { return _defaultInterpretationValue; }
    void setAllInterpretationValues(int value);
    void adjustAllInterpretationValues(int delta);
    // Leaves the group and forgets every score and the file interpretation.
    void resetInterpretation();

    bool hasFileInterpretation() const { return _hasFileInterpretation; }
    IdSegmentInterpretation fileInterpretation() const { return _fileInterpretation; }
    // Only file-name segments take one.
    void setFileInterpretation(IdSegmentInterpretation interpretation);

private:
    friend class IdSegmentGroup;
    void setSegmentGroup(IdSegmentGroup *group);
    void invalidateSegmentGroup() const;

    IdString *_string;
    QList<IdWord *> _words;
    // Guarded: the evaluation may delete a group that took the segment.
    QPointer<IdSegmentGroup> _segmentGroup;
    IdGroup *_group = nullptr;
    int _splitType = 0;
    int _segmentType = 0;
    int _cardinality = 0;
    IdVersionItem *_versionItem = nullptr;
    IdArtistName _artistName;
    std::map<IdSegmentInterpretation, int> _interpretationValues;
    int _defaultInterpretationValue = 0;
    bool _hasFileInterpretation = false;
    IdSegmentInterpretation _fileInterpretation = IdSegmentInterpretation::None;
};
