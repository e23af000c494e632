/*
 * Tests the word-at-a-time ByteScans and, where the build has it, the vector one. Each is checked
 * against plain byte loops for finding a byte and counting lone line ends in a half-open range
 * [from, to). Hand-picked cases check line ends across range and block edges and bytes with the
 * high bit set. A seeded random run then compares all results with the loops.
 */
#include "engine/hosts/byte_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vorlisk {
namespace {

// Both implementations the build has, each against the same byte-at-a-time reference.
std::vector<const ByteScans*> Implementations() {
#if defined(__x86_64__)
    // A missing vector implementation on x86-64 fails the test, but the word implementation is
    // still checked.
    EXPECT_NE(VectorScans(), nullptr) << "every x86-64 processor has SSE2";
#endif
    std::vector<const ByteScans*> all = {&WordScans()};
    if (VectorScans()) all.push_back(VectorScans());
    return all;
}

// Returns `to` when the byte is absent, including for an empty range.
std::size_t ReferenceFind(std::string_view text, char c, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (text[i] == c) return i;
    return to;
}

// A CR followed by LF inside the range is a pair and counts 0. Any other CR or LF counts 1. For
// "\r\r\n": the first CR is lone and the CR LF pair is not, so the count is 1. A neighbour outside
// [from, to) is ignored.
std::size_t ReferenceLoneLineEnds(std::string_view text, std::size_t from, std::size_t to) {
    std::size_t lone = 0;
    for (std::size_t i = from; i < to; ++i) {
        if (text[i] == '\r' && !(i + 1 < to && text[i + 1] == '\n')) ++lone;
        if (text[i] == '\n' && !(i > from && text[i - 1] == '\r')) ++lone;
    }
    return lone;
}

TEST(ByteScans, CountLoneLineEndsWithinTheirRangeOnly) {
    struct Case {
        std::string text;
        std::size_t from, to, lone;
    };
    // 15 bytes put the CR at index 15 and the LF at 16, across a 16-byte boundary. Over 0..16 the
    // scan sees the CR alone and counts 1.
    const std::string pair = std::string(15, 'a') + "\r\n" + std::string(15, 'a');  // CR LF across 16 bytes
    // The last case has LF then CR, each beside a byte that has the high bit set. Both are lone,
    // so the count is 2.
    const Case cases[] = {
        {"", 0, 0, 0},
        {"a\r\nb\r\n", 0, 6, 0},
        {"a\rb\nc", 0, 5, 2},
        {"\n\r", 0, 2, 2},
        {"\r\r\n", 0, 3, 1},
        {"a\r\nb", 0, 2, 1},  // the LF after `to` is not looked at
        {"a\r\nb", 2, 4, 1},  // nor the CR before `from`
        {pair, 0, pair.size(), 0},
        {pair, 0, 16, 1},
        {pair, 16, pair.size(), 1},
        {std::string(40, '\n'), 3, 37, 34},
        {std::string(40, '\r'), 0, 40, 40},
        {std::string("\x8D\x0A\x0D\x8A"), 0, 4, 2},  // bytes that differ from line ends by the high bit only
    };
    for (const ByteScans* scans : Implementations())
        for (const Case& c : cases)
            EXPECT_EQ(scans->loneLineEnds(c.text, c.from, c.to), c.lone) << c.from << ".." << c.to << " of " << c.text.size();
}

TEST(ByteScans, FindTheFirstByteInTheRangeOrItsEnd) {
    // '#' stands at 37 and 58, and the high-bit byte 0xA3 at 59. Finding 0xA3 checks that the
    // byte's sign does not matter.
    const std::string text = std::string(37, 'a') + "#" + std::string(20, 'b') + "#" + "\xA3";
    for (const ByteScans* scans : Implementations()) {
        EXPECT_EQ(scans->findByte(text, '#', 0, text.size()), 37u);
        EXPECT_EQ(scans->findByte(text, '#', 38, text.size()), 58u);
        EXPECT_EQ(scans->findByte(text, '#', 38, 58), 58u);  // not found before `to`
        EXPECT_EQ(scans->findByte(text, '\xA3', 0, text.size()), 59u);
        // An empty range returns `from` without reading any byte.
        EXPECT_EQ(scans->findByte(text, '#', 5, 5), 5u);
    }
}

// Every alignment of every kind of line end, at random, against the reference.
TEST(ByteScans, AgreeWithTheReferenceOnRandomText) {
    // A fixed seed makes a failing round repeat on every run, and `round` in the message names it.
    std::mt19937 random(20261215);
    // CR and LF appear twice each, so they come up more often than the other bytes.
    const char alphabet[] = {'a', '#', '\r', '\n', '\r', '\n', '\x8D'};
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 70, 'a');
        for (char& c : text) c = alphabet[random() % sizeof alphabet];
        // `from` is drawn from 0..size and `to` from `from`..size, so empty ranges and full ranges
        // both occur.
        const std::size_t from = text.empty() ? 0 : random() % (text.size() + 1);
        const std::size_t to = from + random() % (text.size() - from + 1);
        for (const ByteScans* scans : Implementations()) {
            ASSERT_EQ(scans->loneLineEnds(text, from, to), ReferenceLoneLineEnds(text, from, to)) << round;
            ASSERT_EQ(scans->findByte(text, '#', from, to), ReferenceFind(text, '#', from, to)) << round;
            ASSERT_EQ(scans->findByte(text, '\n', from, to), ReferenceFind(text, '\n', from, to)) << round;
        }
    }
}

}  // namespace
}  // namespace vorlisk
