#include "engine/hosts/byte_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorlisk {

namespace {

// A lone line end at i, within [from, to): a CR without an LF after it, an LF without a CR before it.
bool LoneAt(const char* bytes, std::size_t i, std::size_t from, std::size_t to) {
    return (bytes[i] == '\r' && !(i + 1 < to && bytes[i + 1] == '\n')) ||
           (bytes[i] == '\n' && !(i > from && bytes[i - 1] == '\r'));
}

std::size_t FindByteFrom(const char* bytes, char c, std::size_t i, std::size_t to) {
    for (; i < to; ++i)
        if (bytes[i] == c) return i;
    return to;
}

std::size_t LoneLineEndsFrom(const char* bytes, std::size_t i, std::size_t from, std::size_t to) {
    std::size_t lone = 0;
    for (; i < to; ++i) lone += LoneAt(bytes, i, from, to);
    return lone;
}

// ---- Eight bytes at a time ----

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;

std::uint64_t EightBytesAt(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The high bit of each byte of `word` that equals `c`, and no other bit (no carry between bytes).
std::uint64_t BytesEqual(std::uint64_t word, unsigned char c) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t x = word ^ (kEveryByte * c);
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

std::size_t WordFindByte(std::string_view text, char c, std::size_t from, std::size_t to) {
    std::size_t i = from;
    for (; i + 8 <= to; i += 8)
        if (BytesEqual(EightBytesAt(text.data() + i), static_cast<unsigned char>(c))) break;
    return FindByteFrom(text.data(), c, i, to);
}

std::size_t WordLoneLineEnds(std::string_view text, std::size_t from, std::size_t to) {
    if (to <= from) return 0;
    const char* bytes = text.data();
    // The first byte alone, so that each word can look one byte back and one ahead within the range.
    std::size_t lone = LoneAt(bytes, from, from, to), i = from + 1;
    for (; i + 9 <= to; i += 8) {
        const std::uint64_t word = EightBytesAt(bytes + i);
        const std::uint64_t cr = BytesEqual(word, '\r'), lf = BytesEqual(word, '\n');
        if (!(cr | lf)) continue;  // most words: no line end
        const std::uint64_t loneEnds = (cr & ~BytesEqual(EightBytesAt(bytes + i + 1), '\n')) |
                                       (lf & ~BytesEqual(EightBytesAt(bytes + i - 1), '\r'));
        lone += static_cast<std::size_t>(std::popcount(loneEnds));
    }
    return lone + LoneLineEndsFrom(bytes, i, from, to);
}

// ---- Sixteen bytes at a time ----

#if defined(__SSE2__)

// One bit for each of the sixteen bytes at `at` that equals `c`.
unsigned Equal16(const char* at, __m128i c) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, c)));
}

std::size_t VectorFindByte(std::string_view text, char c, std::size_t from, std::size_t to) {
    const __m128i wanted = _mm_set1_epi8(c);
    std::size_t i = from;
    for (; i + 16 <= to; i += 16)
        if (const unsigned found = Equal16(text.data() + i, wanted)) return i + std::countr_zero(found);
    return FindByteFrom(text.data(), c, i, to);
}

std::size_t VectorLoneLineEnds(std::string_view text, std::size_t from, std::size_t to) {
    const __m128i crByte = _mm_set1_epi8('\r'), lfByte = _mm_set1_epi8('\n');
    const char* bytes = text.data();
    std::size_t lone = 0, i = from;
    unsigned crBefore = 0;  // the last byte of the previous sixteen was a CR
    for (; i + 16 <= to; i += 16) {
        const unsigned cr = Equal16(bytes + i, crByte), lf = Equal16(bytes + i, lfByte);
        const unsigned lfAfter = i + 16 < to && bytes[i + 16] == '\n';
        const unsigned crLfs = ((cr << 1) | crBefore) & 0xFFFF, lfsAfter = (lf >> 1) | (lfAfter << 15);
        const unsigned loneEnds = (lf & ~crLfs) | (cr & ~lfsAfter);
        if (loneEnds) lone += static_cast<std::size_t>(std::popcount(loneEnds));
        crBefore = cr >> 15;
    }
    return lone + LoneLineEndsFrom(bytes, i, from, to);
}

#endif

}  // namespace

const ByteScans& WordScans() {
    static constexpr ByteScans scans{WordFindByte, WordLoneLineEnds};
    return scans;
}

const ByteScans* VectorScans() {
#if defined(__SSE2__)
    static constexpr ByteScans scans{VectorFindByte, VectorLoneLineEnds};
    return &scans;
#else
    return nullptr;
#endif
}

const ByteScans& FastestScans() {
    static const ByteScans& fastest = VectorScans() ? *VectorScans() : WordScans();
    return fastest;
}

}  // namespace vorlisk
