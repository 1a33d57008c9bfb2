#pragma once

#include "app/identification/IdStringType.h"

#include <QList>
#include <QString>

class IdAudioFile;
class IdSegment;
class IdString;
class IdWord;
class QObject;

namespace TestSupport {

// Where a file of the identification tests lies and what its combined tag holds; a tag field may
// hold several values separated by "|". Without any tag value the file has no tag.
struct IdFileSpec
{
    QString folder; // relative to the root, e.g. "Music/The Lanterns/Harbour Lights"
    QString name;   // without suffix
    QString artist;
    QString album;
    QString title;
    QString trackNumber;
    QString discNumber;
    QString releaseDate;
};

// A real MP3 (a copy of a small fixture) at root/folder/name.mp3 with the tag set in memory, and its
// identification model, both children of parent. Null when the fixture cannot be copied or a tag
// value is refused.
IdAudioFile *idAudioFile(const QString &root, const IdFileSpec &spec, QObject *parent);

// The index-th string of the file's first list of the type; null when there is none.
IdString *idString(const IdAudioFile *file, IdStringType type, int index = 0);

// The words of the string from the regular word at position first to the one at position last,
// with the delimiters between them; with first -1 all words.
QList<IdWord *> idWords(const IdString *string, int first = -1, int last = -1);

// A new segment of the file over the words of the string from the regular word at position first to
// the one at position last; with first -1 over all words of the string.
IdSegment *idSegment(IdAudioFile *file, IdString *string, int first = -1, int last = -1);

} // namespace TestSupport
