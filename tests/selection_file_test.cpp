// Settings.ini: the value rules of the window's reader, the part of the private-profile format that this
// reader and GetPrivateProfileStringW agree on, the encodings, and the rewrite of a UTF-8 file. The
// Windows tests run the same file cases through the window's reader (see tests/selection_cases.h).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "engine/base/text.h"
#include "engine/settings/selection_file.h"
#include "tests/selection_cases.h"

namespace vorlisk {
namespace {

// SettingTicks ticks a box only when the whole value reads as a 32-bit number other than zero.
// Words, decimals, trailing letters and numbers beyond the 32-bit range all count as unticked, as
// does an empty value.
TEST(SettingValue, TicksForEveryNumberOtherThanZero) {
    struct Case {
        const wchar_t* value;
        bool ticks;
    };
    // The pairs trace the rules: "$" and "0x" or "0X" start hexadecimal, so "$10" ticks and "$0"
    // does not. A prefix with no digits reads as no number. Decimal stops at 2147483647 and
    // -2147483648, so "2147483648" is unticked. Hexadecimal stops at eight digits, so "$100000000"
    // is unticked. Leading zeros are allowed, so "007" ticks and "00" is zero.
    const Case cases[] = {
        {L"1", true},          {L"0", false},         {L"2", true},          {L"-1", true},
        {L"", false},          {L"yes", false},       {L"true", false},      {L"$10", true},
        {L"$0", false},        {L"0x1F", true},       {L"0X0", false},       {L"0x", false},
        {L"$", false},         {L"1.0", false},       {L"1a", false},        {L"+5", true},
        {L"2147483647", true}, {L"-2147483648", true}, {L"2147483648", false}, {L"99999999999", false},
        {L"$FFFFFFFF", true},  {L"$100000000", false}, {L"00", false},        {L"007", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingTicks(c.value), c.ticks) << testing::PrintToString(std::wstring(c.value));
}

// Hexadecimal fills all 32 bits and reads them as a signed value: $FFFFFFFF comes back as -1 and
// 0x80000000 as the lowest int32. Decimal reaches that same lowest value only through its minus
// sign.
TEST(SettingValue, HexadecimalSpansAll32Bits) {
    EXPECT_EQ(ParseSettingNumber(L"$FFFFFFFF"), -1);
    EXPECT_EQ(ParseSettingNumber(L"0x80000000"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(ParseSettingNumber(L"-2147483648"), std::numeric_limits<std::int32_t>::min());
}

// The shared table is the contract with GetPrivateProfileStringW. A case changed here must still
// hold for the platform reader in the Windows tests.
TEST(SettingsFile, ReadsTheAgreedFileCasesAsThePlatformDoes) {
    for (const SelectionFileCase& c : kSelectionFileCases) {
        const auto value = FindProfileValue(c.file, L"Settings", c.key);
        if (c.expected) {
            ASSERT_TRUE(value.has_value()) << c.what;
            EXPECT_EQ(*value, c.expected) << c.what;
        } else {
            EXPECT_FALSE(value.has_value()) << c.what;
        }
    }
}

// Each case is turned into bytes, then decoded. The decoder must pick the encoding from the
// byte-order mark, or from its absence, before the same lookup as the plain-text cases runs.
TEST(SettingsFile, ReadsEveryEncodingThatWindowsToolsWrite) {
    for (const SelectionEncodingCase& c : kSelectionEncodingCases) {
        const DecodedSettings decoded = DecodeSettingsFile(EncodedCaseFile(c));
        ASSERT_EQ(decoded.error, "") << c.what;
        // A file without a mark is taken as ANSI, so the case enum maps onto the reader's enum one
        // to one.
        const auto encoding = c.encoding == CaseEncoding::Utf8Mark      ? SettingsEncoding::Utf8
                              : c.encoding == CaseEncoding::Utf16LeMark ? SettingsEncoding::Utf16Le
                                                                        : SettingsEncoding::Ansi;
        EXPECT_EQ(decoded.encoding, encoding) << c.what;
        const auto value = FindProfileValue(decoded.text, L"Settings", c.key);
        if (c.expected) {
            ASSERT_TRUE(value.has_value()) << c.what;
            EXPECT_EQ(*value, c.expected) << c.what;
        } else {
            EXPECT_FALSE(value.has_value()) << c.what;
        }
    }
}

using States = std::vector<std::pair<std::wstring, bool>>;

// The rewrite touches only the first [Settings] section and the first line of each key in it.
// Blanks are dropped, the file's spelling of the key is kept, and later duplicates stay as they
// were. A key not found is added after the section's last non-blank line, with the file's own line
// ends. When no section exists, one is added at the end, after a line end is added to a last line
// lacking one. A key given twice is written once, with the last state and the first spelling.
TEST(SettingsFile, Utf8RewriteReplacesKeysInPlaceAndKeepsEverythingElse) {
    struct Case {
        const char* what;
        std::string before;
        States states;
        std::string after;
    };
    const Case cases[] = {
        {"in place, the rest byte for byte",
         "\xEF\xBB\xBF; 设置\r\n[Settings]\r\n  CheckBox1 = 1 \r\ncheckbox2=1\r\nCheckBox2=1\r\n;CheckBox3=1\r\n\r\n"
         "[Other]\r\nCheckBox3=1\r\n",
         {{L"CheckBox1", false}, {L"CheckBox2", false}, {L"CheckBox3", true}},
         "\xEF\xBB\xBF; 设置\r\n[Settings]\r\nCheckBox1=0\r\ncheckbox2=0\r\nCheckBox2=1\r\n;CheckBox3=1\r\nCheckBox3=1\r\n\r\n"
         "[Other]\r\nCheckBox3=1\r\n"},
        {"from a mark alone, in the order written", "\xEF\xBB\xBF", {{L"CheckBox2", true}, {L"CheckBox1", false}},
         "\xEF\xBB\xBF[Settings]\r\nCheckBox2=1\r\nCheckBox1=0\r\n"},
        {"no section: one at the end, after the missing line end", "\xEF\xBB\xBF[Other]\r\nx=1", {{L"CheckBox1", true}},
         "\xEF\xBB\xBF[Other]\r\nx=1\r\n[Settings]\r\nCheckBox1=1\r\n"},
        {"LF lines, no last line end", "\xEF\xBB\xBF[Settings]\nCheckBox1=1", {{L"CheckBox1", false}, {L"CheckBox2", true}},
         "\xEF\xBB\xBF[Settings]\nCheckBox1=0\nCheckBox2=1\n"},
        {"only the first section of that name", "\xEF\xBB\xBF[Settings]\r\nCheckBox1=1\r\n[settings]\r\nCheckBox2=1\r\n",
         {{L"CheckBox2", false}},
         "\xEF\xBB\xBF[Settings]\r\nCheckBox1=1\r\nCheckBox2=0\r\n[settings]\r\nCheckBox2=1\r\n"},
        {"an empty section", "\xEF\xBB\xBF[Settings]\r\n\r\n[Other]\r\n", {{L"CheckBox1", true}},
         "\xEF\xBB\xBF[Settings]\r\nCheckBox1=1\r\n\r\n[Other]\r\n"},
        {"invalid UTF-8 elsewhere kept", "\xEF\xBB\xBF[Settings]\r\nName=\xFF\xC0\r\nCheckBox1=1\r\n",
         {{L"CheckBox1", false}}, "\xEF\xBB\xBF[Settings]\r\nName=\xFF\xC0\r\nCheckBox1=0\r\n"},
        {"one key twice: the last state", "\xEF\xBB\xBF", {{L"CheckBox9", true}, {L"checkbox9", false}},
         "\xEF\xBB\xBF[Settings]\r\nCheckBox9=0\r\n"},
        {"nothing to write", "\xEF\xBB\xBFx", {}, "\xEF\xBB\xBFx"},
    };
    // The result is compared byte for byte, so stray or invalid bytes outside the changed lines
    // must survive the rewrite unchanged.
    for (const Case& c : cases) EXPECT_EQ(SetSettingsInUtf8File(c.before, c.states), c.after) << c.what;
}

// The interface language lives in its own section: writing it leaves the selection's section alone.
TEST(SettingsFile, Utf8RewriteOfTheLanguageKeepsTheSelection) {
    // The section name is the only scope of the write. The "Language" key under [Settings] is left
    // alone, and "language=zh" keeps its lower-case spelling while its value changes.
    const std::vector<std::pair<std::wstring, std::wstring>> english{{L"Language", L"en"}};
    EXPECT_EQ(SetProfileValuesInUtf8File("\xEF\xBB\xBF[Settings]\r\nCheckBox1=1\r\n", L"Options", english),
              "\xEF\xBB\xBF[Settings]\r\nCheckBox1=1\r\n[Options]\r\nLanguage=en\r\n");
    EXPECT_EQ(SetProfileValuesInUtf8File("\xEF\xBB\xBF[Options]\r\nlanguage=zh\r\n[Settings]\r\nLanguage=1\r\n",
                                         L"Options", english),
              "\xEF\xBB\xBF[Options]\r\nlanguage=en\r\n[Settings]\r\nLanguage=1\r\n");
}

// Whatever the file, the reader then sees the written state, and every other key as before.
TEST(SettingsFile, Utf8RewriteIsReadBackOnEveryTableCase) {
    // Every table case becomes a UTF-8 file with a mark. File cases get the mark added to their
    // text; among the encoding cases, only the UTF-8 ones are already in that form.
    std::vector<std::pair<std::string, std::wstring>> files;  // bytes, key
    for (const SelectionFileCase& c : kSelectionFileCases) files.emplace_back("\xEF\xBB\xBF" + ToUtf8(c.file), c.key);
    for (const SelectionEncodingCase& c : kSelectionEncodingCases)
        if (c.encoding == CaseEncoding::Utf8Mark) files.emplace_back(EncodedCaseFile(c), c.key);
    // CheckBox10 sits beside CheckBox1 so that a rewrite matching key prefixes would show up as a
    // changed neighbour.
    const wchar_t* const others[] = {L"CheckBox1", L"CheckBox2", L"CheckBox3", L"CheckBox10", L"CheckBox34"};
    for (const auto& [bytes, key] : files) {
        const std::wstring before = DecodeSettingsFile(bytes).text;
        for (const bool ticked : {true, false}) {
            const DecodedSettings after = DecodeSettingsFile(SetSettingsInUtf8File(bytes, {{key, ticked}}));
            ASSERT_EQ(after.error, "") << bytes;
            EXPECT_EQ(after.encoding, SettingsEncoding::Utf8) << bytes;
            EXPECT_EQ(FindProfileValue(after.text, L"Settings", key), ticked ? L"1" : L"0") << bytes;
            for (const wchar_t* other : others) {
                // The reader matches keys without regard to ASCII case, so a key equal to the
                // written one in another case is the written key itself.
                if (EqualsIgnoringAsciiCase(other, key)) continue;
                EXPECT_EQ(FindProfileValue(after.text, L"Settings", other), FindProfileValue(before, L"Settings", other))
                    << bytes << " " << ToUtf8(other);
            }
        }
    }
}

TEST(SettingsFile, AFailedReplacementRemovesTheNewFileAndNeverTakesThePlace) {
    class Steps final : public FileReplacement {
    public:
        explicit Steps(std::string failing) : failing_(std::move(failing)) {}
        bool CreateBeside() override { return Step("CreateBeside"); }
        bool Write(std::string_view bytes) override { return Step("Write:" + std::string(bytes)); }
        bool TakePlace() override { return Step("TakePlace"); }
        void RemoveNew() override { Step("RemoveNew"); }
        std::string log;

    private:
        // Every call is logged. A step fails when its name starts with the failing text, which is
        // what rfind at position 0 tests: "Write" matches "Write:x", and "none" matches no step.
        bool Step(const std::string& name) {
            log += name + " ";
            return name.rfind(failing_, 0) != 0;
        }
        std::string failing_;
    };
    // After any failure, RemoveNew follows and no later step runs. A failed TakePlace also removes
    // the new file, and a full success never calls RemoveNew.
    const std::pair<const char*, const char*> cases[] = {
        {"none", "CreateBeside Write:x TakePlace "},
        {"CreateBeside", "CreateBeside RemoveNew "},
        {"Write", "CreateBeside Write:x RemoveNew "},
        {"TakePlace", "CreateBeside Write:x TakePlace RemoveNew "},
    };
    for (const auto& [failing, log] : cases) {
        Steps steps(failing);
        // ReplaceFileWhole returns true only when every step succeeds.
        EXPECT_EQ(ReplaceFileWhole(steps, "x"), std::string(failing) == "none") << failing;
        EXPECT_EQ(steps.log, log) << failing;
    }
}

// The result follows the order of the defaults list. A key in the file that no box names, here
// CheckBox999, is ignored.
TEST(SettingsFile, MissingKeysKeepTheirDefaultsAndOthersFollowTheFile) {
    // CheckBox121: key in other letter case with an empty value unticks a default box;
    // CheckBox6: no key keeps its default; CheckBox10: 0 unticks.
    const std::vector<BoxDefault> boxes{{L"CheckBox121", true}, {L"CheckBox6", true}, {L"CheckBox10", true}};
    const std::vector<bool> ticked =
        LoadSelectionFromText(L"[settings]\r\ncheckbox121=\r\nCheckBox10=0\r\nCheckBox999=1\r\n", boxes);
    EXPECT_EQ(ticked, (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace vorlisk
