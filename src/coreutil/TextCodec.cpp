#include "coreutil/TextCodec.h"

#include "coreutil/AsciiTextCodec.h"
#include "coreutil/Cp1252TextCodec.h"
#include "coreutil/Exception.h"
#include "coreutil/Latin1TextCodec.h"
#include "coreutil/MessageId.h"
#include "coreutil/TextCodecAdapter.h"
#include "coreutil/Utf16BeTextCodec.h"
#include "coreutil/Utf16LeTextCodec.h"
#include "coreutil/Utf32BeTextCodec.h"
#include "coreutil/Utf32LeTextCodec.h"
#include "coreutil/Utf8TextCodec.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace {

// Constant-initialised, so they exist before any other static initialiser can ask for them.
constexpr AsciiTextCodec asciiInstance;
constexpr Latin1TextCodec latin1Instance;
constexpr Cp1252TextCodec cp1252Instance;
constexpr Utf8TextCodec utf8Instance;
constexpr Utf16TextCodec utf16Instance;
constexpr Utf16BeTextCodec utf16BeInstance;
constexpr Utf16LeTextCodec utf16LeInstance;
constexpr Utf32BeTextCodec utf32BeInstance;
constexpr Utf32LeTextCodec utf32LeInstance;

// The code point of a text at a unit index as the encoders see it, and how many units it takes.
// A high surrogate joins only a low surrogate that follows it. An unpaired high surrogate, the
// remnant of a broken tag, becomes U+FFFD on its own, so the character after it is kept. A lone low
// surrogate is a code point of its own.
uint codePointAt(const QString &text, int index, int *units)
{
    const QChar unit = text.at(index);
    *units = 1;
    if (!unit.isHighSurrogate())
        return unit.unicode();
    if (index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(unit, text.at(index + 1));
    }
    return 0xFFFD;
}

// How many units from begin on are 0x01 to 0x7F, the characters that ASCII-compatible codecs
// take as they are. Eight bytes or four UTF-16 units are tested at a time: long texts (covers in
// comments, lyrics) are mostly such runs.
int textCodecAsciiRun(const uchar *begin, const uchar *end)
{
    const uchar *p = begin;
    for (; end - p >= 8; p += 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        const quint64 highBits = word & 0x8080808080808080ULL;
        const quint64 zeroBytes = (word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL;
        if (highBits | zeroBytes)
            break;
    }
    while (p < end && *p - 1u < 0x7Fu)
        ++p;
    return int(p - begin);
}

int textCodecAsciiRun(const QChar *begin, const QChar *end)
{
    const QChar *p = begin;
    for (; end - p >= 4; p += 4) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        const quint64 highBits = word & 0xFF80FF80FF80FF80ULL;
        const quint64 zeroUnits = (word - 0x0001000100010001ULL) & ~word & 0x8000800080008000ULL;
        if (highBits | zeroUnits)
            break;
    }
    while (p < end && p->unicode() - 1u < 0x7Fu)
        ++p;
    return int(p - begin);
}

// Appends count units that textCodecAsciiRun accepted, one byte each.
void textCodecAppendAscii(QByteArray &bytes, const QChar *characters, int count)
{
    const int oldSize = bytes.size();
    bytes.resize(oldSize + count);
    char *out = bytes.data() + oldSize;
    int i = 0;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // Four units at a time: the low byte of each, packed.
    for (; count - i >= 4; i += 4) {
        quint64 word;
        std::memcpy(&word, characters + i, sizeof word);
        const auto packed = quint32((word & 0xFFu) | ((word >> 8) & 0xFF00u) | ((word >> 16) & 0xFF0000u)
                                    | ((word >> 24) & 0xFF000000u));
        std::memcpy(out + i, &packed, sizeof packed);
    }
#endif
    for (; i < count; ++i)
        out[i] = char(characters[i].unicode());
}

