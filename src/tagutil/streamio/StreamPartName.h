#pragma once

#include <QString>

// The names by which messages call the parts of an audio file (tags, blocks, objects, chunks,
// boxes), in the language of the interface. The four-character id of a chunk or box comes from the
// file and is shown printable (printableId).
class StreamPartName
{
public:
    StreamPartName() = delete;

    static QString id3v2Tag();
    static QString apeTag();
    static QString flacMetadataBlock();
    static QString asfHeaderObject();
    static QString mp4File();
    // RIFF chunk "LIST", RIFF-Chunk „LIST“.
    static QString riffChunk(const QString &id);
    static QString aiffChunk(const QString &id);
    static QString mp4Box(const QString &type);

    // An id read from a file as a message shows it: printable ASCII stays, every other character
    // and the backslash become "\xHH" ("\0SSN" shows as "\x00SSN"). Ids are read as Latin-1, one
    // character per byte; a character beyond Latin-1 shows as "\x{HHHH}".
    static QString printableId(const QString &id);
};
