#include "coreutil/ByteArrayUtil.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BYTEARRAYUTIL_X86 1
#include <immintrin.h>
#endif

namespace {

// The register change for each top byte, so that a byte takes one step instead of eight.
std::array<unsigned int, 256> crcTable(unsigned int polynomial)
{
    std::array<unsigned int, 256> table{};
    for (unsigned int byte = 0; byte < 256; ++byte) {
        unsigned int value = byte << 24;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x80000000u) ? (value << 1) ^ polynomial : value << 1;
        table[byte] = value;
    }
    return table;
}

// The eight tables of the Ogg polynomial, built once: table k moves a byte k further through the
// register, so that eight bytes take one step.
const std::array<std::array<unsigned int, 256>, 8> &byteArrayUtilOggTables()
{
    static const std::array<std::array<unsigned int, 256>, 8> tables = [] {
        std::array<std::array<unsigned int, 256>, 8> result{};
        result[0] = crcTable(0x04C11DB7u);
        for (int k = 1; k < 8; ++k) {
            for (int i = 0; i < 256; ++i)
                result[k][i] = (result[k - 1][i] << 8) ^ result[0][result[k - 1][i] >> 24];
        }
        return result;
    }();
    return tables;
}

unsigned int byteArrayUtilOggCrc(const unsigned char *bytes, const unsigned char *end, unsigned int crc)
{
    const auto &ogg = byteArrayUtilOggTables();
    for (; end - bytes >= 8; bytes += 8) {
        crc ^= (unsigned(bytes[0]) << 24) | (unsigned(bytes[1]) << 16) | (unsigned(bytes[2]) << 8) | bytes[3];
        crc = ogg[7][crc >> 24] ^ ogg[6][(crc >> 16) & 0xFF] ^ ogg[5][(crc >> 8) & 0xFF] ^ ogg[4][crc & 0xFF]
              ^ ogg[3][bytes[4]] ^ ogg[2][bytes[5]] ^ ogg[1][bytes[6]] ^ ogg[0][bytes[7]];
    }
    for (; bytes < end; ++bytes)
        crc = (crc << 8) ^ ogg[0][((crc >> 24) ^ *bytes) & 0xFF];
    return crc;
}

#ifdef BYTEARRAYUTIL_X86

// x^n modulo the polynomial, whose x^32 term is implied.
unsigned long long byteArrayUtilPowerModulo(int n, unsigned int polynomial)
{
    unsigned int value = 1;
    for (int i = 0; i < n; ++i)
        value = (value & 0x80000000u) ? (value << 1) ^ polynomial : value << 1;
    return value;
}

bool byteArrayUtilHasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

bool byteArrayUtilHasCarrylessMultiply()
{
    static const bool has = __builtin_cpu_supports("pclmul") && byteArrayUtilHasSsse3();
    return has;
}

// Sixteen bytes as one 128-bit polynomial, the first byte's top bit the highest term.
__attribute__((target("pclmul,ssse3"))) inline __m128i byteArrayUtilLoad(const unsigned char *bytes)
{
    const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes)), reverse);
}

// value times x^d, plus next, kept congruent in 128 bits: the halves of value are multiplied by
// x^(d + 64) and x^d modulo the polynomial, which the two halves of factors hold.
__attribute__((target("pclmul,ssse3"))) inline __m128i byteArrayUtilFold(__m128i value, __m128i factors, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(value, factors, 0x11),
                                       _mm_clmulepi64_si128(value, factors, 0x00)),
                         next);
}

// The Ogg checksum of at least 64 bytes by carry-less multiplication: the bytes are folded, 64 at
// a time, into 16 bytes with the same remainder, whose checksum the tables finish together with
// the last bytes. A start value is the same as those bits added to the first bytes.
__attribute__((target("pclmul,ssse3"))) unsigned int byteArrayUtilOggCrcFolded(const unsigned char *bytes,
                                                                              const unsigned char *end,
                                                                              unsigned int crc)
{
    struct Factors
    {
        __m128i by512;
        __m128i by128;
    };
    static const Factors factors = [] {
        const auto pair = [](int d) {
            return _mm_set_epi64x(static_cast<long long>(byteArrayUtilPowerModulo(d + 64, 0x04C11DB7u)),
                                  static_cast<long long>(byteArrayUtilPowerModulo(d, 0x04C11DB7u)));
        };
        return Factors{pair(512), pair(128)};
    }();
    __m128i x0 = _mm_xor_si128(byteArrayUtilLoad(bytes), _mm_set_epi32(static_cast<int>(crc), 0, 0, 0));
    __m128i x1 = byteArrayUtilLoad(bytes + 16);
    __m128i x2 = byteArrayUtilLoad(bytes + 32);
    __m128i x3 = byteArrayUtilLoad(bytes + 48);
    for (bytes += 64; end - bytes >= 64; bytes += 64) {
        x0 = byteArrayUtilFold(x0, factors.by512, byteArrayUtilLoad(bytes));
        x1 = byteArrayUtilFold(x1, factors.by512, byteArrayUtilLoad(bytes + 16));
        x2 = byteArrayUtilFold(x2, factors.by512, byteArrayUtilLoad(bytes + 32));
        x3 = byteArrayUtilFold(x3, factors.by512, byteArrayUtilLoad(bytes + 48));
    }
    x1 = byteArrayUtilFold(x0, factors.by128, x1);
    x2 = byteArrayUtilFold(x1, factors.by128, x2);
    x3 = byteArrayUtilFold(x2, factors.by128, x3);
    for (; end - bytes >= 16; bytes += 16)
        x3 = byteArrayUtilFold(x3, factors.by128, byteArrayUtilLoad(bytes));
    const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    unsigned char folded[16];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(folded), _mm_shuffle_epi8(x3, reverse));
    return byteArrayUtilOggCrc(bytes, end, byteArrayUtilOggCrc(folded, folded + 16, 0));
}

