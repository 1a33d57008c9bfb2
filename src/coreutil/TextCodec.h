#pragma once

#include "coreutil/UnicodeChar.h"

#include <QByteArray>
#include <QString>
#include <QSysInfo>
#include <QTextCodec>

#include <utility>

// A text encoding that converts between QString and the bytes of tag fields character by
// character, with exact control over byte limits, byte order marks, terminators and invalid data.
// The shared instances are immutable, live for the whole run and are used by every thread without
// a lock; all per-call state lives in EncoderData or DecoderData.
class TextCodec
{
public:
    // What encode_E does with a code point the codec cannot encode, and decode_E with invalid data.
    enum ErrorHandling : int {
        Drop = 0,          // leave it out
        Replace = 1,       // encoding: one code unit of 0x3F bytes; decoding: U+FFFD
        ReplaceByZero = 2, // encoding: one code unit of zero bytes; decoding: U+0000
        Throw = 3,         // throw an Exception
    };

    // The state of one encode_E call.
    struct EncoderData
    {
        QByteArray bytes;
        int remaining = 0; // bytes still allowed; every encodable character subtracts its size
        bool first = true; // cleared once a UTF-16 or UTF-32 encoder fixes its byte order
        QSysInfo::Endian byteOrder = QSysInfo::BigEndian;
        QTextCodec::ConverterState state{QTextCodec::IgnoreHeader};
    };

    // The state of one decoding pass.
    struct DecoderData
    {
        const QByteArray *data = nullptr;
        int position = 0;
        bool first = true; // cleared once a UTF-16 or UTF-32 decoder fixes its byte order
        QSysInfo::Endian byteOrder = QSysInfo::BigEndian;
        QTextCodec::ConverterState state;
        UnicodeChar character; // the last decoded code point

        int available() const { return data->size() - position; }
        uchar byteAt(int offset) const { return static_cast<uchar>(data->at(position + offset)); }
    };

    // Undetermined (true) when no byte order applies or none could be found.
    using ByteOrder = std::pair<bool, QSysInfo::Endian>;

    // Appends the encoding of c when it fits the remaining budget; false when c cannot be encoded.
    virtual bool encodeCharacter(UnicodeChar c, EncoderData &data) const = 0;
    // Decodes one character at the read position into data, advancing it; false for invalid data.
    virtual bool decodeCharacter(DecoderData &data) const = 0;
    virtual QString name() const = 0;
    virtual QByteArray bom() const = 0;
    virtual int codeUnitSize() const = 0;
    virtual ByteOrder byteOrder(const QByteArray &data) const;
    virtual bool canEncodeCharacter(UnicodeChar c) const = 0;
    // True for the codecs whose bytes 0x01 to 0x7F each stand for that code point alone, so that
    // decoding and encoding take runs of them in one step: most tag texts are plain ASCII, and
    // covers in comments are base64 texts of many kilobytes.
    virtual bool decodesAsciiAsItself() const { return false; }

    // Encodes text: optional byte order mark, the characters that fit the maximum (never one in
    // part), optional terminator, zero padding up to the minimum. -1 means no limit.
    QByteArray encode_E(const QString &text, int minBytes, int maxBytes, bool byteOrderMark,
                        bool terminated, ErrorHandling handling) const;
    // Appends text to bytes as encode_E without limits and with Drop gives it; false when a
    // character was left out. Writers that build a block of many fields encode them in place, and
    // learn in the same pass whether the codec could hold them.
    bool appendEncoded(QByteArray &bytes, const QString &text, bool byteOrderMark, bool terminated) const;
    // Decodes the first maxBytes bytes (all when negative); a leading byte order mark is dropped.
    QString decode_E(const QByteArray &data, int maxBytes, bool stopAtZero, ErrorHandling handling) const;
    // The same for size bytes at data, all of them: fields inside a larger buffer are decoded
    // where they lie.
    QString decode_E(const char *data, int size, ErrorHandling handling) const;
    bool canEncodeString(const QString &text) const;
    bool canDecodeString(const QByteArray &data) const;

    // The most likely codec of bytes whose encoding nobody states: one of the shared instances, or
    // the codec of the system locale. The same bytes always give the same answer.
    static const TextCodec *likelyCodecOfData(const QByteArray &data);

    static const TextCodec *const ascii;
    static const TextCodec *const latin1;
    static const TextCodec *const cp1252;
    static const TextCodec *const utf8;
    static const TextCodec *const utf16;
    static const TextCodec *const utf16Be;
    static const TextCodec *const utf16Le;
    static const TextCodec *const utf32Be;
    static const TextCodec *const utf32Le;

protected:
    constexpr TextCodec() = default;
    // Codecs are never destroyed through a base pointer: the instances live for the whole run.
    ~TextCodec() = default;
    TextCodec(const TextCodec &) = delete;
    TextCodec &operator=(const TextCodec &) = delete;

    // decode_E for the UTF-16 codecs, size above 0: data is what an exception names (null: the
    // bytes).
    QString decodeUtf16_E(const char *bytes, int size, bool stopAtZero, ErrorHandling handling,
                          const QByteArray &data) const;
    // The codec of the system locale, made on first use.
    static const TextCodec *localeCodec();
    // Appends bytes when they fit the remaining budget; their size is subtracted either way, so a
    // character that does not fit ends the encoding and is never written in part.
    static void appendWithinBudget(EncoderData &data, const char *bytes, int size);
    // The encoding step of the one-byte codecs: false for a byte of -1 (no encoding).
    static bool appendByte(EncoderData &data, int byte);
};
