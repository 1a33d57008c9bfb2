#pragma once

#include "app/identification/IdSegmentInterpretation.h"
#include "app/identification/IdStringType.h"
#include "app/script/TextCapitalizer.h"

#include <QList>
#include <QString>

class IdAudioFile;
class IdAudioFileGroup;
class IdSection;
class LinearProgressObject;
class ModelUpdateOperation;
template <typename T>
class IdTable;

// Unifies the spellings of one text across the files of a run: capitalisation by majority, small
// typing differences towards a clearly more common similar spelling; and capitalises the new tag
// values after the service lookup in the user's style. Keeps no state.
class IdCapsAndTypoHandler
{
public:
    IdCapsAndTypoHandler() = delete;

    // In the identification strings of the files; progress may be null.
    static void fixCapsAndTypos(const QList<IdAudioFile *> &files, LinearProgressObject *progress);
    // In the values found for one interpretation (artist or album).
    static void fixInterpretationCapsAndTypos(const QList<IdAudioFile *> &files,
                                              IdSegmentInterpretation interpretation);
    // The new tag values of the files to be written of every group.
    static void fixCaps(const QList<const IdAudioFileGroup *> &groups, ModelUpdateOperation *operation);

    // The text in the style, with the words that name featured artists ("feat", "ft", "vs") as
    // the text wrote them: "Song (feat. Other)" keeps its "feat.", an abbreviation and no word that
    // starts a phrase. The one rule of the automatic tagger and of the capitalize command.
    static QString capitalize(const QString &text, CapitalizationStyle style, TextCapitalizer::OptionFlags flags);
    // The spelling most texts agree on letter by letter; ties go to upper case. Empty when the
    // texts differ other than in case; the first text when case forms do not line up.
    static QString commonCapitalization(const QStringList &texts);
    // The threshold a replacing spelling must reach for a spelling of the given count.
    static int typoThreshold(int count);

private:
    static void fixStringTypeCapsAndTypos(const QList<IdAudioFile *> &files, IdStringType type,
                                          LinearProgressObject *progress);
    // Column -1 takes every section of every row, and then a typo is only mended towards a
    // spelling in the same file.
    static void fixTableCapsAndTypos(const IdTable<IdSection *> &table, int column);
};
