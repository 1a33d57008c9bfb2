#pragma once

#include "app/identification/IdSegmentAccuracy.h"
#include "app/identification/IdSegmentInterpretation.h"
#include "app/identification/IdStringType.h"
#include "app/identification/IdVersionInfo.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariant>

class AudioFile;
class AudioTag;
class IdInterpretationResult;
class IdSegment;
class IdSegmentGroup;
class IdStringList;

// The identification model of one audio file: its folder names, file name and tag fields as
// identification strings, and what the stages of a run find and choose for it.
class IdAudioFile : public QObject
{
    Q_OBJECT

public:
    // A folder with more subfolders than this is a collection, not an album folder: its name and
    // those above it are not taken.
    static constexpr int maximumSubfolders = 20;
    // The file's own folder and at most two above it.
    static constexpr int maximumFolderNames = 3;

    // Builds the whole model: string lists, words and sections.
    IdAudioFile(const AudioFile *audioFile, QObject *parent = nullptr);
    ~IdAudioFile() override;

    const AudioFile *audioFile() const { return _audioFile; }
    // The combined tag; null when the file has none.
    AudioTag *tag() const { return _tag; }
    const QList<IdStringList *> &stringLists() const { return _stringLists; }
    // The first list of the type; null when there is none.
    IdStringList *stringList(IdStringType type) const;

    const QList<IdSegment *> &segments() const { return _segments; }
    // The file becomes the parent of the new objects; the previous ones are not deleted.
    void setSegments(const QList<IdSegment *> &segments);
    const QList<IdSegmentGroup *> &segmentGroups() const { return _segmentGroups; }
    void setSegmentGroups(const QList<IdSegmentGroup *> &groups);
    const QMap<IdSegmentInterpretation, IdInterpretationResult *> &firstPassResult() const { return _firstPassResult; }
    void setFirstPassResult(const QMap<IdSegmentInterpretation, IdInterpretationResult *> &result);

    const QMap<IdSegmentInterpretation, QVariant> &identificationResults() const { return _identificationResults; }
    // An invalid value removes the result and its accuracy.
    void setIdentificationResult(IdSegmentInterpretation interpretation, const QVariant &value);
    const QMap<IdSegmentInterpretation, IdSegmentAccuracy> &identificationAccuracies() const
    {
        return _identificationAccuracies;
    }
    // Accuracy None removes the entry.
    void setIdentificationAccuracy(IdSegmentInterpretation interpretation, IdSegmentAccuracy accuracy);

    const IdVersionInfo &versionInfo() const { return _versionInfo; }
    void setVersionInfo(const IdVersionInfo &info) { _versionInfo = info; }
    bool sequenceMark() const { return _sequenceMark; }
    void setSequenceMark(bool mark) { _sequenceMark = mark; }
    bool trackNumberMark() const { return _trackNumberMark; }
    void setTrackNumberMark(bool mark) { _trackNumberMark = mark; }

    // The names of the file's folder and of up to two above it, the own folder first, stopping at
    // the root and at the first folder with more than maximumSubfolders subfolders.
    static QStringList folderNames(const QString &filePath);

private:
    void addStringList(QStringList texts, IdStringType type);

    const AudioFile *_audioFile;
    AudioTag *_tag = nullptr;
    QList<IdStringList *> _stringLists;
    QList<IdSegment *> _segments;
    QList<IdSegmentGroup *> _segmentGroups;
    QMap<IdSegmentInterpretation, IdInterpretationResult *> _firstPassResult;
    QMap<IdSegmentInterpretation, QVariant> _identificationResults;
    QMap<IdSegmentInterpretation, IdSegmentAccuracy> _identificationAccuracies;
    IdVersionInfo _versionInfo;
    bool _sequenceMark = false;
    bool _trackNumberMark = false;
};
