/*
 * Builds in-memory tags from plain values and attaches them to MP3 files copied into a folder. The
 * MP3 is copied into the folder once, each named file is copied from there, and the tag is set on
 * the opened file without being saved.
 */
#include "support/AlbumFiles.h"

#include "support/Fixtures.h"

#include "coreutil/FileStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QDir>
#include <QFile>

AudioTag *TestSupport::albumTag(const TrackTags &tags, QObject *parent)
{
    auto *tag = new AudioTag(parent);
    const QList<QPair<TagItemType, QString>> texts{{TagItemType::Album, tags.album},
                                                   {TagItemType::AlbumArtist, tags.albumArtist},
                                                   {TagItemType::Artist, tags.artist},
                                                   {TagItemType::Title, tags.title}};
    for (const auto &text : texts) {
        // An empty text leaves its item out of the tag altogether, rather than adding an item with
        // an empty value.
        if (!text.second.isEmpty())
            tag->setTagValue(text.first, text.second, 0);
    }
    if (tags.compilation)
        tag->setTagValue(TagItemType::PartOfCompilation, true, 0);
    return tag;
}

AudioFile *TestSupport::albumFile(const QString &folder, const QString &name, const TrackTags &tags, bool untagged,
                                  QObject *parent)
{
    // One fixture copy per folder, copied again under each file's name.
    const QString source = QDir(folder).filePath(QStringLiteral("cbr128.mp3"));
    if (!QFile::exists(source) && Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), folder).isEmpty())
        return nullptr;
    const QString path = QDir(folder).filePath(name + QStringLiteral(".mp3"));
    // QFile::copy refuses to overwrite, so a file left by an earlier call with the same name is
    // reused.
    if (!QFile::exists(path) && !QFile::copy(source, path))
        return nullptr;
    auto *file = new AudioFile(new FileStream(path), parent);
    file->setTag(untagged ? nullptr : albumTag(tags), AudioTagType::All);
    return file;
}