// What the guess of a codec needs to know of each byte read by ISO 8859-1 and by Windows-1252:
// each reads one byte as one character, so a field's verdict is the sum of its bytes'. Built once
// from the codecs themselves.
struct TextCodecOneByteVerdicts
{
    std::array<bool, 256> latin1Printable{};
    std::array<bool, 256> cp1252Valid{};
    std::array<bool, 256> cp1252Printable{};
};

bool textCodecPrintable(const TextCodec *codec, const QByteArray &bytes)
{
    // Tabs and line breaks are ordinary text: a short comment or lyrics of a few lines has many
    // of them.
    int printable = 0;
    for (QChar unit : codec->decode_E(bytes, -1, false, TextCodec::Drop)) {
        const QChar::Category category = unit.category();
        const bool layout = unit == QLatin1Char('\t') || unit == QLatin1Char('\n') || unit == QLatin1Char('\r');
        if (layout || (category != QChar::Other_Control && category != QChar::Other_NotAssigned))
            ++printable;
    }
    return printable == bytes.size();
}

const TextCodecOneByteVerdicts &textCodecOneByteVerdicts()
{
    static const TextCodecOneByteVerdicts verdicts = [] {
        TextCodecOneByteVerdicts made;
        for (int byte = 0; byte < 256; ++byte) {
            const QByteArray one(1, char(byte));
            made.latin1Printable[size_t(byte)] = textCodecPrintable(TextCodec::latin1, one);
            made.cp1252Valid[size_t(byte)] = TextCodec::cp1252->canDecodeString(one);
            made.cp1252Printable[size_t(byte)] =
                made.cp1252Valid[size_t(byte)] && textCodecPrintable(TextCodec::cp1252, one);
        }
        return made;
    }();
    return verdicts;
}

// One pass of a wide codec over the data: whether it decodes it at all, and whether the text it
// decodes (a leading byte order mark left out) stays below U+02B0, Latin characters and their
// neighbours.
struct TextCodecWideVerdict
{
    bool valid = false;
    bool latinOnly = false;
};

TextCodecWideVerdict textCodecWideVerdict(const TextCodec *codec, const QByteArray &data)
{
    TextCodecWideVerdict verdict;
    if (data.size() % codec->codeUnitSize() != 0)
        return verdict;
    TextCodec::DecoderData decoder;
    decoder.data = &data;
    bool latinOnly = true;
    bool started = false;
    while (decoder.position < data.size()) {
        if (!codec->decodeCharacter(decoder))
            return verdict;
        const uint codePoint = decoder.character.codePoint();
        if (!started && codePoint == 0xFEFF)
            continue;
        started = true;
        if (codePoint >= 0x02B0)
            latinOnly = false;
    }
    verdict.valid = true;
    verdict.latinOnly = latinOnly;
    return verdict;
}

} // namespace

const TextCodec *const TextCodec::ascii = &asciiInstance;
const TextCodec *const TextCodec::latin1 = &latin1Instance;
const TextCodec *const TextCodec::cp1252 = &cp1252Instance;
const TextCodec *const TextCodec::utf8 = &utf8Instance;
const TextCodec *const TextCodec::utf16 = &utf16Instance;
const TextCodec *const TextCodec::utf16Be = &utf16BeInstance;
const TextCodec *const TextCodec::utf16Le = &utf16LeInstance;
const TextCodec *const TextCodec::utf32Be = &utf32BeInstance;
const TextCodec *const TextCodec::utf32Le = &utf32LeInstance;

const TextCodec *TextCodec::localeCodec()
{
    static const TextCodecAdapter instance(QTextCodec::codecForLocale());
    return &instance;
}

void TextCodec::appendWithinBudget(EncoderData &data, const char *bytes, int size)
{
    if (size <= data.remaining)
        data.bytes.append(bytes, size);
    data.remaining -= size;
}

