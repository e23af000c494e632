/*
 * Checks MatchesMask against a table of names, masks and expected answers. The table covers
 * matching of the whole name, `*`, `?` and `[...]` sets (ranges, `!` negation, and an unclosed
 * set), case folding of ASCII letters only, and empty names and masks.
 */
#include <gtest/gtest.h>

#include "engine/base/file_mask.h"

namespace vorlisk {
namespace {

// One row of the table: a name, the mask it is tested against, and whether MatchesMask should
// accept it.
struct MaskCase {
    const wchar_t* name;
    const wchar_t* mask;
    bool matches;
};

TEST(FileMask, MatchesAsTheFileNameMaskRulesSay) {
    const MaskCase cases[] = {
        {L"C:\\Windows\\SystemApps\\Cortana\\SearchUI.exe", L"*\\SearchUI.exe", true},
        {L"C:\\WINDOWS\\SEARCHUI.EXE", L"*\\SearchUI.exe", true},
        {L"SearchUI.exe", L"*\\SearchUI.exe", false},               // needs a backslash before it
        {L"C:\\x\\SearchUI.exe.old", L"*\\SearchUI.exe", false},   // the whole name must match
        {L"C:\\x\\MySearchUI.exe", L"*\\SearchUI.exe", false},
        {L"C:\\SearchUI.exe\\other.exe", L"*\\SearchUI.exe", false},
        {L"abc", L"a?c", true},
        {L"ac", L"a?c", false},
        {L"abc", L"a[a-c]c", true},
        {L"aBc", L"a[a-c]c", true},
        {L"adc", L"a[a-c]c", false},
        {L"adc", L"a[!a-c]c", true},
        {L"abc", L"a[!a-c]c", false},
        {L"abc", L"a[xbz]c", true},
        {L"abc", L"a[bc", false},                                   // unclosed set matches nothing
        {L"", L"*", true},
        {L"", L"", true},
        {L"a", L"", false},
        {L"aaab", L"*a*b", true},
        {L"\u00C9.exe", L"\u00E9.exe", false},                      // only ASCII letters fold
    };
    // EXPECT_EQ lets every row be checked after a failure, and the message prints the row's name
    // and mask so the failing one can be found.
    for (const MaskCase& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << "name " << testing::PrintToString(std::wstring(c.name))
                                                          << " mask " << testing::PrintToString(std::wstring(c.mask));
}

}  // namespace
}  // namespace vorlisk
