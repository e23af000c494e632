// The interface's texts: the file format, and the built-in languages against the catalogue and
// the window's controls and menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <set>
#include <stdexcept>

#include "catalogue/catalogue.h"
#include "engine/base/text.h"
#include "engine/settings/languages.h"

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

// Chinese ideographs and the punctuation that goes with them: a full-width comma or bracket left in
// an English text is as much a slip as an ideograph.
bool IsChinese(wchar_t c) {
    return (c >= 0x3000 && c <= 0x303F)     // CJK symbols and punctuation: 。、「」 and the ideographic space
           || (c >= 0x3400 && c <= 0x4DBF)  // extension A ideographs
           || (c >= 0x4E00 && c <= 0x9FFF)  // unified ideographs
           || (c >= 0xFF00 && c <= 0xFFEF);  // full-width and half-width forms: ，（）：！
}

bool HasChinese(const std::wstring& text) {
    return std::any_of(text.begin(), text.end(), IsChinese);
}

TEST(BuiltInTexts, ChineseCharactersAreRecognisedToTheEdgesOfTheirBlocks) {
    const std::pair<wchar_t, bool> cases[] = {
        {L'中', true}, {L'\u4E00', true}, {L'\u9FFF', true}, {L'\u3400', true}, {L'\u4DBF', true},
        {L'\u3000', true}, {L'。', true}, {L'、', true}, {L'「', true}, {L'\u303F', true},
        {L'，', true}, {L'（', true}, {L'：', true}, {L'！', true}, {L'Ａ', true}, {L'\uFF00', true}, {L'\uFFEF', true},
        // What English texts use, and the neighbours of each block.
        {L'a', false}, {L' ', false}, {L'\u201C', false}, {L'\u201D', false}, {L'\u2019', false},
        {L'\u2026', false}, {L'\u203A', false}, {L'\u2013', false}, {L'\u00E9', false}, {L'\u250A', false},
        {L'\u2FFF', false}, {L'\u3040', false}, {L'\u33FF', false}, {L'\u4DC0', false}, {L'\uA000', false},
        {L'\uFEFF', false}, {L'\uFFF0', false},
    };
    for (const auto& [c, chinese] : cases)
        EXPECT_EQ(IsChinese(c), chinese) << "U+" << std::hex << std::uppercase << static_cast<unsigned>(c);
}

TEST(BuiltInTexts, EnglishIsTranslatedWhereChineseIsShown) {
    // A caption copied over untranslated would pass every key test.
    const TextTable& en = BuiltInTexts("en");
    for (const std::string& key : en.Keys()) {
        if (key == "Language1") continue;  // names the other language in that language: "中文"
        EXPECT_FALSE(HasChinese(en.Get(key))) << key;
    }
}

// ---- what Undo really does ----

// The menu item that puts a run back, as the explanations name it: "File › Restore the state before a run…".
std::wstring RestoreMenuPath(const TextTable& texts) { return texts.Get("File1") + L" › " + texts.Get("RestoreRun1"); }

// Every tweak whose Undo does not simply reverse it, and the warning its explanation must keep in each
// language, so that an edit cannot drop it silently. Where the run's journal can put back what Undo
// cannot (values, start types), the explanation also names the menu item that does.
struct UndoWarning {
    const wchar_t* box;
    const wchar_t* english;
    const wchar_t* chinese;
    bool pointsToRestore;
};

constexpr const wchar_t* kAutoStartEn =
    L"Undo sets the service to start automatically and starts it, whereas Windows 10 starts it only when needed";
constexpr const wchar_t* kAutoStartZh = L"撤消会把该服务设为自动启动并启动它，而 Windows 10 默认只在需要时才启动它";
constexpr const wchar_t* kRemovalEn = L"Undo cannot reinstall";
constexpr const wchar_t* kRemovalZh = L"撤消时会再次执行同样的删除";
constexpr const wchar_t* kSharedEn = L"Undo of either box also";
constexpr const wchar_t* kSharedZh = L"撤消其中任何一项，都会同时";

