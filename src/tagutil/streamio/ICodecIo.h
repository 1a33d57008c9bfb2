#pragma once

#include "tagutil/AudioAttributes.h"

#include <QByteArray>
#include <QtGlobal>

#include <initializer_list>

class IoStream;

// A probe that measures raw audio without a container of its own (MPEG audio, Monkey's Audio,
// MusePack, OptimFROG, TAK, True Audio, WavPack). It is handed the byte range of the audio data and
// never sees tags. Implementations are stateless singletons shared by all threads.
class ICodecIo
{
public:
    // The stream is open for reading and stands on the first audio byte; size is the number of
    // audio bytes from there. Returns valid attributes; data the probe does not recognise throws.
    virtual AudioAttributes readAudioAttributes_E(IoStream *stream, qint64 size) const = 0;
    // Whether the audio begins at the stream position: the stream's magic stands there (for MPEG, a
    // frame header that the next frames follow). Nothing at or past end is taken; read errors throw.
    virtual bool startsAudio_E(IoStream *stream, qint64 end) const = 0;
    // Whether the audio surely begins at the stream position though that lies inside a tag, before
    // tagEnd: a tag whose size lies, alone or together with its last frame's, has taken the audio's
    // first bytes as padding or as the end of that frame. A chance match in the text or picture of a
    // frame must not count: a stream header counts whole, with its checksum where the format has
    // one, never by its magic alone, and a codec whose frames give their lengths (MPEG) follows them
    // from there across tagEnd into the bytes behind the tag. Such a codec sets *atTagEnd when one of
    // those frames ends right at tagEnd: the frames from tagEnd on are then the same whichever way
    // the sizes are read. Nothing at or past end is taken; read errors throw. By default as
    // startsStream_E.
    virtual bool startsAudioInsideTag_E(IoStream *stream, qint64 tagEnd, qint64 end, bool *atTagEnd = nullptr) const;
    // Whether the first header of a stream stands at the stream position, one that no audio of the
    // stream comes before (a stream header, with its checksum where the format has one; an MPEG
    // frame that carries a Xing, Info or VBRI header; a WavPack block of the first samples): where a
    // tag ends on one, no audio hides in the tag. Nothing at or past end is taken; read errors throw.
    // None by default.
    virtual bool startsStream_E(IoStream *stream, qint64 end) const;

    // A block or frame of the audio that runs past the end of the audio: offset where it begins,
    // size the bytes it takes at least: those it states, or where the field that states them is
    // cut off, more than are left (-1 offset: none).
    struct CutBlock
    {
        qint64 offset = -1;
        qint64 size = 0;
    };
    // The first block or frame from the stream position whose stated size runs past end, where the
    // audio ends (where the tags behind it begin, else the file's end), or whose size field is cut
    // off by end: the stream was cut short. Decoders take a block by its stated size, so bytes put
    // behind such a block (a new tag) would be played as its missing part. None where every block
    // ends by end, and where the codec states no sizes, or the stream is not what the codec's
    // headers describe (nothing to follow). Nothing at or past end is read; read errors throw. None
    // by default.
    virtual CutBlock cutBlock_E(IoStream *stream, qint64 end) const;

protected:
    // The singletons are never deleted through the interface.
    ~ICodecIo() = default;
};

// Whether one of the magics stands at the stream position, before end.
bool startsWithMagic_E(IoStream *stream, qint64 end, std::initializer_list<const char *> magics);
// The count bytes from the stream position, or fewer where end comes first.
QByteArray readCodecHead_E(IoStream *stream, qint64 count, qint64 end);