bool TextCodec::appendByte(EncoderData &data, int byte)
{
    if (byte < 0)
        return false;
    const char value = static_cast<char>(byte);
    appendWithinBudget(data, &value, 1);
    return true;
}

TextCodec::ByteOrder TextCodec::byteOrder(const QByteArray &) const
{
    return {true, QSysInfo::LittleEndian};
}

QByteArray TextCodec::encode_E(const QString &text, int minBytes, int maxBytes, bool byteOrderMark,
                               bool terminated, ErrorHandling handling) const
{
    const int minimum = minBytes >= 0 && maxBytes >= 0 ? std::min(minBytes, maxBytes) : minBytes;
    const int maximum = maxBytes < 0 ? INT_MAX : maxBytes;
    const int unit = codeUnitSize();
    const QByteArray mark = byteOrderMark ? bom() : QByteArray();
    const qint64 reserved = qint64(mark.size()) + (terminated ? unit : 0);
    if (reserved > maximum)
        return QByteArray(maximum, '\0');

    EncoderData data;
    data.remaining = maximum - int(reserved);
    data.bytes.reserve(int(std::min<qint64>(2 * qint64(text.size()) * unit + reserved, maximum)));
    data.bytes.append(mark);
    const bool asciiRuns = decodesAsciiAsItself();
    const QChar *characters = text.constData();
    for (int index = 0; index < text.size() && data.remaining > 0;) {
        if (asciiRuns) {
            const int end = index + textCodecAsciiRun(characters + index, characters + text.size());
            if (end > index) {
                // One byte per character: as many as the budget takes, as one character at a
                // time would have.
                const int count = std::min(end - index, data.remaining);
                textCodecAppendAscii(data.bytes, characters + index, count);
                data.remaining -= count;
                index += count;
                continue;
            }
        }
        int units = 1;
        const UnicodeChar c(codePointAt(text, index, &units));
        index += units;
        if (encodeCharacter(c, data))
            continue;
        switch (handling) {
        case Drop:
            break;
        case Replace:
        case ReplaceByZero: {
            const QByteArray replacement(unit, handling == Replace ? '\x3F' : '\0');
            appendWithinBudget(data, replacement.constData(), unit);
            break;
        }
        case Throw:
            throw Exception(0x647bc7b0_msg, {text, name()});
        }
    }
    if (terminated)
        data.bytes.append(unit, '\0');
    if (minimum >= 0 && data.bytes.size() < minimum)
        data.bytes.append(minimum - data.bytes.size(), '\0');
    return data.bytes;
}

bool TextCodec::appendEncoded(QByteArray &bytes, const QString &text, bool byteOrderMark, bool terminated) const
{
    const int unit = codeUnitSize();
    if (byteOrderMark)
        bytes.append(bom());
    const QChar *characters = text.constData();
    const int size = text.size();
    int index = 0;
    bool complete = true;
    const bool asciiRuns = decodesAsciiAsItself();
    if (asciiRuns) {
        // Most texts are one run from start to end.
        index = textCodecAsciiRun(characters, characters + size);
        textCodecAppendAscii(bytes, characters, index);
    }
    // The commonest codecs of tags take most characters as one unit each, without a call per
    // character; the rest of the text goes the general way from the first one they do not.
    const bool bigEndian = this == utf16Be;
    if (index < size && (this == latin1 || bigEndian || this == utf16Le)) {
        const int width = this == latin1 ? 1 : 2;
        const int oldSize = bytes.size();
        bytes.resize(oldSize + width * (size - index));
        char *out = bytes.data() + oldSize;
        for (; index < size; ++index) {
            const ushort u = characters[index].unicode();
            if (width == 1) {
                if (u > 0xFF)
                    break;
                *out++ = char(u);
            } else {
                if (QChar::isSurrogate(u))
                    break;
                *out++ = char(bigEndian ? u >> 8 : u & 0xFF);
                *out++ = char(bigEndian ? u & 0xFF : u >> 8);
            }
        }
        bytes.truncate(int(out - bytes.constData()));
    }
    if (index < size) {
        EncoderData data;
        data.remaining = INT_MAX;
        // The encoders append to the state's array: it borrows the caller's, which gets it back
        // whatever happens.
        data.bytes.swap(bytes);
        struct GiveBack
        {
            QByteArray &from;
            QByteArray &to;
            ~GiveBack() { from.swap(to); }
        } giveBack{data.bytes, bytes};
        while (index < size) {
            if (asciiRuns) {
                const int end = index + textCodecAsciiRun(characters + index, characters + size);
                if (end > index) {
                    textCodecAppendAscii(data.bytes, characters + index, end - index);
                    index = end;
                    continue;
                }
            }
            int units = 1;
            const UnicodeChar c(codePointAt(text, index, &units));
            index += units;
            if (!encodeCharacter(c, data))
                complete = false;
        }
    }
    if (terminated)
        bytes.append(unit, '\0');
    return complete;
}