const UndoWarning kUndoWarnings[] = {
    // Services that Undo sets to start automatically.
    {L"CheckBox11", kAutoStartEn, kAutoStartZh, true},
    {L"CheckBox14", kAutoStartEn, kAutoStartZh, true},
    {L"CheckBox23", kAutoStartEn, kAutoStartZh, true},
    {L"CheckBox94", kAutoStartEn, kAutoStartZh, true},
    {L"CheckBox95", kAutoStartEn, kAutoStartZh, true},
    {L"CheckBox122", kAutoStartEn, kAutoStartZh, true},
    {L"CheckBox123", kAutoStartEn, kAutoStartZh, true},
    {L"CheckBox24", L"but without the delayed start", L"但不再是 Windows 10 默认的延迟启动", true},
    {L"CheckBox38", L"whereas Windows 10 starts the network inspection service only when needed",
     L"而 Windows 10 默认只在需要时才启动网络检查服务", true},
    {L"CheckBox39", L"Undo sets the service to start automatically and starts it", L"撤消会把该服务设为自动启动并启动它", true},
    // Values that Undo sets to something else than what was there.
    {L"CheckBox9", L"Undo writes 0, which turns the time stamps on", L"撤消会写入 0", true},
    {L"CheckBox37", L"Undo writes 0 into both values, the policy included", L"撤消会向这两个值（包括策略值）写入 0", true},
    {L"CheckBox100", L"leaves the autorun.inf mapping in the registry", L"autorun.inf 的映射仍留在注册表中", true},
    {L"CheckBox143", L"rather than bringing back a plan that was active before", L"不会换回之前使用的计划", true},
    {L"CheckBox2", L"Undo deletes the value rather than bringing back the earlier setting", L"撤消会删除该值，而不会找回原来的设置", true},
    {L"CheckBox144", L"Undo deletes the values rather than bringing back the earlier ones", L"撤消会删除这些值，而不会找回原来的值", true},
    {L"CheckBox60", L"Undo sets it to Bing", L"撤消会把它设为必应", true},
    {L"CheckBox49", L"Undo sets both values to 1", L"撤消会把这两个值都设为 1", true},
    {L"CheckBox63", L"Undo turns it off, even if it was on before", L"撤消会将其关闭，即使它原来是打开的", true},
    {L"CheckBox10", L"Undo enables the tasks and writes the opposite values", L"撤消会启用这些任务并写入相反的值", true},
    // Values shared by two boxes: Undo of one undoes the other.
    {L"CheckBox43", kSharedEn, kSharedZh, false},
    {L"CheckBox125", kSharedEn, kSharedZh, false},
    {L"CheckBox29", kSharedEn, kSharedZh, false},
    {L"CheckBox50", kSharedEn, kSharedZh, false},
    // What nothing brings back.
    {L"CheckBox8", L"cannot bring back the deleted folders", L"无法找回已删除的文件夹", false},
    {L"CheckBox112", L"Undo does the same again", L"撤消时会再次执行同样的清除", false},
    {L"CheckBox71", kRemovalEn, kRemovalZh, false},
    {L"CheckBox72", kRemovalEn, kRemovalZh, false},
    {L"CheckBox73", kRemovalEn, kRemovalZh, false},
    {L"CheckBox74", kRemovalEn, kRemovalZh, false},
    {L"CheckBox75", kRemovalEn, kRemovalZh, false},
    {L"CheckBox76", kRemovalEn, kRemovalZh, false},
    {L"CheckBox77", kRemovalEn, kRemovalZh, false},
    {L"CheckBox78", kRemovalEn, kRemovalZh, false},
    {L"CheckBox79", kRemovalEn, kRemovalZh, false},
    {L"CheckBox80", kRemovalEn, kRemovalZh, false},
    {L"CheckBox81", kRemovalEn, kRemovalZh, false},
    {L"CheckBox82", kRemovalEn, kRemovalZh, false},
    {L"CheckBox93", kRemovalEn, kRemovalZh, false},
    {L"CheckBox83", kRemovalEn, kRemovalZh, false},
    {L"CheckBox84", kRemovalEn, kRemovalZh, false},
    {L"CheckBox85", kRemovalEn, kRemovalZh, false},
    {L"CheckBox86", kRemovalEn, kRemovalZh, false},
    {L"CheckBox87", kRemovalEn, kRemovalZh, false},
    {L"CheckBox88", kRemovalEn, kRemovalZh, false},
    {L"CheckBox89", kRemovalEn, kRemovalZh, false},
    {L"CheckBox90", kRemovalEn, kRemovalZh, false},
    {L"CheckBox91", kRemovalEn, kRemovalZh, false},
    {L"CheckBox92", kRemovalEn, kRemovalZh, false},
};

