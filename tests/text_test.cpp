#include <gtest/gtest.h>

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
