/*
 * Computes a 64-bit checksum of a block of memory in two phases that share an Accumulator. A
 * stripe function takes the whole stripes of 64 bytes and leaves its lanes and the offset it
 * reached there; finished then folds the lanes into one number and mixes in the bytes left over.
 * The stripe functions must agree bit for bit: a change to the arithmetic of one belongs in the
 * others too, or the value would depend on the processor.
 */
#include "coreutil/ReadChecksum.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUAVERO_READ_CHECKSUM_AVX2
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Eight lanes of 64-bit words, as XXH3 accumulates them: each word is added to the next lane, and
// the product of the halves of the word mixed with a key to its own, one multiplication of 32-bit
// halves a word and no chain of them from word to word, so that two (or four) words go in one
// instruction. The key changes with each stripe of 64 bytes: stripes that changed places tell.
constexpr quint64 prime1 = 0x9E3779B185EBCA87ULL;
constexpr quint64 prime2 = 0xC2B2AE3D27D4EB4FULL;

// Each checksum needs a fresh one, since lanes, key and offset carry over from stripe to stripe;
// at is the first byte not yet taken in.
struct Accumulator
{
    // Aligned to 32 bytes because the vector versions load and store the lanes with aligned
    // instructions, which fault on other addresses.
    alignas(32) quint64 lanes[8] = {prime1, prime2, prime1 + prime2, quint64(0) - prime1,
                                    prime2 >> 7, prime1 >> 5, ~prime2, ~prime1};
    quint64 key = prime2;
    qint64 at = 0;
};

void stripesPortable(Accumulator &sum, const char *data, qint64 count)
{
    // Stops after the last whole stripe: of 150 bytes it takes those at 0 and 64 and leaves at =
    // 128, so that 22 bytes remain for finished.
    for (; sum.at + 64 <= count; sum.at += 64) {
        sum.key += prime1;
        for (int lane = 0; lane < 8; ++lane) {
            quint64 word;
            std::memcpy(&word, data + sum.at + 8 * lane, sizeof word);
            const quint64 keyed = word ^ (sum.key + quint64(lane) * prime2);
            // The plain word goes to the neighbour (word 5 to lane 4) because the product can lose
            // it: where one half of keyed is zero, the product is zero whatever the other half
            // holds.
            sum.lanes[lane ^ 1] += word;
            sum.lanes[lane] += (keyed & 0xFFFFFFFFu) * (keyed >> 32);
        }
    }
}

#if defined(QUAVERO_READ_CHECKSUM_AVX2) || defined(__SSE2__)
// Two lanes an instruction.
void stripesSse2(Accumulator &sum, const char *data, qint64 count)
{
    __m128i sums[4];
    __m128i laneKeys[4];
    for (int pair = 0; pair < 4; ++pair) {
        sums[pair] = _mm_load_si128(reinterpret_cast<const __m128i *>(sum.lanes + 2 * pair));
        laneKeys[pair] = _mm_set_epi64x(qint64(quint64(2 * pair + 1) * prime2), qint64(quint64(2 * pair) * prime2));
    }
    for (; sum.at + 64 <= count; sum.at += 64) {
        sum.key += prime1;
        const __m128i stripeKey = _mm_set1_epi64x(qint64(sum.key));
        for (int pair = 0; pair < 4; ++pair) {
            const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + sum.at + 16 * pair));
            const __m128i keyed = _mm_xor_si128(words, _mm_add_epi64(stripeKey, laneKeys[pair]));
            // The multiplication takes the low 32 bits of each 64-bit word, so the shuffle swaps
            // the halves to bring the high ones there. The shuffle of words below swaps whole
            // 64-bit words, which is lane ^ 1.
            const __m128i product = _mm_mul_epu32(keyed, _mm_shuffle_epi32(keyed, _MM_SHUFFLE(2, 3, 0, 1)));
            sums[pair] =
                _mm_add_epi64(sums[pair], _mm_add_epi64(product, _mm_shuffle_epi32(words, _MM_SHUFFLE(1, 0, 3, 2))));
        }
    }
    for (int pair = 0; pair < 4; ++pair)
        _mm_store_si128(reinterpret_cast<__m128i *>(sum.lanes + 2 * pair), sums[pair]);
}
#endif

