#include <gtest/gtest.h>

#include "engine/text.h"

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

TEST(Text, TrimRemovesEveryCodeUpTo32AtBothEnds) {
    EXPECT_EQ(TrimControlAndBlank(L"\t\r\n cmd.exe /c x \x01\x1F "), L"cmd.exe /c x");
    EXPECT_EQ(TrimControlAndBlank(L" \t\n"), L"");
}

}  // namespace
}  // namespace vorlisk
