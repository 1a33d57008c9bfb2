/*
 * Builds collections of tagged audio files on disk and in memory for identification benchmarks.
 * benchMakeAlbumCollection gets names from the collection's callbacks and passes each path with
 * its values to benchAddAudioFile, which makes the file and fills its tag through
 * benchAddTagValue. benchIdAudioFiles then wraps the finished files in identification models.
 */
#include "BenchIdentification.h"

#include "app/AppResources.h"
#include "app/identification/IdAudioFile.h"
#include "coreutil/CoreUtilResources.h"
#include "coreutil/HeapPolicy.h"
#include "coreutil/FileStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagUtilResources.h"

#include <QDir>
#include <QFile>

void benchRegisterAppResources()
{
    HeapPolicy::apply();
    CoreUtilResources::registerResources();
    TagUtilResources::registerResources();
    AppResources::registerResources();
}

void benchAddTagValue(AudioTag *tag, TagItemType type, const QVariant &value)
{
    TagItem *item = TagItem::create(type, tag);
    item->setValue(value);
    tag->appendTagItem(item);
}

AudioFile *benchAddAudioFile(const QString &path, const BenchTagValues &values, QObject *owner)
{
    // Opening for writing creates the file, or empties an existing one, and the temporary closes
    // it at the end of the statement. The folder must exist by then.
    QFile(path).open(QIODevice::WriteOnly);
    auto *file = new AudioFile(new FileStream(path), owner);
    if (!values.isEmpty()) {
        auto *tag = new AudioTag();
        for (const auto &value : values)
            benchAddTagValue(tag, value.first, value.second);
        file->setTag(tag, AudioTagType::All);
    }
    return file;
}

QList<AudioFile *> benchMakeAlbumCollection(const QString &root, const BenchAlbumCollection &collection, QObject *owner)
{
    QList<AudioFile *> files;
    for (int folder = 0; folder < collection.folderCount; ++folder) {
        // Numbers are padded to two digits: folder 3 gives "The Lantern Players 03", and track 7
        // below gives "07 - <title>.mp3".
        const QString artist = QStringLiteral("The Lantern Players %1").arg(folder, 2, 10, QLatin1Char('0'));
        // album and title must be set, since calling an empty std::function throws; only tagged is
        // checked before its call.
        const QString album = collection.album(folder);
        const QString path = QStringLiteral("%1/Music/%2/2004 - %3").arg(root, artist, album);
        QDir().mkpath(path);
        for (int track = 1; track <= collection.filesPerFolder; ++track) {
            const QString title = collection.title(track);
            BenchTagValues values;
            // For an untagged track values stays empty, so the file gets no tag at all, and the
            // extra values are left out too.
            if (!collection.tagged || collection.tagged(track)) {
                values = {{TagItemType::Artist, artist},
                          {TagItemType::Album, album},
                          {TagItemType::Title, title},
                          {TagItemType::TrackNumber, track}};
                values += collection.extraTagValues;
            }
            const QString name = QStringLiteral("%1/%2 - %3.mp3").arg(path).arg(track, 2, 10, QLatin1Char('0')).arg(title);
            files << benchAddAudioFile(name, values, owner);
        }
    }
    return files;
}

QList<IdAudioFile *> benchIdAudioFiles(const QList<AudioFile *> &files, QObject *parent)
{
    QList<IdAudioFile *> idFiles;
    for (const AudioFile *file : files)
        idFiles << new IdAudioFile(file, parent);
    return idFiles;
}
