/*
 * Builds the objects that identification tests start from: an MP3 on disk with a tag in memory,
 * its model, and strings, words and segments picked out of that model. A test normally makes the
 * file first, takes a string from it, and selects words of that string for a segment. Lookups
 * return pointers into the model rather than copies.
 */
#include "support/IdSegmentFiles.h"

#include "support/Fixtures.h"

#include "app/identification/IdAudioFile.h"
#include "app/identification/IdSegment.h"
#include "app/identification/IdString.h"
#include "app/identification/IdStringList.h"
#include "app/identification/IdWord.h"
#include "coreutil/FileStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QDir>
#include <QFile>

IdAudioFile *TestSupport::idAudioFile(const QString &root, const IdFileSpec &spec, QObject *parent)
{
    const QString folder = QDir(root).filePath(spec.folder);
    if (!QDir().mkpath(folder))
        return nullptr;
    // One copy at the root serves as the source for all files made below it, so the fixture is
    // fetched only once per root. Fixtures::copy drops the "mpeg/" part, which is why the name
    // matches here.
    const QString source = QDir(root).filePath(QStringLiteral("cbr128.mp3"));
    if (!QFile::exists(source) && Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), root).isEmpty())
        return nullptr;
    const QString path = QDir(folder).filePath(spec.name + QStringLiteral(".mp3"));
    if (!QFile::exists(path) && !QFile::copy(source, path))
        return nullptr;

    auto *audioFile = new AudioFile(new FileStream(path), parent);
    const QList<QPair<TagItemType, QString>> values{
        {TagItemType::Artist, spec.artist},           {TagItemType::Album, spec.album},
        {TagItemType::Title, spec.title},             {TagItemType::TrackNumber, spec.trackNumber},
        {TagItemType::DiscNumber, spec.discNumber},   {TagItemType::ReleaseDate, spec.releaseDate},
    };
    AudioTag *tag = nullptr;
    for (const auto &value : values) {
        if (value.second.isEmpty())
            continue;
        // Created at the first non-empty value, so a spec without values leaves the pointer null
        // and the file gets no tag.
        if (!tag)
            tag = new AudioTag();
        // Each part is stored under its own index: "A|B" sets "A" at 0 and "B" at 1.
        const QStringList texts = value.second.split(QLatin1Char('|'));
        for (int i = 0; i < texts.size(); ++i) {
            if (tag->setTagValue(value.first, texts.at(i), i) < 0) {
                // The tag has not been handed to the audio file yet, so it must be deleted here;
                // the audio file itself stays with its parent.
                delete tag;
                return nullptr;
            }
        }
    }
    audioFile->setTag(tag, AudioTagType::All);
    return new IdAudioFile(audioFile, parent);
}

IdString *TestSupport::idString(const IdAudioFile *file, IdStringType type, int index)
{
    const IdStringList *list = file ? file->stringList(type) : nullptr;
    // An index outside the list gives null, as a missing file or list does, so check the result
    // before passing it to idWords(), which dereferences it.
    return list ? list->strings().value(index, nullptr) : nullptr;
}

QList<IdWord *> TestSupport::idWords(const IdString *string, int first, int last)
{
    QList<IdWord *> words;
    bool inside = false;
    for (IdWord *word : string->words()) {
        if (first < 0) {
            words.append(word);
            continue;
        }
        // The order of the three steps makes both ends inclusive. For first 1 and last 2, the word
        // at 1 switches collecting on and is added, whatever lies between follows, and the word at
        // 2 is added before the loop ends.
        if (word->position() == first)
            inside = true;
        if (inside)
            words.append(word);
        if (word->position() == last)
            break;
    }
    return words;
}

IdSegment *TestSupport::idSegment(IdAudioFile *file, IdString *string, int first, int last)
{
    return new IdSegment(string, idWords(string, first, last), file);
}