#endif

} // namespace

unsigned int ByteArrayUtil::crc32(const QByteArray &data, unsigned int crc, unsigned int polynomial)
{
    if (polynomial != 0x04C11DB7u) {
        const std::array<unsigned int, 256> table = crcTable(polynomial);
        for (const char c : data)
            crc = (crc << 8) ^ table[((crc >> 24) ^ static_cast<unsigned char>(c)) & 0xFF];
        return crc;
    }
    // The checksum of Ogg pages is by far the most frequent.
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const auto *const end = bytes + data.size();
#ifdef BYTEARRAYUTIL_X86
    if (end - bytes >= 64 && byteArrayUtilHasCarrylessMultiply())
        return byteArrayUtilOggCrcFolded(bytes, end, crc);
#endif
    return byteArrayUtilOggCrc(bytes, end, crc);
}

namespace {

#ifdef BYTEARRAYUTIL_X86

// The sixteen characters of the twelve bytes at in (sixteen are read).
__attribute__((target("ssse3"))) __m128i byteArrayUtilEncodeTwelve(const uchar *in)
{
    // Each group of three bytes b0 b1 b2 as b1 b0 b2 b1, so that two multiplications move the four
    // six-bit values into bytes of their own.
    const __m128i spread = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in)),
                                            _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1));
    const __m128i outer = _mm_mulhi_epu16(_mm_and_si128(spread, _mm_set1_epi32(0x0fc0fc00)),
                                          _mm_set1_epi32(0x04000040));
    const __m128i inner = _mm_mullo_epi16(_mm_and_si128(spread, _mm_set1_epi32(0x003f03f0)),
                                          _mm_set1_epi32(0x01000010));
    const __m128i values = _mm_or_si128(outer, inner);
    // The offset from each value to its character, chosen by its range: 0-25, 26-51, 52-61, 62, 63.
    __m128i range = _mm_subs_epu8(values, _mm_set1_epi8(51));
    range = _mm_or_si128(range, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), values), _mm_set1_epi8(13)));
    const __m128i offsets = _mm_setr_epi8(char('a' - 26), char('0' - 52), char('0' - 52), char('0' - 52),
                                          char('0' - 52), char('0' - 52), char('0' - 52), char('0' - 52),
                                          char('0' - 52), char('0' - 52), char('0' - 52), char('+' - 62),
                                          char('/' - 63), 'A', 0, 0);
    return _mm_add_epi8(_mm_shuffle_epi8(offsets, range), values);
}

__attribute__((target("ssse3"))) void byteArrayUtilEncodeTwelve(const uchar *in, char *out)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), byteArrayUtilEncodeTwelve(in));
}

__attribute__((target("ssse3"))) void byteArrayUtilEncodeTwelve(const uchar *in, QChar *out)
{
    const __m128i characters = byteArrayUtilEncodeTwelve(in);
    auto *units = reinterpret_cast<__m128i *>(out);
    _mm_storeu_si128(units, _mm_unpacklo_epi8(characters, _mm_setzero_si128()));
    _mm_storeu_si128(units + 1, _mm_unpackhi_epi8(characters, _mm_setzero_si128()));
}

#endif

// Straight into the text, with padding: covers go into comments this way, tens of kilobytes. The
// text is QChars or the bytes of an ASCII text, with room for all of it from out; returns its end.
template <typename Unit, typename Out>
Out *byteArrayUtilEncodeBase64(const QByteArray &data, Out *out)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto *in = reinterpret_cast<const uchar *>(data.constData());
    const int size = data.size();
    int i = 0;
#ifdef BYTEARRAYUTIL_X86
    // Twelve bytes a step where sixteen can be read.
    if (byteArrayUtilHasSsse3()) {
        for (; size - i >= 16; i += 12, out += 16)
            byteArrayUtilEncodeTwelve(in + i, out);
    }
