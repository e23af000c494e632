#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "engine/base/text.h"

namespace vorlisk {
namespace {

TEST(Text, Utf8RoundTripsChineseAndAstralCharacters) {
    const std::wstring text = L"禁用跟踪 \U0001F600 A";
    EXPECT_EQ(ToUtf8(text), "\xE7\xA6\x81\xE7\x94\xA8\xE8\xB7\x9F\xE8\xB8\xAA \xF0\x9F\x98\x80 A");
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
}

TEST(Text, InvalidUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(FromUtf8("a\xFF" "b"), L"a\uFFFDb");
    EXPECT_EQ(FromUtf8("\xE7\xA6"), L"\uFFFD\uFFFD");   // truncated sequence
    EXPECT_EQ(FromUtf8("\xC0\xAF"), L"\uFFFD\uFFFD");   // overlong form
}

// The one UTF-8 decoder in both strictnesses: FromUtf8 replaces each byte that begins no valid
// character, FirstInvalidUtf8 refuses at the first such byte.
TEST(Text, Utf8DecodingReplacesOrRefusesEachKindOfInvalidSequence) {
    const std::wstring ff = L"\uFFFD";
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring lenient;
        std::optional<std::size_t> firstInvalid;
    };
    const Case cases[] = {
        {"empty", "", L"", std::nullopt},
        {"ASCII", "a\x01\x7F", L"a\x01\x7F", std::nullopt},
        {"two, three and four bytes", "\xC3\xA4\xE4\xB8\xAD\xF0\x9F\x98\x80", L"\u00E4\u4E2D\U0001F600", std::nullopt},
        {"the smallest of each length", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", L"\u0080\u0800\U00010000", std::nullopt},
        {"the largest of each length", "\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", L"\u07FF\uFFFF\U0010FFFF", std::nullopt},
        {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", L"\uD7FF\uE000", std::nullopt},
        {"lone continuation byte", "a\x80" "b", L"a" + ff + L"b", 1},
        {"bytes that begin nothing", "\xFF\xFE\xF8\x88\x80\x80\x80", ff + ff + ff + ff + ff + ff + ff, 0},
        {"cut short at the end", "\xE4\xB8\xAD\xF0\x9F\x98", L"\u4E2D" + ff + ff + ff, 3},
        {"continuation missing", "\xE4" "AB\xC3", ff + L"AB" + ff, 0},
        {"overlong two bytes", "\xC0\xAF\xC1\xBF", ff + ff + ff + ff, 0},
        {"overlong three bytes", "x\xE0\x9F\xBF", L"x" + ff + ff + ff, 1},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", ff + ff + ff + ff, 0},
        {"unpaired surrogates", "\xED\xA0\x80.\xED\xBF\xBF", ff + ff + ff + L"." + ff + ff + ff, 0},
        {"a surrogate pair in UTF-8", "\xED\xA0\xBD\xED\xB8\x80", ff + ff + ff + ff + ff + ff, 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", ff + ff + ff + ff, 0},
        {"beyond U+10FFFF, largest lead", "\xF7\xBF\xBF\xBF", ff + ff + ff + ff, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromUtf8(c.bytes), c.lenient) << c.name;
        EXPECT_EQ(FirstInvalidUtf8(c.bytes), c.firstInvalid) << c.name;
        if (!c.firstInvalid) {
            EXPECT_EQ(ToUtf8(c.lenient), c.bytes) << c.name;
        }
    }
}

// Registry strings and Settings.ini: code units as they come, a pair joined only where wchar_t is 32
// bits (a 16-bit wchar_t holds the pair as it is), an odd last byte left out. Encoding the text again
// gives back the bytes.
TEST(Text, Utf16LeDecodingKeepsLoneSurrogatesAndJoinsPairs) {
    using namespace std::string_literals;
    const auto units = [](std::initializer_list<char32_t> codes) {
        std::wstring text;
        for (const char32_t c : codes) AppendWide(text, c);
        return text;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring text;
    };
    const Case cases[] = {
        {"empty", "", L""},
        {"ASCII and Chinese", "A\0\x2D\x4E"s, L"A\u4E2D"},
        {"a NUL is kept", "A\0\0\0"s, std::wstring(L"A\0", 2)},
        {"a pair", "\x3D\xD8\x00\xDE"s, L"\U0001F600"},
        {"the first and last pairs", "\x00\xD8\x00\xDC\xFF\xDB\xFF\xDF"s, L"\U00010000\U0010FFFF"},
        {"a lone high surrogate", "\x3D\xD8" "A\0"s, units({0xD83D, U'A'})},
        {"a lone low surrogate", "\x00\xDE"s, units({0xDE00})},
        {"low before high", "\x00\xDE\x3D\xD8"s, units({0xDE00, 0xD83D})},
        {"a high surrogate at the end", "A\0\x3D\xD8"s, units({U'A', 0xD83D})},
        {"two highs, then a low", "\x3D\xD8\x3D\xD8\x00\xDE"s, units({0xD83D, 0x1F600})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromUtf16Le(c.bytes), c.text) << c.name;
        EXPECT_EQ(FromUtf16Le(c.bytes + "z"), c.text) << c.name << ", odd last byte";
        std::string again;
        AppendUtf16Le(again, c.text);
        EXPECT_EQ(again, c.bytes) << c.name;
    }
}

// The one surrogate pairing, and wide text read by code points: a pair is one where wchar_t is 16 bits.
TEST(Text, SurrogatesPairOnlyHighThenLow) {
    struct Case {
        char32_t high, low;
        std::optional<char32_t> joined;
    };
    const Case cases[] = {
        {0xD83D, 0xDE00, 0x1F600}, {0xD800, 0xDC00, 0x10000},     {0xDBFF, 0xDFFF, 0x10FFFF},
        {0xDC00, 0xD800, std::nullopt}, {0xD800, 0xD800, std::nullopt}, {0xDC00, 0xDC00, std::nullopt},
        {0xD7FF, 0xDC00, std::nullopt}, {0xD800, 0xE000, std::nullopt}, {U'A', 0xDC00, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string shown = std::to_string(c.high) + " " + std::to_string(c.low);
        EXPECT_EQ(JoinSurrogates(c.high, c.low), c.joined) << shown;
        if (!c.joined) continue;
        const SurrogatePair pair = SplitSurrogates(*c.joined);
        EXPECT_EQ(pair.high, c.high) << shown;
        EXPECT_EQ(pair.low, c.low) << shown;
    }

    const std::wstring pair{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
    std::size_t at = 0;
    EXPECT_EQ(TakeCodePoint(pair, at), sizeof(wchar_t) == 2 ? 0x1F600 : 0xD83D);
    EXPECT_EQ(at, sizeof(wchar_t) == 2 ? 2u : 1u);
    EXPECT_EQ(ToUtf8(pair), sizeof(wchar_t) == 2 ? "\xF0\x9F\x98\x80" : "\xEF\xBF\xBD\xEF\xBF\xBD");
    // Lone surrogates have no UTF-8: each becomes U+FFFD.
    const std::wstring lone{static_cast<wchar_t>(0xDE00), L'a', static_cast<wchar_t>(0xD83D)};
    EXPECT_EQ(ToUtf8(lone), "\xEF\xBF\xBD" "a" "\xEF\xBF\xBD");
}

// Bytes, UTF-16 and UTF-32 against each other: only A-Z and a-z fold, and a byte is taken as the
// unsigned code it holds.
TEST(Text, AsciiCaseIsIgnoredAcrossUnitWidths) {
    using namespace std::string_view_literals;
    EXPECT_TRUE(EqualsIgnoringAsciiCase("Settings"sv, L"sETTINGS"sv));
    EXPECT_TRUE(EqualsIgnoringAsciiCase(U"# [begin] Vorlisk"sv, "# [BEGIN] vorlisk"sv));
    EXPECT_TRUE(EqualsIgnoringAsciiCase(std::wstring(L"CheckBox1"), L"checkbox1"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("Setting"sv, L"Settings"sv));
    EXPECT_FALSE(EqualsIgnoringAsciiCase(L"@[\\]^"sv, L"`{|}~"sv));  // neighbours of the letters
    EXPECT_FALSE(EqualsIgnoringAsciiCase(L"\u00C4"sv, L"\u00E4"sv));  // no folding beyond ASCII
    EXPECT_TRUE(EqualsIgnoringAsciiCase("\xC3"sv, L"\u00C3"sv));  // the byte's own code, not sign-extended
}

TEST(Text, TrimRemovesEveryCodeUpTo32AtBothEnds) {
    EXPECT_EQ(TrimControlAndBlank(L"\t\r\n cmd.exe /c x \x01\x1F "), L"cmd.exe /c x");
    EXPECT_EQ(TrimControlAndBlank(L" \t\n"), L"");
}

}  // namespace
}  // namespace vorlisk
