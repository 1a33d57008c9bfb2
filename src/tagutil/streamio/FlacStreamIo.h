#pragma once

class ArtworkTagItem;
class IoStream;
class QObject;

// The reader-writer of native FLAC files. Stateless: one instance serves every thread.
//
// So far it holds the body of the PICTURE metadata block, which two formats share: the PICTURE
// blocks of FLAC files and the METADATA_BLOCK_PICTURE field of Vorbis comments (the Base64 text of
// the same body) in Ogg Vorbis, Opus, Speex and FLAC. Both operations work on a memory stream that
// holds or receives exactly one body and bears the audio file's name, which serves as the base path
// of a linked cover and names the file in messages.
class FlacStreamIo
{
public:
    static const FlacStreamIo *instance();

    // Reads one picture body at the stream position into a new cover owned by parent; stops right
    // after the image data. A body cut short throws the stream's read exception. An embedded cover
    // without image bytes logs a warning and throws a silent Exception.
    ArtworkTagItem *readPictureBlock_E(IoStream *stream, QObject *parent) const;
    // Writes one picture body at the stream position. An item without image bytes throws before
    // anything is written. A linked cover first has its image file brought up to date against the
    // stream's name and stores only its link.
    void writePictureBlock_E(IoStream *stream, ArtworkTagItem *item) const;

private:
    FlacStreamIo() = default;
};