#endif
    for (; size - i >= 3; i += 3) {
        const unsigned int group = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        *out++ = Unit(alphabet[group >> 18]);
        *out++ = Unit(alphabet[(group >> 12) & 0x3F]);
        *out++ = Unit(alphabet[(group >> 6) & 0x3F]);
        *out++ = Unit(alphabet[group & 0x3F]);
    }
    if (size - i > 0) {
        const bool two = size - i == 2;
        const unsigned int group = unsigned(in[i]) << 16 | (two ? unsigned(in[i + 1]) << 8 : 0u);
        *out++ = Unit(alphabet[group >> 18]);
        *out++ = Unit(alphabet[(group >> 12) & 0x3F]);
        *out++ = two ? Unit(alphabet[(group >> 6) & 0x3F]) : Unit('=');
        *out++ = Unit('=');
    }
    return out;
}

int byteArrayUtilBase64Size(const QByteArray &data)
{
    return (data.size() + 2) / 3 * 4;
}

} // namespace

QString ByteArrayUtil::toBase64(const QByteArray &data)
{
    QString text(byteArrayUtilBase64Size(data), Qt::Uninitialized);
    byteArrayUtilEncodeBase64<QLatin1Char>(data, text.data());
    return text;
}

QByteArray ByteArrayUtil::toBase64Ascii(const QByteArray &data)
{
    QByteArray text(byteArrayUtilBase64Size(data), Qt::Uninitialized);
    byteArrayUtilEncodeBase64<char>(data, text.data());
    return text;
}

void ByteArrayUtil::appendBase64Ascii(QByteArray &text, const QByteArray &data)
{
    const int start = text.size();
    text.resize(start + byteArrayUtilBase64Size(data));
    byteArrayUtilEncodeBase64<char>(data, text.data() + start);
}

namespace {

#ifdef BYTEARRAYUTIL_X86

// Sixteen characters of either alphabet as 12 bytes at out; false, writing nothing, when one of them
// is some other character.
__attribute__((target("ssse3"))) bool byteArrayUtilDecodeSixteen(__m128i c, char *out)
{
    const auto range = [&c](char first, char last) {
        return _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(char(first - 1))),
                             _mm_cmplt_epi8(c, _mm_set1_epi8(char(last + 1))));
    };
    const auto either = [&c](char a, char b) {
        return _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(a)), _mm_cmpeq_epi8(c, _mm_set1_epi8(b)));
    };
    // Bytes from 0x80 up compare as negative and fall in no range.
    const __m128i upper = range('A', 'Z');
    const __m128i lower = range('a', 'z');
    const __m128i digit = range('0', '9');
    const __m128i plus = either('+', '-');
    const __m128i slash = either('/', '_');
    const __m128i valid = _mm_or_si128(_mm_or_si128(_mm_or_si128(upper, lower), _mm_or_si128(digit, plus)), slash);
    if (_mm_movemask_epi8(valid) != 0xFFFF)
        return false;
    const __m128i values = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(upper, _mm_sub_epi8(c, _mm_set1_epi8(65))),
                     _mm_and_si128(lower, _mm_sub_epi8(c, _mm_set1_epi8(71)))),
        _mm_or_si128(_mm_and_si128(digit, _mm_add_epi8(c, _mm_set1_epi8(4))),
                     _mm_or_si128(_mm_and_si128(plus, _mm_set1_epi8(62)), _mm_and_si128(slash, _mm_set1_epi8(63)))));
    // Pairs of six bits into twelve, pairs of those into 24, then the three bytes of each in order.
    const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
    const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
    const __m128i bytes =
        _mm_shuffle_epi8(groups, _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out), bytes);
    const int last = _mm_cvtsi128_si32(_mm_srli_si128(bytes, 8));
    memcpy(out + 8, &last, 4);
    return true;
}

__attribute__((target("ssse3"))) bool byteArrayUtilDecodeSixteen(const char *text, char *out)
{
    return byteArrayUtilDecodeSixteen(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text)), out);
}

__attribute__((target("ssse3"))) bool byteArrayUtilDecodeSixteen(const QChar *text, char *out)
{
    // Code units from 0x100 up become bytes that are no character of the alphabets.
    const auto *units = reinterpret_cast<const __m128i *>(text);
    return byteArrayUtilDecodeSixteen(_mm_packus_epi16(_mm_loadu_si128(units), _mm_loadu_si128(units + 1)), out);
}

#endif

ushort byteArrayUtilCodeUnit(QChar c)
{
    return c.unicode();
}

ushort byteArrayUtilCodeUnit(char c)
{
    return uchar(c);
}

