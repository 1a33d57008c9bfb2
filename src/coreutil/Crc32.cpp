#include "coreutil/Crc32.h"

#include <zlib.h>

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUAVERO_CRC32_FOLDS 1
#endif

namespace {

#ifdef QUAVERO_CRC32_FOLDS

// Folds 64 bytes at a time into four 128-bit lanes by carry-less multiplication, then the lanes into
// one and that into the 32-bit remainder (Barrett reduction), with the constants of the reflected
// polynomial 0xedb88320: x^(4*128+32) and x^(4*128-32) mod P for the four lanes, x^(128+32) and
// x^(128-32) for one, x^64 for the last 64 bits, and P with its Barrett quotient. length is a
// multiple of 16 of at least 64; crc is the register as it runs (inverted, as zlib keeps it inside).
#define QUAVERO_CRC32_TARGET __attribute__((target("pclmul,sse4.1")))

QUAVERO_CRC32_TARGET inline __m128i loadLane(const unsigned char *at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
}

// A lane times its two factors, with the next bytes added.
QUAVERO_CRC32_TARGET inline __m128i foldLane(__m128i lane, __m128i factors, __m128i next)
{
    return _mm_xor_si128(
        _mm_xor_si128(_mm_clmulepi64_si128(lane, factors, 0x00), _mm_clmulepi64_si128(lane, factors, 0x11)), next);
}

QUAVERO_CRC32_TARGET quint32 foldLanes(quint32 crc, const unsigned char *data, qint64 length)
{
    alignas(16) static const quint64 fourLanes[] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static const quint64 oneLane[] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static const quint64 last64[] = {0x0163cd6124, 0};
    alignas(16) static const quint64 barrett[] = {0x01db710641, 0x01f7011641};
    __m128i x1 = _mm_xor_si128(loadLane(data), _mm_cvtsi32_si128(int(crc)));
    __m128i x2 = loadLane(data + 16);
    __m128i x3 = loadLane(data + 32);
    __m128i x4 = loadLane(data + 48);
    data += 64;
    length -= 64;
    __m128i factors = _mm_load_si128(reinterpret_cast<const __m128i *>(fourLanes));
    for (; length >= 64; data += 64, length -= 64) {
        x1 = foldLane(x1, factors, loadLane(data));
        x2 = foldLane(x2, factors, loadLane(data + 16));
        x3 = foldLane(x3, factors, loadLane(data + 32));
        x4 = foldLane(x4, factors, loadLane(data + 48));
    }
    factors = _mm_load_si128(reinterpret_cast<const __m128i *>(oneLane));
    x1 = foldLane(x1, factors, x2);
    x1 = foldLane(x1, factors, x3);
    x1 = foldLane(x1, factors, x4);
    for (; length >= 16; data += 16, length -= 16)
        x1 = foldLane(x1, factors, loadLane(data));
    // 128 bits to 64, then to 32.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    x2 = _mm_clmulepi64_si128(x1, factors, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    factors = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(last64));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), factors, 0x00), x2);
    factors = _mm_load_si128(reinterpret_cast<const __m128i *>(barrett));
    x2 = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), factors, 0x10), low32);
    x2 = _mm_clmulepi64_si128(x2, factors, 0x00);
    return quint32(_mm_extract_epi32(_mm_xor_si128(x1, x2), 1));
}

bool multipliesWithoutCarries()
{
    static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return supported;
}

#endif

quint32 crcByTable(quint32 crc, const char *data, qint64 count)
{
    while (count > 0) {
        const auto n = uInt(std::min<qint64>(count, 1 << 30));
        crc = quint32(::crc32(crc, reinterpret_cast<const Bytef *>(data), n));
        data += n;
        count -= n;
    }
    return crc;
}

} // namespace

quint32 Crc32::update(quint32 crc, const char *data, qint64 count)
{
#ifdef QUAVERO_CRC32_FOLDS
    // Below a few lanes' worth the tables are as quick.
    if (count >= 64 && multipliesWithoutCarries()) {
        const qint64 folded = count & ~qint64(15);
        crc = ~foldLanes(~crc, reinterpret_cast<const unsigned char *>(data), folded);
        data += folded;
        count -= folded;
    }
#endif
    return crcByTable(crc, data, count);
}
