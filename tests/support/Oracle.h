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
    // The same, and payloadPath receives the file without the ID3v2, APE and ID3v1 tags that
    // mutagen finds: the audio payload that a tag writer leaves as it is.
    static QJsonObject mutagen(const QString &path, const QString &payloadPath);
    // TagLib's view of an MPEG file's ID3v2 tag through tools/taglibdump: "version" and "frames",
    // a list of objects with "id" and the frame's fields ("fields" for text frames, "description"
    // for user texts and pictures, "type", "md5" and "size" for pictures). Empty, with lastError
    // saying so, when the tool was not built (no libtag1-dev): hasTaglib() tells beforehand.
    static QJsonObject taglibId3(const QString &path);
    static bool hasTaglib();
    // The TagLib reader program (tools/taglibdump): its first argument says what it dumps.
    static QString taglibDump();
    // TagLib's view of an ASF (WMA) file through tools/taglibdump: "title", "artist", "comment",
    // "copyright" (which TagLib takes from the Content Description Object only), "album", and
    // "attributes": name -> list of {"type", "value" or "bytes"/"picture", "language", "stream"}.
    // Empty, with lastError saying so, when the tool was not built: hasTaglib() tells beforehand.
    static QJsonObject taglibAsf(const QString &path);
    // TagLib's view of an MP4 file through tools/taglibdump: "items" (item name -> list of values:
    // texts, the number pair, covers as "md5", "size", "format") and "properties" (name -> texts).
    static QJsonObject taglibMp4(const QString &path);
    // ffprobe's view: "format" (with "tags") and "streams" (each with "tags").
    static QJsonObject ffprobe(const QString &path);
    // metaflac's Vorbis comments, one "NAME=value" text per field, in block order.
    static QStringList metaflacTags(const QString &path);
    // exiftool -j -G1 -a -n: the one object of its array, keys "Group:Name".
    static QJsonObject exiftool(const QString &path);
    // The MD5 of the decoded audio (ffmpeg -f md5 over the first audio stream), as "MD5=...":
    // equal before and after a tag write when the audio payload was not touched.
    static QString audioMd5(const QString &path);
    // The same for many files, by few ffmpeg runs: one in the list's order, empty for a file ffmpeg
    // does not decode.
    static QStringList audioMd5s(const QStringList &paths);

    static QString lastError();
};

} // namespace TestSupport