QString TextCodec::decode_E(const QByteArray &data, int maxBytes, bool stopAtZero,
                            ErrorHandling handling) const
{
    const QByteArray bytes = maxBytes < 0 || maxBytes >= data.size() ? data : data.left(maxBytes);
    if ((this == utf16 || this == utf16Be || this == utf16Le) && !bytes.isEmpty())
        return decodeUtf16_E(bytes.constData(), bytes.size(), stopAtZero, handling, data);
    QString result;
    result.reserve(bytes.size());
    DecoderData decoder;
    decoder.data = &bytes;
    const bool asciiRuns = decodesAsciiAsItself();
    while (decoder.position < bytes.size()) {
        if (asciiRuns) {
            const auto *start = reinterpret_cast<const uchar *>(bytes.constData());
            const int end = decoder.position + textCodecAsciiRun(start + decoder.position, start + bytes.size());
            if (end > decoder.position) {
                result.append(QLatin1String(bytes.constData() + decoder.position, end - decoder.position));
                decoder.position = end;
                continue;
            }
        }
        if (decodeCharacter(decoder)) {
            const uint codePoint = decoder.character.codePoint();
            if (stopAtZero && codePoint == 0)
                break;
            if (result.isEmpty() && codePoint == 0xFEFF)
                continue; // a leading byte order mark
            decoder.character.appendTo(result);
            continue;
        }
        switch (handling) {
        case Drop:
            break;
        case Replace:
            result.append(QChar(0xFFFD));
            break;
        case ReplaceByZero:
            result.append(QChar(0));
            break;
        case Throw:
            throw Exception(0x8b11183f_msg, {data, name()});
        }
    }
    return result;
}

QString TextCodec::decode_E(const char *data, int size, ErrorHandling handling) const
{
    if (size > 0 && (this == utf16 || this == utf16Be || this == utf16Le))
        return decodeUtf16_E(data, size, false, handling, QByteArray());
    // Every Latin-1 byte is its own code point: no byte is invalid and none is a byte order mark.
    if (this == latin1)
        return QString::fromLatin1(data, size);
    if (size > 0 && decodesAsciiAsItself()) {
        const auto *start = reinterpret_cast<const uchar *>(data);
        if (textCodecAsciiRun(start, start + size) == size)
            return QString::fromLatin1(data, size);
    }
    return decode_E(QByteArray(data, size), -1, false, handling);
}