TEST(UndoWarnings, EveryExplanationKeepsItsWarningInBothLanguages) {
    const TextTable& en = BuiltInTexts("en");
    const TextTable& zh = BuiltInTexts("zh");
    for (const UndoWarning& w : kUndoWarnings) {
        ASSERT_NE(FindTweak(w.box), nullptr) << ToUtf8(w.box);
        const std::string key = ExplanationKey(w.box);
        EXPECT_NE(en.Get(key).find(w.english), std::wstring::npos) << key << ": " << ToUtf8(en.Get(key));
        EXPECT_NE(zh.Get(key).find(w.chinese), std::wstring::npos) << key << ": " << ToUtf8(zh.Get(key));
        for (const TextTable* texts : {&en, &zh})
            EXPECT_EQ(texts->Get(key).find(RestoreMenuPath(*texts)) != std::wstring::npos, w.pointsToRestore)
                << key << ": " << ToUtf8(texts->Get(key));
    }
}

// A tweak whose Undo runs its own steps again reverses nothing: it cannot be left out of the table.
TEST(UndoWarnings, EveryTweakThatUndoRepeatsIsInTheTable) {
    std::set<std::wstring> warned;
    for (const UndoWarning& w : kUndoWarnings) warned.insert(w.box);
    for (const Tweak* tweak : TweaksInRunOrder()) {
        if (tweak->SameInBothModes) {
            EXPECT_TRUE(warned.count(tweak->Control)) << ToUtf8(tweak->Control);
        }
    }
}

// Two boxes that share a value name each other by the caption the user sees beside it.
TEST(UndoWarnings, BoxesSharingAValueNameEachOtherByCaption) {
    const std::pair<const wchar_t*, const wchar_t*> pairs[] = {{L"CheckBox43", L"CheckBox125"},
                                                               {L"CheckBox29", L"CheckBox50"}};
    for (const std::string& language : Languages()) {
        const TextTable& texts = BuiltInTexts(language);
        for (const auto& [one, other] : pairs)
            for (const auto& [box, partner] : {std::pair(one, other), std::pair(other, one)}) {
                const std::wstring explanation = texts.Get(ExplanationKey(box));
                EXPECT_NE(explanation.find(texts.Get(ToUtf8(partner))), std::wstring::npos)
                    << language << " " << ToUtf8(box) << " does not name " << ToUtf8(partner) << ": " << ToUtf8(explanation);
            }
    }
}

// Undo is never called a restore: that word belongs to the menu item that puts a run back.
TEST(UndoWarnings, OnlyTheRestoreMenuItemIsCalledARestore) {
    const std::pair<std::string, std::wstring> words[] = {{"en", L"restor"}, {"zh", L"恢复"}};
    for (const auto& [language, word] : words) {
        const TextTable& texts = BuiltInTexts(language);
        const std::wstring menu = RestoreMenuPath(texts);
        for (const Tweak* tweak : TweaksInRunOrder()) {
            std::wstring explanation = texts.Get(ExplanationKey(tweak->Control));
            for (std::size_t at; (at = explanation.find(menu)) != std::wstring::npos;) explanation.erase(at, menu.size());
            for (wchar_t& c : explanation) c = static_cast<wchar_t>(std::towlower(c));
            EXPECT_EQ(explanation.find(word), std::wstring::npos) << language << " " << ToUtf8(tweak->Control);
        }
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
