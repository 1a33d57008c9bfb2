#pragma once

#include "tagutil/AudioStream.h"

#include <QList>
#include <QString>
#include <QStringList>

class FileStream;

// An AudioStream over a file: the type every file list, model and dialog holds. It adds no data
// and no operations beyond the lists of supported file names.
class AudioFile : public AudioStream
{
    Q_OBJECT

public:
    explicit AudioFile(FileStream *stream, QObject *parent = nullptr);

    // Every suffix of the stream type table, in table order; built once.
    static const QStringList &supportedFileExtensions();
    // "*.suffix" for each supported suffix, in the same order; built once.
    static const QStringList &supportedFileNameFilters();
};

// The short name of a list of files: "file NAME" for one, "N files" for any other count.
QString toUiString(const QList<const AudioFile *> &files);