QString TextCodec::decodeUtf16_E(const char *bytes, int size, bool stopAtZero, ErrorHandling handling,
                                 const QByteArray &data) const
{
    // The units are read here instead of one virtual call per character: ID3v2.3 tags hold most
    // of their text in UTF-16. The steps and their outcomes are those of Utf16TextCodec, and the
    // byte order is the one its first character fixes.
    const auto *in = reinterpret_cast<const uchar *>(bytes);
    bool big = this == utf16Be;
    if (this == utf16 && size >= 2 && in[0] == 0xFE && in[1] == 0xFF) {
        big = true;
    } else if (this == utf16 && !(size >= 2 && in[0] == 0xFF && in[1] == 0xFE)) {
        const ByteOrder order = byteOrder(QByteArray::fromRawData(bytes, size));
        big = !order.first && order.second == QSysInfo::BigEndian;
    }
    const auto unitAt = [in, big](int position) {
        return big ? ushort(in[position] << 8 | in[position + 1]) : ushort(in[position + 1] << 8 | in[position]);
    };
    // Every two bytes give at most one unit, and a trailing odd byte one replacement.
    QString result(size / 2 + 1, Qt::Uninitialized);
    QChar *out = result.data();
    int count = 0;
    for (int position = 0; position < size;) {
        if (size - position >= 2) {
            const ushort unit = unitAt(position);
            if (!QChar::isSurrogate(unit)) {
                position += 2;
                if (stopAtZero && unit == 0)
                    break;
                if (count == 0 && unit == 0xFEFF)
                    continue; // a leading byte order mark
                out[count++] = QChar(unit);
                continue;
            }
            if (QChar::isHighSurrogate(unit) && size - position >= 4 && QChar::isLowSurrogate(unitAt(position + 2))) {
                out[count++] = QChar(unit);
                out[count++] = QChar(unitAt(position + 2));
                position += 4;
                continue;
            }
            // A lone low surrogate, or a high one without its low half: the next unit is read again.
            position = QChar::isLowSurrogate(unit) || size - position >= 4 ? position + 2 : size;
        } else {
            position = size;
        }
        switch (handling) {
        case Drop:
            break;
        case Replace:
            out[count++] = QChar(0xFFFD);
            break;
        case ReplaceByZero:
            out[count++] = QChar(0);
            break;
        case Throw:
            throw Exception(0x8b11183f_msg, {data.isNull() ? QByteArray(bytes, size) : data, name()});
        }
    }
    result.resize(count);
    return result;
}

bool TextCodec::canEncodeString(const QString &text) const
{
    // A codec that takes ASCII as itself takes each ASCII character, as encoding relies on too:
    // the runs of them need no call per character.
    const bool asciiRuns = decodesAsciiAsItself();
    const QChar *characters = text.constData();
    for (int index = 0; index < text.size();) {
        if (asciiRuns) {
            index += textCodecAsciiRun(characters + index, characters + text.size());
            if (index == text.size())
                break;
        }
        int units = 1;
        if (!canEncodeCharacter(UnicodeChar(codePointAt(text, index, &units))))
            return false;
        index += units;
    }
    return true;
}

bool TextCodec::canDecodeString(const QByteArray &data) const
{
    if (data.size() % codeUnitSize() != 0)
        return false;
    DecoderData decoder;
    decoder.data = &data;
    while (decoder.position < data.size()) {
        if (!decodeCharacter(decoder))
            return false;
    }
    return true;
}