// One pass over the text (covers in Vorbis comments are tens of kilobytes of it): both alphabets,
// "%3d" as a padding sign, and every other character, padding included, skipped. The text is
// QChars or the bytes of an ASCII text.
template <typename Unit>
QByteArray byteArrayUtilFromBase64(const Unit *begin, int length)
{
    QByteArray bytes(length * 3 / 4 + 3, Qt::Uninitialized);
    char *const out = bytes.data();
    int size = 0;
    unsigned int buffer = 0;
    int bits = 0;
    const Unit *const end = begin + length;
    // The value of each ASCII character in either alphabet; -1 for the characters skipped.
    static const std::array<signed char, 128> values = [] {
        std::array<signed char, 128> table{};
        table.fill(-1);
        for (int i = 0; i < 26; ++i) {
            table[size_t('A' + i)] = char(i);
            table[size_t('a' + i)] = char(26 + i);
        }
        for (int i = 0; i < 10; ++i)
            table[size_t('0' + i)] = char(52 + i);
        table['+'] = table['-'] = 62;
        table['/'] = table['_'] = 63;
        return table;
    }();
    const auto unit = [](const Unit *c) { return byteArrayUtilCodeUnit(*c); };
#ifdef BYTEARRAYUTIL_X86
    const bool wide = byteArrayUtilHasSsse3();
#endif
    for (const Unit *c = begin; c < end; ++c) {
#ifdef BYTEARRAYUTIL_X86
        // Sixteen characters of the alphabet at a boundary make twelve bytes in one step.
        if (wide && bits == 0 && end - c >= 16 && byteArrayUtilDecodeSixteen(c, out + size)) {
            size += 12;
            c += 15;
            continue;
        }
#endif
        // Four characters of the alphabet at a boundary make three bytes in one step.
        if (bits == 0 && end - c >= 4) {
            const ushort c0 = unit(c), c1 = unit(c + 1), c2 = unit(c + 2), c3 = unit(c + 3);
            if ((c0 | c1 | c2 | c3) < 128) {
                const int v0 = values[c0], v1 = values[c1], v2 = values[c2], v3 = values[c3];
                if ((v0 | v1 | v2 | v3) >= 0) {
                    const unsigned int group = unsigned(v0) << 18 | unsigned(v1) << 12 | unsigned(v2) << 6 | unsigned(v3);
                    out[size] = char(group >> 16);
                    out[size + 1] = char(group >> 8);
                    out[size + 2] = char(group);
                    size += 3;
                    c += 3;
                    continue;
                }
            }
        }
        const ushort ch = unit(c);
        const int value = ch < 128 ? values[ch] : -1;
        if (value < 0) {
            if (ch == '%' && end - c >= 3 && unit(c + 1) == '3' && (unit(c + 2) == 'd' || unit(c + 2) == 'D'))
                c += 2;
            continue;
        }
        buffer = (buffer << 6) | unsigned(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out[size++] = char(buffer >> bits);
            buffer &= (1u << bits) - 1;
        }
    }
    bytes.truncate(size);
    return bytes;
}

} // namespace

QByteArray ByteArrayUtil::fromBase64(const QString &text)
{
    return byteArrayUtilFromBase64(text.constData(), text.size());
}

QByteArray ByteArrayUtil::fromBase64(const char *ascii, int size)
{
    return byteArrayUtilFromBase64(ascii, size);
}

QString ByteArrayUtil::toHex(const QByteArray &data)
{
    return QString::fromLatin1(data.toHex());
}

QByteArray ByteArrayUtil::fromData(std::initializer_list<char> bytes)
{
    return QByteArray(bytes.begin(), int(bytes.size()));
}

QByteArray ByteArrayUtil::leftRef(const QByteArray &data, int n)
{
    if (n <= 0 || data.isEmpty())
        return QByteArray();
    if (n >= data.size())
        return data;
    return QByteArray::fromRawData(data.constData(), n);
}

QByteArray ByteArrayUtil::midRef(const QByteArray &data, int position, int length)
{
    position = std::max(position, 0);
    if (position >= data.size() || length == 0)
        return QByteArray();
    if (length < 0 || length > data.size() - position)
        length = data.size() - position;
    return QByteArray::fromRawData(data.constData() + position, length);
}

bool ByteArrayUtil::isZeroed(const QByteArray &data, int first, int count)
{
    first = std::clamp(first, 0, data.size());
    const int end = count < 0 ? data.size() : int(std::min<qint64>(data.size(), qint64(first) + count));
    return isZeroed(data.constData() + first, qint64(end - first));
}

bool ByteArrayUtil::isZeroed(const char *data, qint64 count)
{
    // The bytes compared with themselves one byte on, which the C library does at memory speed: a
    // test byte by byte of kilobytes of padding cost more than reading the frames before it.
    return count <= 0 || (data[0] == 0 && std::memcmp(data, data + 1, size_t(count - 1)) == 0);
}
