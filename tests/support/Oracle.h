#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace TestSupport {

// Independent readers that tell what a file holds, to check what our own readers and writers do.
// They only check: the product never calls them. Each function returns an empty result on
// failure; lastError() then holds the command, its exit code and its output, for QVERIFY2:
//     const QJsonObject seen = Oracle::mutagen(file);
//     QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
class Oracle
{
public:
    struct Result
    {
        bool started = false;
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
        bool ok() const { return started && exitCode == 0; }
    };

    // Runs a program with a clean environment (no Python variables of a user interpreter leak in).
    static Result run(const QString &program, const QStringList &arguments);

    // mutagen (through Debian's /usr/bin/python3) as JSON; sections "file", "id3", "id3v1" and
    // "apev2" as tests/support/mutagen-dump.py describes them.
    static QJsonObject mutagen(const QString &path);
    // ffprobe's view: "format" (with "tags") and "streams" (each with "tags").
    static QJsonObject ffprobe(const QString &path);
    // metaflac's Vorbis comments, one "NAME=value" text per field, in block order.
    static QStringList metaflacTags(const QString &path);
    // exiftool -j -G1 -a -n: the one object of its array, keys "Group:Name".
    static QJsonObject exiftool(const QString &path);
    // The MD5 of the decoded audio (ffmpeg -f md5 over the first audio stream), as "MD5=...":
    // equal before and after a tag write when the audio payload was not touched.
    static QString audioMd5(const QString &path);

    static QString lastError();
};

} // namespace TestSupport
