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
// bytes and frame unsynchronisation. Frames are built in place at the end of the tag's bytes, so a
// tag costs one growing array instead of a buffer and copy per frame; a frame that fails on the way
// is taken back out, leaving the bytes as they were. The target is the stream the tag is for, which
// messages name. Stateless.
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

    // A frame built at the end of a tag's bytes. The constructor takes the room of the header and
    // of the extra bytes the flags ask for; the caller appends the data and calls finish_E, which
    // fills in the header. A frame never finished (an exception on the way) is taken back out.
    class Frame
    {
    public:
        // The identifier is converted to the options' version; a frame without a form in it is not
        // opened, and its data need not be made. flags may be null. Throws for a version other than
        // 2, 3 or 4.
        Frame(QByteArray &tag, const IoStream *target, const QString &identifier, const Options &options,
              const Id3v2FrameHeaderFlagData *flags = nullptr);
        ~Frame();
        Frame(const Frame &) = delete;
        Frame &operator=(const Frame &) = delete;

        bool isOpen() const { return !_id.isEmpty(); }
        // Leaves out a version 2.2 frame too large for its size field, with a warning.
        void finish_E();

    private:
        QByteArray &_tag;
        const IoStream *_target;
        const Options &_options;
        const Id3v2FrameHeaderFlagData *_flags;
        QString _id;
        int _start = 0;
        int _dataStart = 0; // where the extra header bytes begin (the end of the header proper)
        bool _finished = false;
    };

    // The codec for all strings of one frame by the text encoding option; throws for an unknown one.
    static CodecChoice textCodecFor_E(const QStringList &strings, const Options &options);
    static CodecChoice textCodecFor_E(const QString &string, const Options &options);
    // Latin-1 when it can hold the text (an empty text too), else UTF-8.
    static const TextCodec *latin1OrUtf8Codec(const QString &text);
    // The encoding byte of a codec: 0 Latin-1, 1 UTF-16 (any byte order), 3 UTF-8; throws for others.
    static char textEncodingByte_E(const IoStream *target, const TextCodec *codec);
    // Appends a string (native line breaks) in the chosen codec, terminated or not; false when the
    // codec could not hold one of its characters, which is left out.
    static bool appendString(QByteArray &bytes, const QString &text, const CodecChoice &choice,
                             bool terminated = true);

    // Appends what write(choice) appends for the codec of first; when that could not hold every
    // character and there is a fallback codec, the same for the fallback instead. One pass tells
    // whether a text fits Latin-1 and encodes it: most texts do.
    template <typename Write>
    static void appendWithFallback(QByteArray &bytes, const CodecChoice &first, const CodecChoice &fallback,
                                   Write write)
    {
        const int start = bytes.size();
        if (write(first) || !fallback.codec)
            return;
        bytes.truncate(start);
        write(fallback);
    }
    // The encoding byte and what write appends, in the codec that the text encoding option gives
    // for all strings write reports on (textCodecFor_E). Throws for an unknown option.
    template <typename Write>
    static void appendEncodedText_E(QByteArray &bytes, const IoStream *target, const Options &options, Write write)
    {
        CodecChoice fallback;
        const CodecChoice first = textCodecs_E(options, &fallback);
        appendWithFallback(bytes, first, fallback, [&](const CodecChoice &choice) {
            bytes.append(textEncodingByte_E(target, choice.codec));
            return write(choice);
        });
    }

    // One frame holding all strings behind one encoding byte; nothing for an empty list.
    static void writeTextFrame_E(QByteArray &tag, const IoStream *target, const QString &identifier,
                                 const QStringList &strings, const Options &options);
    // The texts of the items (language, country and script items as their ISO codes).
    static void writeItemTextFrame_E(QByteArray &tag, const IoStream *target, const QString &identifier,
                                     const QList<TagItem *> &items, const Options &options);
    // The dates of the items that have a year, each as far as its parts go.
    static void writeDateFrame_E(QByteArray &tag, const IoStream *target, const QString &identifier,
                                 const QList<TagItem *> &items, const Options &options);
    // One URL frame holding every text, in Latin-1 or else UTF-8 whatever the option says; only
    // "WFED" carries an encoding byte.
    static void writeUrlFrame_E(QByteArray &tag, const IoStream *target, const QString &identifier,
                                const QStringList &urls, const Options &options);
    static void writeUrlFrame_E(QByteArray &tag, const IoStream *target, const QString &identifier,
                                const QList<TagItem *> &items, const Options &options);
    // Appends header and data of a frame in the options' version, the identifier converted to that
    // version; a frame without a form in the version is left out. flags may be null.
    static void appendFrame_E(QByteArray &tag, const IoStream *target, const QString &identifier,
                              const QByteArray &data, const Options &options,
                              const Id3v2FrameHeaderFlagData *flags = nullptr);

    // The low count bytes of value, most significant first.
    static QByteArray bigEndian(quint32 value, int count);

private:
    // The codec the option starts with, and in fallback the one for texts that it cannot hold
    // (no codec when the option names a single one).
    static CodecChoice textCodecs_E(const Options &options, CodecChoice *fallback);
};
