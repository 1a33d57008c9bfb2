#pragma once

#include "tagutil/tagio/Id3v2TagIoOptions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class IoStream;
class TagItem;
class TextCodec;
struct Id3v2FrameHeaderFlagData;

// The building blocks with which the ID3v2 writer turns values into frames: the text encoding of
// a frame, text, date and URL frame bodies, and the frame header per version with its flags, extra
// bytes and frame unsynchronisation. Every frame is built in memory and appended to the given
// stream in one write, so a failure leaves that stream as it was. Stateless.
class Id3v2FrameEncoder
{
public:
    using Options = Id3v2TagIoOptions;

    // A codec with the flag whether its strings start with a byte order mark.
    struct CodecChoice
    {
        const TextCodec *codec = nullptr;
        bool byteOrderMark = false;
    };

    // The codec for all strings of one frame by the text encoding option; throws for an unknown one.
    static CodecChoice textCodecFor_E(const QStringList &strings, const Options &options);
    static CodecChoice textCodecFor_E(const QString &string, const Options &options);
    // Latin-1 when it can hold the text (an empty text too), else UTF-8.
    static const TextCodec *latin1OrUtf8Codec(const QString &text);
    // The encoding byte of a codec: 0 Latin-1, 1 UTF-16 (any byte order), 3 UTF-8; throws for others.
    static char textEncodingByte_E(const IoStream *target, const TextCodec *codec);
    // A terminated string in the chosen codec.
    static void writeString_E(IoStream *stream, const QString &text, const CodecChoice &choice);
    // The bytes writeString_E puts into a new memory stream (native line breaks), for frame bodies
    // built as bytes.
    static QByteArray encodedString_E(const QString &text, const CodecChoice &choice);

    // One frame holding all strings behind one encoding byte; nothing for an empty list.
    static void writeTextFrame_E(IoStream *stream, const QString &identifier, const QStringList &strings,
                                 const Options &options);
    // The texts of the items (language, country and script items as their ISO codes).
    static void writeItemTextFrame_E(IoStream *stream, const QString &identifier, const QList<TagItem *> &items,
                                     const Options &options);
    // The dates of the items that have a year, each as far as its parts go.
    static void writeDateFrame_E(IoStream *stream, const QString &identifier, const QList<TagItem *> &items,
                                 const Options &options);
    // One URL frame holding every text, in Latin-1 or else UTF-8 whatever the option says; only
    // "WFED" carries an encoding byte.
    static void writeUrlFrame_E(IoStream *stream, const QString &identifier, const QStringList &urls,
                                const Options &options);
    static void writeUrlFrame_E(IoStream *stream, const QString &identifier, const QList<TagItem *> &items,
                                const Options &options);
    // Appends header and data of a frame in the options' version, the identifier converted to that
    // version; a frame without a form in the version is left out. flags may be null.
    static void writeFrame_E(IoStream *stream, const QString &identifier, const QByteArray &data,
                             const Options &options, const Id3v2FrameHeaderFlagData *flags = nullptr);

    // The low count bytes of value, most significant first.
    static QByteArray bigEndian(quint32 value, int count);
};
