#pragma once

#include "tagutil/tagio/Id3v2Frame.h"

#include <QByteArray>
#include <QVector>
#include <QString>

class IoStream;

// Takes the body of an ID3v2.2, 2.3 or 2.4 tag apart into frames: skips an extended header, decides
// how a 2.4 tag codes its frame sizes, reads every frame header with its flags and extra bytes,
// removes frame unsynchronisation and decompresses compressed frames. Frames stop at the first
// invalid identifier (padding or garbage). Tag-level unsynchronisation must be removed by the
// caller before. Stateless apart from the call.
class Id3v2BodyReader
{
public:
    struct Result
    {
        // The frames in body order; frames with empty data are left out.
        QVector<Id3v2Frame> frames;
        // A frame header, its size or its extra bytes were malformed: the frames before it are
        // complete and the walk stopped there (a warning was logged).
        bool stoppedEarly = false;
    };

    // The body as bytes (name gives the stream name used in messages). Throws on an invalid
    // extended header and on reads past the end of the body before the first frame. With
    // viewsIntoBody, a frame that needs no decoding has its content as a view into body (Id3v2Frame
    // view, no copy): the caller keeps body alive and unchanged while it uses the frames, and copies
    // what it keeps. Without it every frame has its content in data.
    static Result read_E(const QByteArray &body, int version, bool hasExtendedHeader, const QString &name,
                         bool viewsIntoBody = false);

    // Bytes of a body that were read apart: they belong at offset at of body, which lacks them.
    struct Hole
    {
        qint64 at = -1;
        QByteArray bytes;
    };
    // Thrown by read_E with a hole that no frame holds as the end of its plain content (the frame
    // walk met it otherwise): the caller joins the body and reads that.
    struct HoleNotHeld
    {
    };
    // As read_E above, for a body with a hole: the frame whose content ends with the hole gets it as
    // its image, and the walk goes on as over the whole body. With viewsIntoBody only.
    static Result read_E(const QByteArray &body, const Hole &hole, int version, bool hasExtendedHeader,
                         const QString &name);

    // Whether a 2.4 tag body codes its frame sizes sync-safe (true) or as plain 32-bit numbers,
    // walking the frames from position (after any extended header).
    static bool usesSyncSafeFrameSizes_E(IoStream *body, qint64 position);

private:
    static void skipExtendedHeader_E(IoStream *body, int version);
    // What the compressed frames of one tag may still inflate to, and whether the cap was met.
    struct InflationBudget
    {
        qint64 remaining = 0;
        bool exhausted = false;
    };

    // Reads one frame of the body at *position, which it moves behind the frame; false when no
    // frame is there (invalid identifier). name is the stream name of the body in messages.
    static bool readFrame_E(const QString &name, const QByteArray &body, qint64 *position, int version,
                            bool syncSafeSizes, bool viewsIntoBody, InflationBudget &budget,
                            Id3v2Frame &frame, Hole *hole);
    static Result read_E(const QByteArray &body, Hole *hole, int version, bool hasExtendedHeader,
                         const QString &name, bool viewsIntoBody);
    static bool usesSyncSafeFrameSizes(const QByteArray &body, qint64 position, const Hole *hole);
};
