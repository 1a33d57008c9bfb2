#pragma once

#include "app/identification/IdSegmentInterpretation.h"
#include "app/identification/IdVersionType.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

class IdWord;

// The version analysis of a run of words: which kinds of version its phrases name ("live at",
// "feat.", "(Radio Edit)"), the text that goes with each kind, and the version-free rest from which
// a segment takes its name.
class IdVersionItem : public QObject
{
    Q_OBJECT

public:
    // Both analyse the words at once with an empty set. The flag has no effect.
    IdVersionItem(const QList<IdWord *> &words, QObject *parent);
    IdVersionItem(const QList<IdWord *> &words, IdSegmentInterpretation interpretation, bool flag, QObject *parent);
    ~IdVersionItem() override;

    // Runs the analysis again; phrases of the types in set match outside brackets too.
    void process(const QSet<IdVersionType> &set);
    // process(set) unless set has the same members as the set of the last run.
    void reProcess(const QSet<IdVersionType> &set);

    const QList<IdWord *> &words() const { return _words; }
    QSet<IdVersionType> versionTypes() const { return _versionTypes; }
    bool hasVersionType(IdVersionType type) const { return _versionTypes.contains(type); }
    QString versionText(IdVersionType type) const { return _versionTexts.value(type); }
    const QMap<IdVersionType, QString> &versionTexts() const { return _versionTexts; }
    // The words left once the version phrases, their texts and emptied brackets are taken out.
    const QString &versionFreeString() const { return _versionFreeString; }
    const QSet<IdVersionType> &lastSet() const { return _lastSet; }
    bool hasGivenInterpretation() const { return _hasGivenInterpretation; }
    IdSegmentInterpretation givenInterpretation() const { return _givenInterpretation; }
    // Whether a regular word is left in the version-free part.
    bool isRegular() const { return _regular; }
    // The meaning a version phrase hints at: title, or artist for "A feat. B" outside brackets.
    bool hasSegmentInterpretation() const { return _hasSegmentInterpretation; }
    IdSegmentInterpretation segmentInterpretation() const { return _segmentInterpretation; }

private:
    QList<IdWord *> _words;
    QString _versionFreeString;
    QSet<IdVersionType> _versionTypes;
    QMap<IdVersionType, QString> _versionTexts;
    QSet<IdVersionType> _lastSet;
    bool _hasGivenInterpretation = false;
    bool _regular = false;
    IdSegmentInterpretation _givenInterpretation = IdSegmentInterpretation::None;
    bool _hasSegmentInterpretation = false;
    IdSegmentInterpretation _segmentInterpretation = IdSegmentInterpretation::None;
};