const TextCodec *TextCodec::likelyCodecOfData(const QByteArray &data)
{
    if (data.isEmpty())
        return utf8;
    // Plain ASCII (printable, tabs and line breaks), as most short fields are, ends as UTF-8 below
    // anyway: no byte order mark, too large for UTF-32, and no UTF-16 reading of it stays below
    // U+02B0.
    if (std::all_of(data.cbegin(), data.cend(),
                    [](char c) { return (c >= 0x20 && c <= 0x7E) || c == '\t' || c == '\n' || c == '\r'; }))
        return utf8;
    // Valid UTF-8 without the bytes 0x00 to 0x02, as a field of accented or non-Latin text is,
    // ends as UTF-8 below as well: no byte order mark of a wide codec, no UTF-32 unit within
    // U+10FFFF, and every UTF-16 unit U+0303 or higher. Saves the passes of the other candidates.
    const bool utf8Valid = utf8->canDecodeString(data);
    const bool noLowControls = std::all_of(data.cbegin(), data.cend(), [](char c) { return uchar(c) >= 0x03; });
    if (utf8Valid && noLowControls)
        return utf8;
    const TextCodecOneByteVerdicts &oneByte = textCodecOneByteVerdicts();
    int latin1Printable = 0;
    int cp1252Printable = 0;
    bool cp1252Valid = true;
    for (char c : data) {
        const auto byte = size_t(uchar(c));
        latin1Printable += oneByte.latin1Printable[byte];
        cp1252Printable += oneByte.cp1252Printable[byte];
        cp1252Valid = cp1252Valid && oneByte.cp1252Valid[byte];
    }
    // The one-byte codecs qualify when at least 95 % of the characters are printable; the one with
    // more of them wins, Latin-1 on a tie.
    const auto qualifies = [&data](int printable) { return 100LL * printable >= 95LL * data.size(); };
    const TextCodec *bestOneByte = qualifies(latin1Printable) ? latin1 : nullptr;
    if (cp1252Valid && qualifies(cp1252Printable) && (!bestOneByte || cp1252Printable > latin1Printable))
        bestOneByte = cp1252;
    // Text in a one-byte codec (an ID3v1 field with accents): without the bytes 0x00 to 0x02 no
    // UTF-32 unit is valid and every UTF-16 unit is U+0303 or higher, so a wide codec can only win
    // below through a UTF-16 byte order mark, or when no one-byte codec qualifies. Saves the two
    // passes of UTF-16 over the data.
    if (bestOneByte && noLowControls && !data.startsWith("\xFE\xFF") && !data.startsWith("\xFF\xFE"))
        return bestOneByte;
    const std::array<const TextCodec *, 7> candidates = {utf32Be, utf32Le, utf16Be, utf16Le,
                                                         utf8,    latin1,  cp1252};
    std::array<bool, 7> valid{};
    std::array<bool, 4> latinOnly{};
    for (size_t k = 0; k < 4; ++k) {
        const TextCodecWideVerdict verdict = textCodecWideVerdict(candidates[k], data);
        valid[k] = verdict.valid;
        latinOnly[k] = verdict.latinOnly;
    }
    valid[4] = utf8Valid;
    valid[5] = true;
    valid[6] = cp1252Valid;
    int validCount = 0;
    const TextCodec *onlyValid = nullptr;
    for (size_t k = 0; k < candidates.size(); ++k) {
        if (valid[k]) {
            ++validCount;
            onlyValid = candidates[k];
        }
    }
    if (validCount == 0)
        return localeCodec();
    if (validCount == 1)
        return onlyValid;
    auto isValid = [&](const TextCodec *codec) {
        return valid[size_t(std::find(candidates.begin(), candidates.end(), codec) - candidates.begin())];
    };

    // A byte order mark decides.
    for (size_t k = 0; k < candidates.size(); ++k) {
        const QByteArray mark = candidates[k]->bom();
        if (valid[k] && !mark.isEmpty() && data.startsWith(mark))
            return candidates[k];
    }
    // Wide text made only of Latin characters and their neighbours.
    for (size_t k = 0; k < 4; ++k) {
        if (valid[k] && latinOnly[k])
            return candidates[k];
    }
    for (const TextCodec *codec : {utf32Be, utf32Le, utf8}) {
        if (isValid(codec))
            return codec;
    }
    if (bestOneByte)
        return bestOneByte;
    if (isValid(utf16Be) || isValid(utf16Le)) {
        const ByteOrder order = utf16->byteOrder(data);
        if (!order.first && order.second == QSysInfo::BigEndian && isValid(utf16Be))
            return utf16Be;
        if (!order.first && order.second == QSysInfo::LittleEndian && isValid(utf16Le))
            return utf16Le;
    }
    return localeCodec();
}