#ifdef QUAVERO_READ_CHECKSUM_AVX2
// Four lanes an instruction; the shuffles work within halves of 128 bits, as those above.
__attribute__((target("avx2"))) void stripesAvx2(Accumulator &sum, const char *data, qint64 count)
{
    __m256i sums[2];
    __m256i laneKeys[2];
    for (int quad = 0; quad < 2; ++quad) {
        sums[quad] = _mm256_load_si256(reinterpret_cast<const __m256i *>(sum.lanes + 4 * quad));
        laneKeys[quad] = _mm256_set_epi64x(
            qint64(quint64(4 * quad + 3) * prime2), qint64(quint64(4 * quad + 2) * prime2),
            qint64(quint64(4 * quad + 1) * prime2), qint64(quint64(4 * quad) * prime2));
    }
    for (; sum.at + 64 <= count; sum.at += 64) {
        sum.key += prime1;
        const __m256i stripeKey = _mm256_set1_epi64x(qint64(sum.key));
        for (int quad = 0; quad < 2; ++quad) {
            const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + sum.at + 32 * quad));
            const __m256i keyed = _mm256_xor_si256(words, _mm256_add_epi64(stripeKey, laneKeys[quad]));
            const __m256i product = _mm256_mul_epu32(keyed, _mm256_shuffle_epi32(keyed, _MM_SHUFFLE(2, 3, 0, 1)));
            sums[quad] = _mm256_add_epi64(
                sums[quad], _mm256_add_epi64(product, _mm256_shuffle_epi32(words, _MM_SHUFFLE(1, 0, 3, 2))));
        }
    }
    for (int quad = 0; quad < 2; ++quad)
        _mm256_store_si256(reinterpret_cast<__m256i *>(sum.lanes + 4 * quad), sums[quad]);
}
#endif

using Stripes = void (*)(Accumulator &, const char *, qint64);

Stripes fastestStripes()
{
#ifdef QUAVERO_READ_CHECKSUM_AVX2
    // stripesAvx2 is compiled for AVX2 whatever the rest of the file targets, so it may run only
    // where the processor has it.
    if (__builtin_cpu_supports("avx2"))
        return stripesAvx2;
    return stripesSse2;
#elif defined(__SSE2__)
    return stripesSse2;
#else
    return stripesPortable;
#endif
}

quint64 finished(Accumulator &sum, const char *data, qint64 count)
{
    const auto rotated = [](quint64 value, int bits) { return (value << bits) | (value >> (64 - bits)); };
    quint64 result = quint64(count) * prime1;
    for (const quint64 lane : sum.lanes)
        result = rotated(result ^ (lane * prime2), 31) * prime1;
    // At most 63 bytes are left. Through uchar a byte 0xFF counts as 255 even where char is signed
    // and would extend its sign.
    for (; sum.at < count; ++sum.at)
        result = rotated(result ^ (quint64(uchar(data[sum.at])) * prime1), 11) * prime2;
    result ^= result >> 33;
    result *= prime2;
    result ^= result >> 29;
    return result;
}

} // namespace

quint64 ReadChecksum::of(const char *data, qint64 count)
{
    // Chosen once, at the first call; later calls reuse the pointer.
    static const Stripes stripes = fastestStripes();
    Accumulator sum;
    stripes(sum, data, count);
    return finished(sum, data, count);
}

quint64 ReadChecksum::portable(const char *data, qint64 count)
{
    Accumulator sum;
    stripesPortable(sum, data, count);
    return finished(sum, data, count);
}
