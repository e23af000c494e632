// vorlisk-cli: golden plans, the list, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "catalogue/catalogue.h"
#include "catalogue/language_captions.h"
#include "cli/cli.h"
#include "cli/restore_command.h"
#include "engine/base/text.h"
#include "engine/journal/journal.h"
#include "engine/run/recording_system.h"
#include "tests/golden_cases.h"
#include "tests/support/own_temp.h"
#include "tests/selection_cases.h"

namespace vorlisk {
namespace {

// Status and both captured streams of one RunCli call, compared byte for byte by the tests below.
struct Result {
    int status;
    std::string out, err;
};

Result Cli(const std::vector<std::wstring>& args, const CliPlatform* platform = nullptr) {
    StringOutput out, err;
    const int status = RunCli(args, out, err, platform);
    return {status, out.str(), err.str()};
}

// A settings file with the given bytes; its path.
std::wstring SettingsFile(const std::string& bytes) {
    // Every call writes the same file name in the test's own temp folder, so each call replaces
    // the bytes of the one before.
    const std::string path = OwnTempDir() + "vorlisk_cli_encoded.ini";
    // The temporary stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file closed before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return std::wstring(path.begin(), path.end());
}

// An apply that only notes which boxes and options it was given.
struct ApplyRecorder {
    // Each ticked box's Control, each followed by a space, so a search for "CheckBox12 " cannot
    // match "CheckBox121 ".
    std::string boxes;
    // Overwritten whole on each apply call, so after a run it holds exactly what the CLI passed.
    ApplyOptions options;
    // The lambda captures this, so an ApplyRecorder must stay where it was built; a copy's
    // platform would still write into the original.
    CliPlatform platform{nullptr, [this](const std::vector<const Tweak*>& ticked, const ApplyOptions& given,
                                         Output&, Output&) {
                             for (const Tweak* tweak : ticked) boxes += std::string(tweak->Control.begin(), tweak->Control.end()) + " ";
                             options = given;
                             return 0;
                         }};
};

// The .reg export's UTF-16LE bytes (after their mark), as UTF-8, for searching.
std::string Utf16LeToUtf8ForTest(const std::string& bytes) {
    // Starts at byte 2 to skip the mark; each pair is joined low byte first, and a lone trailing
    // byte is dropped by the i + 1 < size bound.
    std::wstring text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    return ToUtf8(text);
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses keep the first argument from being parsed as a function declaration.
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(CliPlan, PrintsTheGoldenTranscripts) {
    const std::vector<GoldenCase> cases = ReadGoldenCases(VORLISK_GOLDEN_DIR);
    ASSERT_GE(cases.size(), 10u);  // the table was found and read
    // Each golden case must succeed silently on stderr and print exactly the stored transcript;
    // the loop continues past a mismatch so one run reports every broken case.
    for (const GoldenCase& c : cases) {
        const std::string expected = ReadFile(std::string(VORLISK_GOLDEN_DIR) + "/" + c.file);
        ASSERT_FALSE(expected.empty()) << c.file;
        const Result r = Cli(c.Args());
        EXPECT_EQ(r.status, 0) << c.file;
        EXPECT_EQ(r.err, "") << c.file;
        EXPECT_EQ(r.out, expected) << c.file;
    }
}

// The README beside the golden files lists every case, in the table's order, as a shell command line.
TEST(CliPlan, TheGoldenReadmeListsExactlyTheTable) {
    // An argument made only of letters, digits and ",._-" stays bare; anything else is wrapped in
    // single quotes, so "--select" stays bare while a path with a backslash is quoted.
    const auto shellWord = [](const std::string& arg) {
        const bool plain = arg.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789,._-") ==
                           std::string::npos;
        return plain ? arg : "'" + arg + "'";
    };
    std::vector<std::string> expected;
    for (const GoldenCase& c : ReadGoldenCases(VORLISK_GOLDEN_DIR)) {
        std::string command = "vorlisk-cli";
        for (const std::string& arg : c.args) command += " " + shellWord(arg);
        // Each expected row is a Markdown table row: the golden file name, then the full command,
        // each in backticks.
        expected.push_back("| `" + c.file + "` | `" + command + "` |");
    }
    std::vector<std::string> rows;
    std::istringstream readme(ReadFile(std::string(VORLISK_GOLDEN_DIR) + "/README.md"));
    // Only lines that start with "| `" are collected, so the table's header, its separator and any
    // prose are ignored; comparing the vectors checks count and order together.
    for (std::string line; std::getline(readme, line);)
        if (line.rfind("| `", 0) == 0) rows.push_back(line);
    EXPECT_EQ(rows, expected);
}

TEST(CliPlan, SelectsBoxesByListSettingsOrNothing) {
    // Case and duplicates ignored; the walk still goes in box-number order.
    const Result list = Cli({L"plan", L"--select", L"checkbox6,CHECKBOX12,CheckBox6"});
    // CheckBox6 yields two steps and CheckBox12 one; the duplicate CheckBox6 adds nothing, and the
    // lower number comes first although it was listed second here.
    EXPECT_EQ(list.out, "CheckBox6\tSetDword\tHKLM\t\\SOFTWARE\\Microsoft\\Sensors\\LocationProvider\tCSEnable\t0\n"
                        "CheckBox6\tPause\t100\nCheckBox12\tAddHostsBlock\n");
    // Both "none" and an empty list select nothing and print nothing, while "default" prints the
    // same as giving no selection at all.
    EXPECT_EQ(Cli({L"plan", L"--select", L"none"}).out, "");
    EXPECT_EQ(Cli({L"plan", L"--select", L""}).out, "");
    EXPECT_EQ(Cli({L"plan", L"--select", L"default"}).out, Cli({L"plan"}).out);
    // The last of a single-valued option given twice wins.
    EXPECT_EQ(Cli({L"plan", L"--select", L"all", L"--select", L"CheckBox12", L"--undo"}).out,
              "CheckBox12\tRemoveHostsBlock\n");

    const std::string path = OwnTempDir() + "vorlisk_cli_settings.ini";
    std::ofstream(path, std::ios::binary) << "[settings]\r\nCheckBox6=0\r\ncheckbox12 = $1\r\nCheckBox121=\r\n";
    const Result fromFile = Cli({L"plan", L"--settings", std::wstring(path.begin(), path.end())});
    EXPECT_EQ(fromFile.status, 0);
    // Each search ends in a tab, so "CheckBox12\t" cannot match a CheckBox121 or CheckBox122 line.
    EXPECT_EQ(fromFile.out.find("CheckBox6\t"), std::string::npos);
    EXPECT_EQ(fromFile.out.find("CheckBox121\t"), std::string::npos);
    EXPECT_NE(fromFile.out.find("CheckBox12\tAddHostsBlock\n"), std::string::npos);
    EXPECT_NE(fromFile.out.find("CheckBox122\t"), std::string::npos);  // no key: its default
}

// What PowerShell 5 and Notepad write: CheckBox34 ticked, the default CheckBox121 unticked.
TEST(CliPlan, ReadsSettingsInEveryEncodingThatWindowsToolsWrite) {
    // The same settings text in three encodings must give the same plan and the same ticked boxes
    // handed to apply.
    for (const CaseEncoding encoding : {CaseEncoding::Utf16LeMark, CaseEncoding::Utf8Mark, CaseEncoding::Ansi}) {
        const std::wstring path = SettingsFile(EncodedCaseFile({"", encoding, kScriptFile, L"", nullptr}));
        const Result plan = Cli({L"plan", L"--settings", path});
        EXPECT_EQ(plan.status, 0) << plan.err;
        EXPECT_NE(plan.out.find("CheckBox34\t"), std::string::npos) << static_cast<int>(encoding);
        EXPECT_EQ(plan.out.find("CheckBox121\t"), std::string::npos) << static_cast<int>(encoding);
        EXPECT_NE(plan.out.find("CheckBox122\t"), std::string::npos) << static_cast<int>(encoding);  // no key: default

        // apply is checked through the recorder as well, so both commands are seen to read the
        // file the same way.
        ApplyRecorder apply;
        EXPECT_EQ(Cli({L"apply", L"--settings", path}, &apply.platform).status, 0);
        EXPECT_NE(apply.boxes.find("CheckBox34 "), std::string::npos) << static_cast<int>(encoding);
        EXPECT_EQ(apply.boxes.find("CheckBox121 "), std::string::npos) << static_cast<int>(encoding);
    }
    // A readable file without the section: the defaults, as the window takes it.
    const Result noSection = Cli({L"plan", L"--settings", SettingsFile(std::string("\xFF\xFE;\0\r\0\n\0", 8))});
    EXPECT_EQ(noSection.status, 0);
    EXPECT_EQ(noSection.out, Cli({L"plan"}).out);
}

TEST(CliErrors, AnUnreadableSettingsFileNamesTheFileAndTheReason) {
    using namespace std::string_literals;
    // The reasons' offsets count from the file's first byte: for the UTF-8 cases, 3 mark bytes
    // plus 10 for "[Settings]" give 13, and 2 more for the line end plus 10 for "CheckBox1=" give
    // 25.
    const std::pair<std::string, std::string> cases[] = {
        {"\xFE\xFF\0[\0S"s, "UTF-16BE byte-order mark"},
        {"\xFF\xFE\0\0[\0\0\0"s, "UTF-32LE byte-order mark"},
        {"\0\0\xFE\xFF\0\0\0["s, "UTF-32BE byte-order mark"},
        {"[\0S\0e\0t\0]\0"s, "NUL byte at offset 1 without a UTF-16LE byte-order mark"},
        {"\xEF\xBB\xBF[Settings]\0"s, "NUL byte at offset 13 without a UTF-16LE byte-order mark"},
        {"\xEF\xBB\xBF[Settings]\r\nCheckBox1=\xC0\xAF\r\n"s, "invalid UTF-8 at offset 25 after a UTF-8 byte-order mark"},
        {"\xEF\xBB\xBF[Settings]\xE6\x98"s, "invalid UTF-8 at offset 13 after a UTF-8 byte-order mark"},
        {"\xFF\xFE[\0S"s, "odd number of bytes after a UTF-16LE byte-order mark"},
    };
    for (const auto& [bytes, reason] : cases) {
        const std::wstring path = SettingsFile(bytes);
        // The message is checked only up to the opening parenthesis; whatever it adds after that
        // is not fixed by this test.
        const std::string named = "vorlisk-cli: cannot read settings file '" + std::string(path.begin(), path.end()) +
                                  "': " + reason + " (";
        for (const wchar_t* command : {L"plan", L"apply"}) {
            ApplyRecorder apply;
            const Result r = Cli({command, L"--settings", path}, &apply.platform);
            EXPECT_EQ(r.status, 2) << reason;
            EXPECT_EQ(r.out, "") << reason;
            // rfind with position 0 succeeds only at the start, so this is a prefix test.
            EXPECT_EQ(r.err.rfind(named, 0), 0u) << r.err;
            // The first newline must be the last byte: exactly one line on stderr.
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
            EXPECT_EQ(apply.boxes, "") << reason;
        }
    }
}

TEST(CliList, ListsEveryBoxInNumberOrder) {
    const Result r = Cli({L"list", L"--lang", L"zh"});
    ASSERT_EQ(r.status, 0);
    std::istringstream lines(r.out);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        // Line n must begin with "CheckBox" n and a tab, so the 144 lines run from 1 to 144 with
        // no gap or repeat.
        EXPECT_EQ(line.rfind("CheckBox" + std::to_string(count) + "\t", 0), 0u) << line;
    }
    EXPECT_EQ(count, 144);
    // A line holds the box, two numeric fields and the caption; the Chinese captions are compared
    // byte for byte as UTF-8.
    EXPECT_NE(r.out.find("CheckBox121\t0\t1\t禁用Windows诊断跟踪\n"), std::string::npos);
    EXPECT_NE(r.out.find("CheckBox128\t0\t1\t禁用应用程序清单收集器\n"), std::string::npos);  // x86-64 caption
    // CheckBox1 differs from the others in its two numeric fields, 5 and 0.
    EXPECT_NE(r.out.find("CheckBox1\t5\t0\t"), std::string::npos);
}

// --lang picks the captions' language (where nothing else names one, as in a native build, Chinese,
// byte for byte as without it); --explain adds each tweak's explanation as a fifth field in that
// language.
TEST(CliList, SpeaksEitherLanguageAndExplains) {
    EXPECT_EQ(Cli({L"list", L"--lang", L"zh"}).out, Cli({L"list"}).out);
    const Result english = Cli({L"list", L"--lang", L"en"});
    ASSERT_EQ(english.status, 0);
    EXPECT_NE(english.out.find("CheckBox121\t0\t1\tDisable Windows diagnostic tracking\n"), std::string::npos);
    EXPECT_NE(english.out.find("CheckBox128\t0\t1\tDisable the Inventory Collector\n"), std::string::npos);

    struct Case {
        std::vector<std::wstring> args;
        std::string line121;  // the start of CheckBox121's line
    };
    const Case cases[] = {
        {{L"list", L"--explain", L"--lang", L"zh"}, "CheckBox121\t0\t1\t禁用Windows诊断跟踪\t停止“已连接的用户体验和遥测”服务"},
        {{L"list", L"--explain", L"--lang", L"en"},
         "CheckBox121\t0\t1\tDisable Windows diagnostic tracking\tStops the Connected User Experiences"},
    };
    for (const Case& c : cases) {
        const Result r = Cli(c.args);
        ASSERT_EQ(r.status, 0);
        std::istringstream lines(r.out);
        std::string line;
        int count = 0;
        while (std::getline(lines, line)) {
            ++count;
            // Four tabs means five fields: the four of a plain list line plus the explanation.
            EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 4) << line;
            EXPECT_NE(line.back(), '\t') << line;  // never an empty explanation
            if (line.rfind("CheckBox121\t", 0) == 0) {
                // Only the start is compared, because the explanations run on past the quoted
                // words.
                EXPECT_EQ(line.rfind(c.line121, 0), 0u) << line;
            }
        }
        EXPECT_EQ(count, 144);
    }
}

// export --out writes to the file exactly what it would print; a file it cannot write is status 1.
TEST(CliExport, WritesTheFileItWouldPrint) {
    const std::string path = OwnTempDir() + "vorlisk_export.reg";
    // With --out the report goes to the file and stdout stays empty.
    const Result written = Cli({L"export", L"--format", L"reg", L"--undo", L"--out", FromUtf8(path)});
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    // The file's bytes must equal what the same export prints without --out.
    EXPECT_EQ(ReadFile(path), Cli({L"export", L"--format", L"reg", L"--undo"}).out);

    // A folder that does not exist makes the write fail; that gives status 1, not the status 2 of
    // bad input.
    const Result refused = Cli({L"export", L"--format", L"reg", L"--out", FromUtf8(OwnTempDir() + "no/such/dir/x.reg")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.rfind("vorlisk-cli: cannot write '", 0), 0u) << refused.err;
}

// apply hands its options to the platform, the language of the captions it prints among them.
TEST(CliApply, PassesItsOptionsToThePlatform) {
    struct Case {
        std::vector<std::wstring> args;
        bool undo, restorePoint;
        std::string_view language;
    };
    // Each case varies one option, and the platform must receive the mode, the restore-point
    // switch and the caption language as given.
    const Case cases[] = {
        {{L"apply", L"--lang", L"zh"}, false, false, "zh"},
        {{L"apply", L"--undo", L"--lang", L"en"}, true, false, "en"},
        {{L"apply", L"--restore-point", L"--lang", L"zh"}, false, true, "zh"},
    };
    for (const Case& c : cases) {
        ApplyRecorder apply;
        ASSERT_EQ(Cli(c.args, &apply.platform).status, 0);
        EXPECT_EQ(apply.options.mode == RunMode::Undo, c.undo);
        EXPECT_EQ(apply.options.restorePoint, c.restorePoint);
        EXPECT_EQ(apply.options.language, c.language);
    }
}

// The line of `out` that starts with `start`, without its line end; empty when there is none.
std::string LineOf(const std::string& out, const std::string& start) {
    // A match counts only at the very start of out or right after a newline, so a start found
    // inside a line is never taken.
    const std::size_t at = out.rfind(start, 0) == 0 ? 0 : out.find("\n" + start);
    if (at == std::string::npos) return {};
    const std::size_t begin = at == 0 ? 0 : at + 1;
    // For out "A\tx\nCheckBox12\ty\n" and start "CheckBox12\t": at is 4, begin 5, the next newline
    // is at 16, giving "CheckBox12\ty"; with no newline after, substr takes the rest.
    return out.substr(begin, out.find('\n', begin) - begin);
}

// Without --lang, the captions of list, status and apply speak what the --settings file's [Options]
// Language names, else what the Settings.ini beside the program names, else the user's display
// language (Chinese in any form: zh, any other: en), else, with nothing to ask, Chinese. A value
// that is no language of ours, and a file that cannot be read, leave the choice to the next source.
TEST(CliLanguage, LangThenTheGivenFileThenTheOneBesideTheProgramThenTheDisplay) {
    using namespace std::string_literals;
    const std::string options = "[Options]\r\nLanguage=";
    // named("en") gives "[Options]\r\nLanguage=en\r\n", the shape every case below uses for a
    // Language key.
    const auto named = [&](const std::string& value) { return options + value + "\r\n"; };
    // The same English choice in UTF-16LE with a mark, for the case that reads the program's own
    // file in that encoding.
    const std::string utf16 = EncodedCaseFile({"", CaseEncoding::Utf16LeMark, L"[Options]\r\nLanguage=en\r\n", L"", nullptr});
    // Display languages as the platform reports them; the expected results group the three Chinese
    // ones as zh and the rest as en.
    constexpr std::uint16_t zhCN = 0x0804, zhTW = 0x0404, zhHK = 0x0C04, enUS = 0x0409, enGB = 0x0809, deDE = 0x0407,
                            jaJP = 0x0411;
    struct Case {
        const char* what;
        const wchar_t* lang;                    // --lang, or none
        std::optional<std::string> given;       // the --settings file, or none (then --select)
        std::optional<std::string> beside;      // the Settings.ini beside the program, or none
        std::optional<std::uint16_t> display;   // the user's display language, or nothing to ask
        std::string_view expected;
    };
    // Each case sets up the sources and names the one language that must win; a source set to
    // nullopt is not there at all.
    const Case cases[] = {
        {"--lang en over every source", L"en", named("zh"), named("zh"), zhCN, "en"},
        {"--lang zh over every source", L"zh", named("en"), named("en"), enUS, "zh"},
        {"the given file over the one beside", nullptr, named("en"), named("zh"), zhCN, "en"},
        {"the given file, letter case aside", nullptr, named(" ZH "), named("en"), enUS, "zh"},
        {"the given file names none: the one beside", nullptr, "[Options]\r\n", named("en"), zhCN, "en"},
        {"the given file's unknown value: the one beside", nullptr, named("fr"), named("en"), zhCN, "en"},
        {"the given file's empty value: the display", nullptr, named(""), std::nullopt, enUS, "en"},
        {"the given file's en-GB is not en", nullptr, named("en-GB"), std::nullopt, zhCN, "zh"},
        {"Language outside [Options] is none", nullptr, "[Settings]\r\nLanguage=en\r\n", std::nullopt, zhCN, "zh"},
        {"the file beside", nullptr, std::nullopt, named("en"), zhCN, "en"},
        {"the file beside over the display", nullptr, std::nullopt, named("zh"), enGB, "zh"},
        {"the file beside, UTF-8 with its mark", nullptr, std::nullopt, "\xEF\xBB\xBF" + named("En"), zhCN, "en"},
        {"the file beside, UTF-16LE", nullptr, std::nullopt, utf16, zhCN, "en"},
        {"the file beside names an unknown language", nullptr, std::nullopt, named("english"), zhCN, "zh"},
        {"the file beside cannot be read", nullptr, std::nullopt, "\xFE\xFF"s + named("en"), zhCN, "zh"},
        {"the file beside without [Options]", nullptr, std::nullopt, "[Settings]\r\nCheckBox1=1\r\n", enUS, "en"},
        {"Chinese (PRC) display", nullptr, std::nullopt, std::nullopt, zhCN, "zh"},
        {"Chinese (Taiwan) display", nullptr, std::nullopt, std::nullopt, zhTW, "zh"},
        {"Chinese (Hong Kong) display", nullptr, std::nullopt, std::nullopt, zhHK, "zh"},
        {"English (US) display", nullptr, std::nullopt, std::nullopt, enUS, "en"},
        {"German display", nullptr, std::nullopt, std::nullopt, deDE, "en"},
        {"Japanese display", nullptr, std::nullopt, std::nullopt, jaJP, "en"},
        {"nothing to ask", nullptr, std::nullopt, std::nullopt, std::nullopt, "zh"},
    };
    const Tweak& box12 = *FindTweak(L"CheckBox12");
    // A folder of its own stands for the program's location, so only the case's Settings.ini is
    // found there.
    const std::filesystem::path program = std::filesystem::path(OwnTempDir()) / "vorlisk_cli_program";
    const std::wstring given = SettingsFile("");
    for (const Case& c : cases) {
        // Cleared and made again for each case, so a Settings.ini written by an earlier case
        // cannot leak into a case without one.
        std::filesystem::remove_all(program);
        std::filesystem::create_directories(program);
        if (c.beside) std::ofstream(program / "Settings.ini", std::ios::binary) << *c.beside;
        // The given file always ticks CheckBox12 before the case's own text, so status prints a
        // CheckBox12 line whichever language wins.
        if (c.given) std::ofstream(ToUtf8(given), std::ios::binary) << "[Settings]\r\nCheckBox12=1\r\n" + *c.given;

        ApplyRecorder fake;
        // status reads a RecordingSystem instead of the real machine, which lets it run outside
        // Windows.
        fake.platform.makeStatusSystem = [](Output&) -> std::unique_ptr<System> { return std::make_unique<RecordingSystem>(); };
        // (program / "") ends with a separator, so the folder is handed over with a trailing
        // slash.
        fake.platform.programFolder = [&] { return (program / "").wstring(); };
        // Without a display value the callback is left unset, which is the "nothing to ask" case
        // that must end in Chinese.
        if (c.display) fake.platform.displayLanguage = [&] { return *c.display; };
        const auto args = [&](const wchar_t* command) {
            std::vector<std::wstring> args{command};
            // With a given file the selection comes from it; otherwise plan-like commands pick
            // CheckBox12, and list, which takes no selection, gets neither.
            if (c.given) args.insert(args.end(), {L"--settings", given});
            else if (std::wstring(command) != L"list") args.insert(args.end(), {L"--select", L"CheckBox12"});
            if (c.lang) args.insert(args.end(), {L"--lang", c.lang});
            return args;
        };
        // The caption CheckBox12 has in the expected language for this build; status and list must
        // print exactly that.
        const std::string caption = ToUtf8(BoxCaptionIn(box12, kThisBuild, c.expected));

        // apply must pass the chosen language on, and status and list must show captions in the
        // same one.
        ASSERT_EQ(Cli(args(L"apply"), &fake.platform).status, 0) << c.what;
        EXPECT_EQ(fake.options.language, c.expected) << c.what;
        const Result status = Cli(args(L"status"), &fake.platform);
        EXPECT_EQ(LineOf(status.out, "CheckBox12\t"), "CheckBox12\tnot-applied\t" + caption) << c.what << ": " << status.err;
        if (!c.given) {  // list takes no --settings
            const std::string line = LineOf(Cli(args(L"list"), &fake.platform).out, "CheckBox12\t");
            EXPECT_TRUE(line.ends_with("\t" + caption)) << c.what << ": " << line;
        }
    }
}

// A program whose folder cannot be told reads no Settings.ini at all, the current folder's neither.
TEST(CliLanguage, AnUnknownProgramFolderReadsNoFile) {
    const std::filesystem::path here = std::filesystem::path(OwnTempDir()) / "vorlisk_cli_current";
    std::filesystem::create_directories(here);
    // A file in the current folder that would choose English if it were read.
    std::ofstream(here / "Settings.ini", std::ios::binary) << "[Options]\r\nLanguage=en\r\n";
    CliPlatform platform;
    // An empty folder stands for one that cannot be told.
    platform.programFolder = [] { return std::wstring(); };
    // The display language is zhCN, so with the file ignored the caption must be the tweak's own
    // Caption.
    platform.displayLanguage = [] { return std::uint16_t{0x0804}; };
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder is moved into the one holding the file, so any lookup by relative path
    // would find it, and is put back at once so later tests are unaffected.
    std::filesystem::current_path(here);
    const Result r = Cli({L"list"}, &platform);
    std::filesystem::current_path(before);
    EXPECT_TRUE(LineOf(r.out, "CheckBox12\t").ends_with("\t" + ToUtf8(FindTweak(L"CheckBox12")->Caption)));
}

// A journal folder in memory: its files by name, and who holds the run lock.
struct MemoryJournals : JournalStore {
    std::map<std::wstring, std::string>& files;
    Lock lock;
    MemoryJournals(std::map<std::wstring, std::string>& f, Lock l) : files(f), lock(l) {}
    // The map is ordered by name, so the names come out ascending; the newest-first order in the
    // output is the command's own.
    std::vector<std::wstring> Names() override {
        std::vector<std::wstring> names;
        for (const auto& [name, bytes] : files) names.push_back(name);
        return names;
    }
    std::optional<std::string> Read(const std::wstring& name) override {
        const auto found = files.find(name);
        // The exact content "untrusted" stands for a file that exists but cannot be read, like a
        // missing one.
        if (found == files.end() || found->second == "untrusted") return std::nullopt;
        return found->second;
    }
    // True only when a file of that name was there to erase.
    bool Remove(const std::wstring& name) override { return files.erase(name) == 1; }
    // The fixture's lock state whatever the lock is for: Taken lets prune go on, Busy refuses it.
    Lock TakeLock(LockFor) override { return lock; }
};

// A header followed by `records` copies of one record; the count appears in the sixth field of the
// runs listing, such as 2 for the run built with 2.
std::string JournalBytes(JournalTime start, RunKind kind, std::vector<std::wstring> boxes, int records,
                         std::wstring restores = {}) {
    JournalHeader header;
    header.start = start;
    header.kind = kind;
    header.userSid = L"S-1-5-21-7-1001";
    header.boxes = std::move(boxes);
    header.restores = std::move(restores);
    std::string bytes = FormatHeader(header);
    JournalRecord record;
    record.box = L"CheckBox3";
    record.target = {TargetKind::Value, RegistryRoot::HKLM, L"\\Software\\X", L"V"};
    record.prior = Absent();
    record.intended = ValueState(DwordData(1));
    for (int i = 0; i < records; ++i) bytes += FormatRecord(record);
    return bytes;
}

struct RunsFixture {
    // Five journals (one damaged, one unreadable), a hosts file for the first run, the lock file
    // and a name that is no run id, eight files in all.
    std::map<std::wstring, std::string> files{
        {L"20261214-090000-001.journal", JournalBytes({2026, 12, 14, 9, 0, 0, 1}, RunKind::Apply, {L"CheckBox3", L"CheckBox12"}, 2)},
        {L"20261214-090000-001.hosts", "127.0.0.1 localhost\r\n"},
        {L"20261215-083015-123.journal", JournalBytes({2026, 12, 15, 8, 30, 15, 123}, RunKind::Restore, {}, 1, L"20261214-090000-001")},
        {L"20261215-100000-000.journal", "vorlisk-journal\t1\tdamaged"},
        {L"20261213-000000-000.journal", JournalBytes({2026, 12, 13, 0, 0, 0, 0}, RunKind::Undo, {L"CheckBox1"}, 0)},
        {L"20261212-000000-000.journal", "untrusted"},
        {L"run.lock", ""},
        {L"notes.journal", "not a run"},
    };
    // Taken by default so prune may work; a test sets Busy to see it refused.
    JournalStore::Lock lock = JournalStore::Lock::Taken;
    bool refused = false;
    CliPlatform platform;
    RunsFixture() {
        // When refused is set, the store cannot be opened: one error line and null, which the
        // command must turn into status 1.
        platform.openJournals = [this](JournalPlace, Output& err) -> std::unique_ptr<JournalStore> {
            if (refused) {
                err << "vorlisk-cli: the folder cannot be trusted\n";
                return nullptr;
            }
            return std::make_unique<MemoryJournals>(files, lock);
        };
    }
};

TEST(CliRuns, ListsTheJournalsNewestFirst) {
    RunsFixture fixture;
    const Result r = Cli({L"runs"}, &fixture.platform);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Newest first by id; the damaged journal shows "?" for what it cannot tell but 0 records, the
    // unreadable one "?" for its records too, and the apply run is marked restored because the
    // restore journal names it.
    EXPECT_EQ(r.out,
              "20261215-100000-000\t2026-12-15T10:00:00.000Z\t?\t?\t?\t0\t-\n"
              "20261215-083015-123\t2026-12-15T08:30:15.123Z\trestore\tS-1-5-21-7-1001\t\t1\t-\n"
              "20261214-090000-001\t2026-12-14T09:00:00.001Z\tapply\tS-1-5-21-7-1001\tCheckBox3,CheckBox12\t2\trestored\n"
              "20261213-000000-000\t2026-12-13T00:00:00.000Z\tundo\tS-1-5-21-7-1001\tCheckBox1\t0\t-\n"
              "20261212-000000-000\t2026-12-12T00:00:00.000Z\t?\t?\t?\t?\t-\n");
    // The hosts file, the lock and notes.journal are not listed, and listing must leave all eight
    // files in place.
    EXPECT_EQ(fixture.files.size(), 8u) << "listing deletes nothing";

    fixture.refused = true;
    const Result refused = Cli({L"runs"}, &fixture.platform);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
}

TEST(CliRuns, PruneKeepsTheNewestUnderTheRunLock) {
    struct Case {
        const wchar_t* keep;
        std::size_t listed;
        std::vector<std::wstring> gone;
    };
    // keep 2 leaves the two newest runs and removes the rest, the hosts file going with its
    // journal; keep 0 removes all six run files; a count at or above the five runs, however large,
    // removes nothing.
    const Case cases[] = {
        {L"2", 2, {L"20261214-090000-001.journal", L"20261214-090000-001.hosts", L"20261213-000000-000.journal",
                   L"20261212-000000-000.journal"}},
        {L"0", 0, {L"20261215-100000-000.journal", L"20261215-083015-123.journal", L"20261214-090000-001.journal",
                   L"20261214-090000-001.hosts", L"20261213-000000-000.journal", L"20261212-000000-000.journal"}},
        {L"5", 5, {}},
        {L"99999999999999999999999", 5, {}},
    };
    for (const Case& c : cases) {
        RunsFixture fixture;
        const std::size_t before = fixture.files.size();
        const Result r = Cli({L"runs", L"--prune", c.keep}, &fixture.platform);
        const std::string shown = ToUtf8(c.keep);
        EXPECT_EQ(r.status, 0) << shown;
        // The listing printed after pruning has one line per kept run.
        EXPECT_EQ(static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n')), c.listed) << shown;
        EXPECT_EQ(fixture.files.size(), before - c.gone.size()) << shown;
        for (const std::wstring& name : c.gone) EXPECT_EQ(fixture.files.count(name), 0u) << ToUtf8(name);
        // The lock file is never pruned, whatever is kept.
        EXPECT_EQ(fixture.files.count(L"run.lock"), 1u) << shown;
    }

    RunsFixture busy;
    // Another run holds the lock: prune must refuse with status 3 and its own message, remove
    // nothing and print nothing.
    busy.lock = JournalStore::Lock::Busy;
    const Result refused = Cli({L"runs", L"--prune", L"0"}, &busy.platform);
    EXPECT_EQ(refused.status, 3);
    EXPECT_EQ(refused.err, "Another Vorlisk run is in progress.\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(busy.files.size(), 8u);
}

TEST(CliErrors, BadInputGivesOneLineOnStderrAndStatus2) {
    // Unknown commands and options, missing or empty values, box 145 beyond the 144, options a
    // command does not take, and values in the wrong case such as "EN" for --lang.
    const std::vector<std::vector<std::wstring>> cases{
        {},
        {L"frobnicate"},
        {L"plan", L"--bogus"},
        {L"plan", L"--select", L"CheckBox145"},
        {L"plan", L"--select", L"CheckBox1,,CheckBox2"},
        {L"plan", L"--select"},
        {L"plan", L"--os", L"arm64"},
        {L"plan", L"--select", L"all", L"--settings", L"x.ini"},
        {L"plan", L"--settings", L"/nonexistent/Settings.ini"},
        {L"plan", L"--existing-key", L"HKLM\\Software"},
        {L"list", L"--undo"},
        {L"list", L"--lang", L"fr"},
        {L"apply", L"--lang", L"en-GB"},
        {L"export"},
        {L"export", L"--format", L"csv"},
        {L"export", L"--format", L"reg", L"--steps"},
        {L"list", L"--lang", L"EN"},
        {L"list", L"--lang"},
        {L"plan", L"--lang", L"en"},
        {L"status", L"--explain"},
        {L"apply", L"--os", L"x64"},
        {L"runs", L"--prune"},
        {L"runs", L"--prune", L"-1"},
        {L"runs", L"--prune", L"1.5"},
        {L"runs", L"--prune", L"two"},
        {L"runs", L"--prune", L""},
        {L"runs", L"--select", L"all"},
        {L"plan", L"--scope", L"users"},
        {L"plan", L"--scope", L"Machine"},
        {L"status", L"--scope"},
        {L"export", L"--format", L"reg", L"--scope", L""},
        {L"list", L"--scope", L"user"},
        {L"runs", L"--scope", L"machine"},
    };
    // Each must fail the same way: status 2, nothing on stdout, one line on stderr that starts
    // with the program's name.
    for (const auto& args : cases) {
        const Result r = Cli(args);
        std::string shown;
        for (const auto& a : args) shown += std::string(a.begin(), a.end()) + " ";
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        ASSERT_FALSE(r.err.empty()) << shown;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << shown;
        EXPECT_EQ(r.err.rfind("vorlisk-cli: ", 0), 0u) << shown;
    }
}

TEST(CliErrors, ApplyAndTheRealMachineNeedWindows) {
    // With no platform, apply, the real machine and runs are refused as bad input, and apply's
    // message names Windows.
    const Result apply = Cli({L"apply"});
    EXPECT_EQ(apply.status, 2);
    EXPECT_NE(apply.err.find("Windows"), std::string::npos);
    EXPECT_EQ(Cli({L"plan", L"--machine", L"real"}).status, 2);
    EXPECT_EQ(Cli({L"runs"}).status, 2);
}

// --scope all is the run as it always was; machine and user each print their part only.
TEST(CliScope, PlanAndExportPrintThePartAsked) {
    // Adding "--scope all" must not change the output of plan, of undo, or of the export.
    for (const std::vector<std::wstring>& args :
         {std::vector<std::wstring>{L"plan", L"--select", L"all"}, {L"plan", L"--undo"}, {L"export", L"--format", L"reg"}}) {
        std::vector<std::wstring> all = args;
        all.insert(all.end(), {L"--scope", L"all"});
        EXPECT_EQ(Cli(all).out, Cli(args).out) << ToUtf8(args[0]);
    }
    const std::string edge = "CheckBox65\tSetDword\t%s\t\\Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\"
                             "CurrentVersion\\AppContainer\\Storage\\microsoft.microsoftedge_8wekyb3d8bbwe\\MicrosoftEdge\\"
                             "PhishingFilter\tEnabledV9\t0\n";
    // Fills the root into the template; --scope user must put CheckBox65's value under HKCU and
    // --scope machine under HKLM.
    const auto line = [&](const std::string& root) {
        std::string text = edge;
        text.replace(text.find("%s"), 2, root);
        return text;
    };
    EXPECT_EQ(Cli({L"plan", L"--select", L"CheckBox65", L"--scope", L"user"}).out, line("HKCU") + "CheckBox65\tPause\t25\n");
    EXPECT_EQ(Cli({L"plan", L"--select", L"CheckBox65", L"--scope", L"machine"}).out, line("HKLM") + "CheckBox65\tPause\t25\n");
    // CheckBox124 has no user part, so the user scope prints nothing for it.
    EXPECT_EQ(Cli({L"plan", L"--select", L"CheckBox124", L"--scope", L"user"}).out, "");

    // Over every box: no registry step of the other root, no command of the other kind.
    const struct {
        const wchar_t* scope;
        std::vector<std::string> foreign;
    } parts[] = {
        {L"machine", {"\tHKCU\t", "taskkill", "Remove-AppxPackage", "KillProcessByName", "explorer.exe", "OneDriveSetup"}},
        {L"user", {"\tHKLM\t", "sc config", "sc stop", "sc start", "schtasks", "netsh", "powercfg", "HostsBlock"}},
    };
    // Both scopes over every box, for apply and for undo: the output must not be empty and must
    // hold none of the other part's roots or commands.
    for (const auto& part : parts)
        for (const wchar_t* mode : {L"--select", L"--undo"}) {
            std::vector<std::wstring> args{L"plan", L"--scope", part.scope, L"--select", L"all"};
            // --undo is added after "--select all", so the undo run walks every box as well.
            if (std::wstring(mode) == L"--undo") args.push_back(mode);
            const Result r = Cli(args);
            ASSERT_EQ(r.status, 0);
            ASSERT_FALSE(r.out.empty());
            for (const std::string& word : part.foreign)
                EXPECT_EQ(r.out.find(word), std::string::npos) << ToUtf8(part.scope) << " part holds " << word;
        }

    // The export's header names the part; the default selection has no user part.
    const std::string user = Utf16LeToUtf8ForTest(Cli({L"export", L"--format", L"reg", L"--scope", L"user"}).out);
    EXPECT_NE(user.find("; only the user part"), std::string::npos) << user;
    EXPECT_EQ(user.find("HKEY_LOCAL_MACHINE"), std::string::npos);
}

// Who runs the command, asked through the platform: SYSTEM may apply and read only the machine part;
// an unelevated user may apply only the user part, its journal then in the user's own folder; plan
// and export are never refused.
TEST(CliScope, IdentityDecidesWhatApplyAndStatusMayDo) {
    struct Case {
        Identity who;
        std::vector<std::wstring> args;
        int status;
        std::string err;  // exact, or a prefix when it ends with "..."
        bool applied;
        std::optional<Scope> scope;
        JournalPlace journal;
    };
    const std::string system = "vorlisk-cli: as SYSTEM only --scope machine is allowed\n";
    const std::string elevation = "vorlisk-cli: apply changes the system and must run as administrator...";
    // SYSTEM is refused for every scope but machine, even by default; an unelevated user may apply
    // only the user part, and then the journal goes to the user's place.
    const Case cases[] = {
        {Identity::System, {L"apply"}, 2, system, false, {}, {}},
        {Identity::System, {L"apply", L"--scope", L"all"}, 2, system, false, {}, {}},
        {Identity::System, {L"apply", L"--scope", L"user"}, 2, system, false, {}, {}},
        {Identity::System, {L"status"}, 2, system, false, {}, {}},
        {Identity::System, {L"status", L"--scope", L"user"}, 2, system, false, {}, {}},
        {Identity::System, {L"apply", L"--scope", L"machine"}, 0, "", true, Scope::Machine, JournalPlace::Machine},
        {Identity::System, {L"status", L"--scope", L"machine"}, 1, "", false, {}, {}},
        {Identity::System, {L"plan"}, 0, "", false, {}, {}},
        {Identity::System, {L"export", L"--format", L"reg", L"--scope", L"user"}, 0, "", false, {}, {}},
        {Identity::Elevated, {L"apply"}, 0, "", true, std::nullopt, JournalPlace::Machine},
        {Identity::Elevated, {L"apply", L"--scope", L"user", L"--select", L"CheckBox65"}, 0, "", true, Scope::User,
         JournalPlace::Machine},
        {Identity::Elevated, {L"status"}, 1, "", false, {}, {}},
        {Identity::Unelevated, {L"apply"}, 2, elevation, false, {}, {}},
        {Identity::Unelevated, {L"apply", L"--scope", L"machine"}, 2, elevation, false, {}, {}},
        {Identity::Unelevated, {L"apply", L"--scope", L"user", L"--select", L"CheckBox65"}, 0, "", true, Scope::User,
         JournalPlace::User},
        {Identity::Unelevated, {L"status", L"--select", L"all"}, 1, "", false, {}, {}},
    };
    for (const Case& c : cases) {
        std::string shown = std::to_string(static_cast<int>(c.who));
        for (const auto& a : c.args) shown += " " + ToUtf8(a);
        ApplyRecorder apply;
        apply.options.journal = JournalPlace::Machine;
        apply.platform.identity = [&] { return c.who; };
        apply.platform.makeStatusSystem = [](Output&) -> std::unique_ptr<System> { return std::make_unique<RecordingSystem>(); };
        const Result r = Cli(c.args, &apply.platform);
        EXPECT_EQ(r.status, c.status) << shown;
        // A trailing "..." in the expected text means only the part before it must match, as a
        // prefix.
        if (c.err.ends_with("..."))
            EXPECT_EQ(r.err.rfind(c.err.substr(0, c.err.size() - 3), 0), 0u) << shown << ": " << r.err;
        else
            EXPECT_EQ(r.err, c.err) << shown;
        // apply counts as having run when the recorder got at least one box.
        EXPECT_EQ(!apply.boxes.empty(), c.applied) << shown;
        if (c.applied) {
            EXPECT_EQ(apply.options.scope, c.scope) << shown;
            EXPECT_EQ(apply.options.journal, c.journal) << shown;
        }
    }
}

// Only the tweaks with a part in the scope run, and are read; a selection without one runs nothing.
TEST(CliScope, ApplyAndStatusTakeOnlyTweaksWithAPartThere) {
    ApplyRecorder apply;
    // CheckBox124 is dropped for having no user part, and the other two reach apply in box-number
    // order, 7 before 65.
    EXPECT_EQ(Cli({L"apply", L"--scope", L"user", L"--select", L"CheckBox124,CheckBox65,CheckBox7"}, &apply.platform).status, 0);
    EXPECT_EQ(apply.boxes, "CheckBox7 CheckBox65 ");

    ApplyRecorder none;
    // Nothing left to run is not an error: status 0, one line on stdout, and apply is never
    // called.
    const Result nothing = Cli({L"apply", L"--scope", L"user", L"--select", L"CheckBox124"}, &none.platform);
    EXPECT_EQ(nothing.status, 0);
    EXPECT_EQ(none.boxes, "");
    EXPECT_EQ(nothing.out, "no selected tweak has a user part: nothing to do\n");

    CliPlatform reader;
    reader.makeStatusSystem = [](Output&) -> std::unique_ptr<System> { return std::make_unique<RecordingSystem>(); };
    const Result status = Cli({L"status", L"--scope", L"machine", L"--select", L"CheckBox7,CheckBox65", L"--steps",
                               L"--lang", L"en"}, &reader);
    EXPECT_EQ(status.status, 1);
    EXPECT_EQ(status.out.rfind("CheckBox65\tnot-applied\t", 0), 0u) << status.out;
    // With --steps, CheckBox65 under machine scope prints its own line and one for its HKLM value.
    EXPECT_EQ(std::count(status.out.begin(), status.out.end(), '\n'), 2) << status.out;  // the box and its HKLM value
    EXPECT_NE(status.out.find("\tHKLM\t"), std::string::npos) << status.out;
}

// The journals of an unelevated user are the user's own: runs and restore read them there.
TEST(CliScope, UnelevatedRunsAndRestoreReadTheUsersOwnJournals) {
    for (const Identity who : {Identity::System, Identity::Elevated, Identity::Unelevated}) {
        // Only an unelevated user reads the journals in the user's own place; SYSTEM and an
        // elevated user read the machine's.
        const JournalPlace expected = who == Identity::Unelevated ? JournalPlace::User : JournalPlace::Machine;
        std::optional<JournalPlace> listed, restored;
        CliPlatform platform;
        platform.identity = [&] { return who; };
        // Records the place asked for and returns null, so runs fails here; only the place is
        // checked.
        platform.openJournals = [&](JournalPlace place, Output&) -> std::unique_ptr<JournalStore> {
            listed = place;
            return nullptr;
        };
        platform.restore = [&](const RestoreRequest& request, Output&, Output&) {
            restored = request.journal;
            return 0;
        };
        Cli({L"runs"}, &platform);
        EXPECT_EQ(Cli({L"restore", L"--dry-run"}, &platform).status, 0);
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(restored, expected);
    }
}

// restore: its id is a journal's id exactly as the files are named, and its switches reach the platform.
TEST(CliRestore, HandsOnTheRequestAndRefusesIdsThatAreNoRunIds) {
    // Starts with values no case passes, so each case shows that the request was overwritten.
    RestoreRequest given{L"unset", true, true};
    int calls = 0;
    CliPlatform platform;
    platform.restore = [&](const RestoreRequest& request, Output&, Output&) {
        given = request;
        ++calls;
        // Status 1 from the platform must reach the command's own status unchanged.
        return 1;
    };
    const struct {
        std::vector<std::wstring> args;
        int status;
        std::wstring id;
        bool dryRun, force;
    } accepted[] = {
        {{L"restore"}, 1, L"", false, false},
        {{L"restore", L"20261215-083015-123"}, 1, L"20261215-083015-123", false, false},
        {{L"restore", L"--force", L"20261215-083015-123", L"--dry-run"}, 1, L"20261215-083015-123", true, true},
    };
    for (const auto& c : accepted) {
        EXPECT_EQ(Cli(c.args, &platform).status, c.status);
        EXPECT_EQ(given.id, c.id);
        EXPECT_EQ(given.dryRun, c.dryRun);
        EXPECT_EQ(given.force, c.force);
    }
    // A path, a file name, month 13, a short time field, two ids and an option restore does not
    // take are all refused before the platform is called.
    const std::vector<std::vector<std::wstring>> refused = {
        {L"restore", L"..\\..\\Windows\\evil"},
        {L"restore", L"20261215-083015-123.journal"},
        {L"restore", L"20261315-083015-123"},  // no 13th month
        {L"restore", L"20261215-83015-123"},
        {L"restore", L"20261215-083015-123", L"20261215-083015-124"},
        {L"restore", L"--undo"},
    };
    calls = 0;
    for (const auto& args : refused) {
        const Result r = Cli(args, &platform);
        EXPECT_EQ(r.status, 2) << ToUtf8(args.back());
        EXPECT_EQ(r.err.rfind("vorlisk-cli: ", 0), 0u) << ToUtf8(args.back());
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Cli({L"restore"}).status, 2);  // the native build cannot restore
}

// One line: the program, its version and the build, whatever follows.
TEST(CliHelp, VersionNamesTheBuild) {
    std::string build;
#if defined(_WIN64)
    build = "x86-64";
#elif defined(__linux__) && defined(__x86_64__)
    build = "linux x86-64";
#else
    GTEST_SKIP() << "a build this test does not know";
#endif
    // --version wins over a command after it: the same single line both times.
    for (const std::vector<std::wstring>& args : {std::vector<std::wstring>{L"--version"}, {L"--version", L"list"}}) {
        const Result r = Cli(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "vorlisk-cli 1.5.0.0 " + build + "\n");
        EXPECT_EQ(r.err, "");
    }
}

// Which command takes which option, and --help names each of them in the command's own lines.
struct CommandOptions {
    std::string name;
    std::vector<std::wstring> options;  // restore's run id among them
};
// Options that choose which boxes run, shared by plan, export, apply and status.
const std::vector<std::wstring> kSelection = {L"--undo", L"--select", L"--settings", L"--scope"};
// Options that describe the machine to plan for, taken by plan and export only.
const std::vector<std::wstring> kMachineOptions = {L"--machine", L"--os", L"--windows-dir", L"--running", L"--existing-key"};
// Concatenates the parts in order; duplicates are kept.
std::vector<std::wstring> Joined(std::initializer_list<std::vector<std::wstring>> parts) {
    std::vector<std::wstring> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
const CommandOptions kCommandOptions[] = {
    {"list", {L"--lang", L"--explain"}},
    {"plan", Joined({kSelection, kMachineOptions})},
    {"export", Joined({kSelection, kMachineOptions, {L"--format", L"--out"}})},
    {"apply", Joined({kSelection, {L"--restore-point", L"--lang"}})},
    {"status", Joined({kSelection, {L"--steps", L"--lang"}})},
    {"runs", {L"--prune"}},
    {"restore", {L"20261215-083015-123", L"--dry-run", L"--force"}},
};

TEST(CliParse, EachCommandTakesItsOwnOptionsAndRefusesTheOthers) {
    std::vector<std::wstring> every;
    // Every option of every command, so each command is tried with the others' options too.
    for (const CommandOptions& command : kCommandOptions) every = Joined({every, command.options});
    for (const CommandOptions& command : kCommandOptions) {
        for (const std::wstring& option : every) {
            const bool takes = std::find(command.options.begin(), command.options.end(), option) != command.options.end();
            const std::string refusal = "vorlisk-cli: unknown option '" + ToUtf8(option) + "' for " + command.name + "; see --help\n";
            const Result r = Cli({std::wstring(command.name.begin(), command.name.end()), option});
            // The refusal text must appear exactly when the command does not take the option; an
            // option it takes but without its value fails in some other way.
            EXPECT_EQ(r.err == refusal, !takes) << command.name << " " << ToUtf8(option) << ": " << r.err;
        }
    }
    // No command at all names every command in the order of the table above.
    EXPECT_EQ(Cli({}).err, "vorlisk-cli: missing command (list, plan, export, apply, status, runs or restore); see --help\n");
}

TEST(CliHelp, NamesEachCommandInItsOrderWithItsOptions) {
    const std::string usage = Cli({L"--help"}).out;
    ASSERT_EQ(usage.rfind("usage:\n", 0), 0u);
    std::size_t from = 0;
    for (const CommandOptions& command : kCommandOptions) {
        // The search starts after the previous command's line, so the commands must appear in the
        // table's order.
        const std::size_t begin = usage.find("\n  vorlisk-cli " + command.name + " ", from);
        ASSERT_NE(begin, std::string::npos) << command.name;
        std::size_t end = begin + 1;  // the next line indented by two spaces only
        // Steps to the next line indented by exactly two spaces, where the next entry begins;
        // deeper lines belong to this command, and npos takes the rest of the text.
        while ((end = usage.find("\n  ", end + 1)) != std::string::npos && usage[end + 3] == ' ') {}
        const std::string lines = usage.substr(begin, end - begin);
        for (const std::wstring& option : command.options) {
            // export's machine options are plan's, and a run id is ID.
            const bool named = command.name == "export" && std::count(kMachineOptions.begin(), kMachineOptions.end(), option);
            // Restore's run id appears in the usage as "[ID]".
            const std::string shown = option.starts_with(L"--") ? ToUtf8(option) : "[ID]";
            EXPECT_TRUE(named || lines.find(shown) != std::string::npos) << command.name << " " << shown;
        }
        // From just after this command's line, so the next one must come later.
        from = begin + 1;
    }
    EXPECT_NE(usage.find("machine options as for plan"), std::string::npos);
    // The usage must end with the help and version lines and the description of what --version
    // prints.
    EXPECT_TRUE(usage.ends_with("  vorlisk-cli --help\n  vorlisk-cli --version\n"
                                "      one line: vorlisk-cli, the version and the build (x86-64, x86, or a native build's system)\n"));
}

TEST(CliHelp, PrintsUsageOnStdout) {
    // --help succeeds and writes the usage to stdout, leaving stderr empty.
    const Result r = Cli({L"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("vorlisk-cli plan"), std::string::npos);
    EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace vorlisk
