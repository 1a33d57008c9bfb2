/*
 * Derives the lists of supported suffixes and name filters from the stream type table, and words a
 * list of files for display.
 */
#include "tagutil/AudioFile.h"

#include "coreutil/FileStream.h"
#include "coreutil/FileSystem.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

AudioFile::AudioFile(FileStream *stream, QObject *parent)
    : AudioStream(stream, parent)
{
}

const QStringList &AudioFile::supportedFileExtensions()
{
    static const QStringList extensions = [] {
        QStringList result;
        // Nothing drops repeats: a suffix that two table entries share is listed twice.
        for (const StreamDescription *description : streamDescriptions())
            result << description->suffixes;
        return result;
    }();
    return extensions;
}

const QStringList &AudioFile::supportedFileNameFilters()
{
    static const QStringList filters = [] {
        QStringList result;
        // A suffix "flac" gives the filter "*.flac".
        for (const QString &suffix : supportedFileExtensions())
            result << QStringLiteral("*.%1").arg(suffix);
        return result;
    }();
    return filters;
}

QString toUiString(const QList<const AudioFile *> &files)
{
    // Only here is first() called, so an empty list is safe: it takes the count form with 0.
    if (files.size() == 1)
        return UiString(0x662627af_msg).arg(FileSystem::fileName(files.first()->stream()->name())).toString(false);
    return UiString(0x02821899_msg).arg(files.size()).toString(false);
}
