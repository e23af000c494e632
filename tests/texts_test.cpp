// The interface's texts: the file format, and the built-in languages against the catalogue and
// the window's controls and menus.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "catalogue/catalogue.h"
#include "engine/text.h"
#include "engine/texts.h"

namespace vorlisk {
namespace {

const std::vector<std::string>& Languages() {
    static const std::vector<std::string> codes = [] {
        std::vector<std::string> all;
        for (const BuiltInTextFile& file : BuiltInTextFiles()) all.emplace_back(file.language);
        return all;
    }();
    return codes;
}

// ---- the file format ----

struct FormatCase {
    const char* name;
    std::string file;
    std::vector<std::pair<std::string, std::wstring>> texts;  // every text the table must hold
    std::vector<int> problemLines;                            // the lines reported, in order
};

const FormatCase kFormatCases[] = {
    {"plain", "Button4\tUndo selected\n", {{"Button4", L"Undo selected"}}, {}},
    {"last line without line end", "A\tx\nB\ty", {{"A", L"x"}, {"B", L"y"}}, {}},
    {"escapes", "RefreshState1\tRefresh\\tF5\nA\tone\\ntwo\nB\t\\\\set\\\\\n",
     {{"RefreshState1", L"Refresh\tF5"}, {"A", L"one\ntwo"}, {"B", L"\\set\\"}}, {}},
    {"only the first TAB splits", "A\tx\ty\n", {{"A", L"x\ty"}}, {}},
    {"blanks kept", "A\t  two  \n", {{"A", L"  two  "}}, {}},
    {"comments and empty lines", "# a comment\n\n#\tnot a key\nA\tx\n", {{"A", L"x"}}, {}},
    {"CR LF line ends", "A\tx\r\nB\ty\r\n", {{"A", L"x"}, {"B", L"y"}}, {}},
    {"byte-order mark", "\xEF\xBB\xBF" "A\tx\n", {{"A", L"x"}}, {}},
    {"UTF-8 text", "Language1\t\xE4\xB8\xAD\xE6\x96\x87\n", {{"Language1", L"\u4E2D\u6587"}}, {}},
    {"dotted keys", "Form2.Label4\tx\nCheckBox12.explain\ty\nsnake_case\tz\n",
     {{"Form2.Label4", L"x"}, {"CheckBox12.explain", L"y"}, {"snake_case", L"z"}}, {}},
    // A bad line is reported by number and left out; the lines around it still count.
    {"no TAB", "A\tx\nB x\nC\tz\n", {{"A", L"x"}, {"C", L"z"}}, {2}},
    {"empty key", "\tx\nA\ty\n", {{"A", L"y"}}, {1}},
    {"blank in key", "Check Box1\tx\n", {}, {1}},
    {"unknown escape", "A\tC:\\Windows\nB\tok\n", {{"B", L"ok"}}, {1}},
    {"backslash at the end", "A\tx\\\n", {}, {1}},
    {"empty text", "A\t\n", {}, {1}},
    {"duplicate key keeps the first", "A\tfirst\nA\tsecond\n", {{"A", L"first"}}, {2}},
    {"not UTF-8", "A\t\xC3\x28\nB\t\xE4\xB8\n", {}, {1, 2}},
    {"numbers count comments", "# one\n\nbad\n", {}, {3}},
};

class TextFileFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(TextFileFormat, ReadsTextsAndReportsBadLines) {
    const FormatCase& c = GetParam();
    const ParsedTextFile parsed = ParseTextFile(c.file);
    EXPECT_EQ(parsed.texts.Size(), c.texts.size());
    for (const auto& [key, text] : c.texts) {
        const std::wstring* found = parsed.texts.Find(key);
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(*found, text) << key;
    }
    std::vector<int> lines;
    for (const TextFileProblem& problem : parsed.problems) {
        lines.push_back(problem.line);
        EXPECT_FALSE(problem.what.empty());
    }
    EXPECT_EQ(lines, c.problemLines);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextFileFormat, testing::ValuesIn(kFormatCases),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                             std::string name;
                             for (char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(TextTable, MissingKeyIsVisible) {
    const TextTable& zh = BuiltInTexts("zh");
    EXPECT_EQ(zh.Find("NoSuchControl1"), nullptr);
    EXPECT_EQ(zh.Get("NoSuchControl1"), L"[missing: NoSuchControl1]");
    EXPECT_EQ(zh.Get("Button2"), L"应用所选内容");
}

// ---- the built-in languages ----

TEST(BuiltInTexts, ChineseFirstThenEnglish) {
    EXPECT_EQ(Languages(), (std::vector<std::string>{"zh", "en"}));
    EXPECT_EQ(kDefaultLanguage, "zh");
}

TEST(BuiltInTexts, EveryFileReadsWithoutProblems) {
    for (const BuiltInTextFile& file : BuiltInTextFiles()) {
        const ParsedTextFile parsed = ParseTextFile(file.bytes);
        for (const TextFileProblem& problem : parsed.problems)
            ADD_FAILURE() << file.language << ".txt line " << problem.line << ": " << problem.what;
        EXPECT_EQ(BuiltInTexts(file.language).Size(), parsed.texts.Size());
    }
}

TEST(BuiltInTexts, EveryLanguageHasTheSameKeys) {
    const std::vector<std::string> zhKeys = BuiltInTexts("zh").Keys();
    for (const std::string& language : Languages()) {
        const std::vector<std::string> keys = BuiltInTexts(language).Keys();
        for (const std::string& key : zhKeys)
            if (!BuiltInTexts(language).Find(key)) ADD_FAILURE() << language << " lacks " << key;
        for (const std::string& key : keys)
            if (!BuiltInTexts("zh").Find(key)) ADD_FAILURE() << language << " has " << key << ", zh has not";
    }
}

TEST(BuiltInTexts, LanguageCodesMatchWithoutRegardToCase) {
    const std::pair<std::wstring, std::optional<std::string_view>> cases[] = {
        {L"zh", "zh"}, {L"ZH", "zh"}, {L"en", "en"}, {L"En", "en"}, {L"EN", "en"},
        {L"", std::nullopt}, {L"fr", std::nullopt}, {L"zh-CN", std::nullopt}, {L" en", std::nullopt},
        {L"english", std::nullopt},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(FindBuiltInLanguage(code), expected) << ToUtf8(code);
    EXPECT_THROW(BuiltInTexts("fr"), std::invalid_argument);
}

// Settings.ini's Options/Language as read at start: only a built-in code counts, in any letter case.
TEST(InterfaceLanguage, FromTheStoredSetting) {
    const std::pair<std::optional<std::wstring>, std::string_view> cases[] = {
        {std::nullopt, "zh"}, {L"en", "en"}, {L"EN", "en"}, {L"zh", "zh"}, {L"Zh", "zh"},
        {L"", "zh"}, {L"rubbish", "zh"}, {L"en ", "zh"}, {L"fr", "zh"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(InterfaceLanguageFromSetting(value), expected) << (value ? ToUtf8(*value) : "(absent)");
}

// Counts sentence ends: a full stop, question or exclamation mark at the end or before a blank.
int Sentences(const std::wstring& text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'。' || c == L'！' || c == L'？') ++count;
        if ((c == L'.' || c == L'!' || c == L'?') && (i + 1 == text.size() || text[i + 1] == L' ')) ++count;
    }
    return count;
}

TEST(BuiltInTexts, EveryTweakHasACaptionAndAnExplanationInEveryLanguage) {
    ASSERT_EQ(TweaksInRunOrder().size(), 144u);
    for (const std::string& language : Languages()) {
        const TextTable& texts = BuiltInTexts(language);
        for (const Tweak* tweak : TweaksInRunOrder()) {
            const std::string control = ToUtf8(tweak->Control);
            const std::wstring* caption = texts.Find(control);
            const std::wstring* explanation = texts.Find(ExplanationKey(tweak->Control));
            ASSERT_NE(caption, nullptr) << language << " " << control;
            ASSERT_NE(explanation, nullptr) << language << " " << control << ".explain";
            EXPECT_EQ(caption->find_first_of(L"\t\n"), std::wstring::npos) << language << " " << control;
            // One to three sentences, each ended.
            const int sentences = Sentences(*explanation);
            EXPECT_TRUE(sentences >= 1 && sentences <= 3) << language << " " << control << ": " << sentences;
            const wchar_t last = explanation->back();
            EXPECT_TRUE(last == L'.' || last == L'。') << language << " " << control;
        }
    }
}

// Today's Chinese interface comes from the file from now on: it must not drift from the catalogue,
// which keeps the x86 build's spacing differences on top of these.
TEST(BuiltInTexts, ChineseCaptionsAreTheCataloguesExactly) {
    const TextTable& zh = BuiltInTexts("zh");
    for (const Tweak* tweak : TweaksInRunOrder())
        EXPECT_EQ(zh.Get(ToUtf8(tweak->Control)), tweak->Caption) << ToUtf8(tweak->Control);
    for (const CatalogueTab* tab : CatalogueTabs()) {
        EXPECT_EQ(zh.Get(ToUtf8(tab->sheet)), tab->caption) << ToUtf8(tab->sheet);
        if (tab->label) {
            EXPECT_EQ(zh.Get(ToUtf8(tab->label->name)), tab->label->text);
        }
    }
}

bool HasChinese(const std::wstring& text) {
    for (wchar_t c : text)
        if (c >= 0x4E00 && c <= 0x9FFF) return true;
    return false;
}

TEST(BuiltInTexts, EnglishIsTranslatedWhereChineseIsShown) {
    // A caption copied over untranslated would pass every key test.
    const TextTable& en = BuiltInTexts("en");
    for (const std::string& key : en.Keys()) {
        if (key == "Language1") continue;  // names the other language in that language: "中文"
        EXPECT_FALSE(HasChinese(en.Get(key))) << key;
    }
}

// The window's own texts, by control and menu item name, with today's Chinese text. The window's
// tables need windows.h; texts_window_test.cpp compares them with the files on Windows.
const std::pair<const char*, const wchar_t*> kWindowTexts[] = {
    {"Form1", L"Vorlisk V1.5"},
    {"Label2", L"Vorlisk V1.5"},
    {"Button5", L"立即获取VPN"},
    {"Button1", L"我的IP地址"},
    {"Button2", L"应用所选内容"},
    {"Button2.hint", L"Windows防火墙允许在线"},
    {"Button4", L"撤消所选内容"},
    {"Form1.ShutdownReason", L"Vorlisk 正在更改系统设置；请等待它完成。"},
    {"File1", L"文件"},
    {"RebootPC1", L"重新启动PC"},
    {"ShutdownComputer1", L"关闭PC"},
    {"HideIPOnline1", L"在线隐藏IP地址"},
    {"OpenChangelog1", L"打开更改日志"},
    {"OpenEULA1", L"打开EULA"},
    {"RefreshState1", L"刷新状态\tF5"},
    {"RestoreRun1", L"恢复运行前的状态…"},
    {"RestoreDialog", L"恢复运行前的状态"},
    {"RestoreDialog.Label", L"本电脑上的运行（最新的在前）："},
    {"RestoreDialog.Restore", L"恢复"},
    {"RestoreDialog.Cancel", L"取消"},
    {"RestoreDialog.Column.Time", L"时间"},
    {"RestoreDialog.Column.Kind", L"类型"},
    {"RestoreDialog.Column.Tweaks", L"调整项"},
    {"RestoreDialog.Column.Changes", L"更改数"},
    {"RestoreDialog.Column.Restored", L"已恢复"},
    {"RestoreDialog.Kind.Apply", L"应用"},
    {"RestoreDialog.Kind.Undo", L"撤消"},
    {"RestoreDialog.Kind.Restore", L"恢复"},
    {"RestoreDialog.Yes", L"是"},
    {"RestoreDialog.No", L"否"},
    {"RestoreDialog.Unreadable", L"无法读取此运行的日志"},
    {"RestoreDialog.NextCaption", L"{list}、{caption}"},
    {"RestoreDialog.AndMore", L"{list} 等另外 {count} 项"},
    {"Exit1", L"退出"},
    {"SystemUtilities1", L"实用程序"},
    {"askManager1", L"任务管理器"},
    {"RegistryEditor1", L"注册表编辑器"},
    {"DiskCleanup1", L"磁盘清理"},
    {"WindowsServices1", L"Windows服务"},
    {"SystemConfig1", L"系统配置"},
    {"EventsViewer1", L"事件查看器"},
    {"WindowsUpdates1", L"Windows更新"},
    {"WindowsFirewall1", L"防火墙"},
    {"OpenHostsFile1", L"打开Hosts文件"},
    {"SystemDetails1", L"系统详细信息"},
    {"SystemRestore1", L"系统还原"},
    {"UACSettings1", L"UAC设置"},
    {"Help1", L"帮助"},
    {"Homepage1", L"主页"},
    {"About1", L"关于"},
    {"Language1", L"English"},
    {"Form2", L"关于"},
    {"Form2.Label1", L"Vorlisk"},
    {"Form2.Label7", L"1.5.0.0┊（2019年3月10日版）"},
    {"Form2.Label4", L"最终用户许可协议"},
    {"Form2.Button1", L"购买VPN服务"},
    {"StateMark.Applied", L"已生效"},
    {"StateMark.NotApplied", L"未生效"},
    {"StateMark.Partly", L"部分"},
    {"StateMark.Unknown", L"未知"},
    {"StateTip.Now", L"当前"},
    {"StateTip.Wanted", L"应为"},
    {"StateTip.Absent", L"不存在"},
    {"StateTip.Present", L"存在"},
    {"StateTip.Unreadable", L"无法读取"},
    {"StateTip.NotApplicable", L"不适用"},
};

TEST(BuiltInTexts, WindowTextsInEveryLanguageAndTodaysChinese) {
    const TextTable& zh = BuiltInTexts("zh");
    for (const auto& [key, chinese] : kWindowTexts) {
        EXPECT_EQ(zh.Get(key), chinese) << key;
        for (const std::string& language : Languages()) EXPECT_NE(BuiltInTexts(language).Find(key), nullptr) << key;
    }
    // The item that switches names the other language, in that language.
    EXPECT_EQ(BuiltInTexts("en").Get("Language1"), L"中文");
    EXPECT_EQ(BuiltInTexts("en").Get("RefreshState1"), L"Refresh state\tF5");
}

TEST(BuiltInTexts, EveryKeyIsATweakTabLabelOrWindowText) {
    // A key that names nothing is a text no one will ever see, or a misspelt name.
    std::set<std::string> known;
    for (const auto& [key, chinese] : kWindowTexts) known.insert(key);
    for (const Tweak* tweak : TweaksInRunOrder()) {
        known.insert(ToUtf8(tweak->Control));
        known.insert(ExplanationKey(tweak->Control));
    }
    for (const CatalogueTab* tab : CatalogueTabs()) {
        known.insert(ToUtf8(tab->sheet));
        if (tab->label) known.insert(ToUtf8(tab->label->name));
    }
    for (const std::string& key : BuiltInTexts("zh").Keys()) EXPECT_TRUE(known.count(key)) << key;
    EXPECT_EQ(BuiltInTexts("zh").Size(), known.size());
}

}  // namespace
}  // namespace vorlisk
