#pragma once

#include "app/identification/IdSegmentInterpretation.h"
#include "app/identification/IdVersionSignalPhraseType.h"
#include "app/identification/IdVersionType.h"

#include <QList>
#include <QObject>
#include <QString>

class IdWord;

// One phrase of the version phrase list, cut into words like any identification text, and the test
// whether it occurs at a word of a word list.
class IdVersionSignalPhrase : public QObject
{
    Q_OBJECT

public:
    // The resource of the list; read on the first call of phrases() only.
    static QString versionPhrasesFile;

    // The phrases of versionPhrasesFile in file order, loaded once per process (a later phrase
    // overrides an earlier one on the same words). Empty when the list cannot be read.
    static const QList<IdVersionSignalPhrase *> &phrases();

    IdVersionSignalPhrase(IdVersionType versionType, const QString &phrase, IdVersionSignalPhraseType signalPhraseType,
                          bool mustBeInBrackets, IdSegmentInterpretation segmentInterpretation,
                          QObject *parent = nullptr);
    ~IdVersionSignalPhrase() override;

    IdVersionType versionType() const { return _versionType; }
    const QList<IdWord *> &words() const { return _words; }
    IdVersionSignalPhraseType signalPhraseType() const { return _signalPhraseType; }
    bool mustBeInBrackets() const { return _mustBeInBrackets; }
    // 0 when the phrase applies to every item.
    IdSegmentInterpretation segmentInterpretation() const { return _segmentInterpretation; }

    // The position of the last word of a match that begins at index, or -1. Delimiter words of the
    // text are skipped before each phrase word; a delimiter word of the phrase must be among them.
    // Texts compare ignoring case; an empty phrase never matches.
    int matchesAt(const QList<IdWord *> &words, int index) const;

    // The phrase list read from a text in the form of versionPhrasesFile.
    static QList<IdVersionSignalPhrase *> parsePhrases(const QString &text);

private:
    IdVersionType _versionType;
    QList<IdWord *> _words;
    IdVersionSignalPhraseType _signalPhraseType;
    bool _mustBeInBrackets;
    IdSegmentInterpretation _segmentInterpretation;
};
