// Settings.ini: the value rules of ReadSetting and the part of the private-profile format that
// this reader and GetPrivateProfileStringW agree on. The Windows tests run the same file cases
// through the platform's functions (see tests/selection_cases.h).
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "engine/selection_file.h"
#include "tests/selection_cases.h"

namespace vorlisk {
namespace {

TEST(SettingValue, TicksForEveryNumberOtherThanZero) {
    struct Case {
        const wchar_t* value;
        bool ticks;
    };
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

TEST(SettingValue, HexadecimalSpansAll32Bits) {
    EXPECT_EQ(ParseSettingNumber(L"$FFFFFFFF"), -1);
    EXPECT_EQ(ParseSettingNumber(L"0x80000000"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(ParseSettingNumber(L"-2147483648"), std::numeric_limits<std::int32_t>::min());
}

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

TEST(SettingsFile, MissingKeysKeepTheirDefaultsAndOthersFollowTheFile) {
    const std::vector<const Tweak*> tweaks{FindTweak(L"CheckBox121"), FindTweak(L"CheckBox6"),
                                           FindTweak(L"CheckBox10")};
    ASSERT_TRUE(tweaks[0] && tweaks[1] && tweaks[2]);
    // CheckBox121: key in other letter case with an empty value unticks a default box;
    // CheckBox6: no key keeps its default; CheckBox10: 0 unticks.
    const std::vector<bool> ticked =
        LoadSelectionFromText(L"[settings]\r\ncheckbox121=\r\nCheckBox10=0\r\nCheckBox999=1\r\n", tweaks);
    EXPECT_EQ(ticked, (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace vorlisk
