// The image-path rules, with the Windows queries described by small fakes.
#include <gtest/gtest.h>

#include <map>

#include "engine/base/text.h"
#include "engine/model/process_paths.h"

namespace vorlisk {
namespace {

struct FakeMachine {
    std::wstring windowsFolder = L"C:\\Windows";
    // Keys are lowercase because the fake expansion lowercases each name before looking it up, so
    // %SystemRoot%, %SYSTEMROOT% and %systemroot% all find the same entry.
    std::map<std::wstring, std::wstring> variables = {{L"systemroot", L"C:\\Windows"}, {L"programfiles", L"C:\\Program Files"}};
    std::map<wchar_t, std::wstring> devices = {{L'C', L"\\Device\\HarddiskVolume3"}};
    // Only ever grows, so a test reads back() to see the text of the latest expansion call.
    std::vector<std::wstring> expanded;  // every text handed to the expansion

    // The lambdas capture this, so they read the fields when they run, not when Queries is called,
    // and the FakeMachine must outlive the queries it hands out.
    ImagePathQueries Queries() {
        ImagePathQueries q;
        q.windowsFolder = [this] { return windowsFolder; };
        // Scans left to right: a % opens a name only if another % follows it. A known name is
        // replaced and the scan resumes after its closing %. Otherwise one character is copied and
        // the scan moves on. Example: "%X%SystemRoot%" with X unknown copies "%X", then the second
        // % opens "SystemRoot", giving "%XC:\Windows".
        q.expandEnvironment = [this](const std::wstring& text) -> std::optional<std::wstring> {
            expanded.push_back(text);
            std::wstring out;
            for (std::size_t i = 0; i < text.size();) {
                // close stays npos both for an ordinary character and for a % with no partner to
                // its right, so both go straight to the copy below.
                const std::size_t close = text[i] == L'%' ? text.find(L'%', i + 1) : std::wstring::npos;
                if (close != std::wstring::npos) {
                    std::wstring name;
                    for (wchar_t c : text.substr(i + 1, close - i - 1)) name += AsciiLower(c);
                    if (auto found = variables.find(name); found != variables.end()) {
                        out += found->second;
                        i = close + 1;
                        continue;
                    }
                }
                // Copies just the one character at i, so the closing % of an unknown name can
                // still open the next name.
                out += text[i++];
            }
            // This fake never reports failure; FailedExpansionKeepsTheFolder swaps in a lambda
            // that returns nullopt.
            return out;
        };
        // A letter with no entry answers nullopt, which stands for a query that failed.
        q.dosDevice = [this](wchar_t letter) -> std::optional<std::wstring> {
            if (auto found = devices.find(letter); found != devices.end()) return found->second;
            return std::nullopt;
        };
        return q;
    }
};

// Input and expected output; ImageFileName reuses this pair too.
struct Case {
    const wchar_t* in;
    const wchar_t* out;
};

TEST(NormalizeImagePath, SystemReportedFormsBecomeDrivePaths) {
    const Case cases[] = {
        {L"\\SystemRoot\\System32\\smss.exe", L"C:\\Windows\\System32\\smss.exe"},
        {L"\\??\\C:\\Windows\\system32\\csrss.exe", L"C:\\Windows\\system32\\csrss.exe"},
        {L"System32\\svchost.exe", L"C:\\Windows\\System32\\svchost.exe"},
        {L"\\Windows\\explorer.exe", L"C:\\Windows\\explorer.exe"},
        {L"%SystemRoot%\\notepad.exe", L"C:\\Windows\\notepad.exe"},
        {L"c:\\tools\\a.exe", L"C:\\tools\\a.exe"},
        {L"notepad.exe", L"\\notepad.exe"},
        // Letter case of the prefixes does not matter; the rest keeps its case.
        {L"\\sYsTeMrOoT\\system32\\Smss.EXE", L"C:\\Windows\\system32\\Smss.EXE"},
        {L"windows\\System32\\x.exe", L"C:\\windows\\System32\\x.exe"},
        {L"\\SysWOW64\\a.exe", L"C:\\Windows\\SysWOW64\\a.exe"},
        {L"syswow64\\a.exe", L"C:\\Windows\\syswow64\\a.exe"},
        {L"\\System32\\drivers\\x.sys", L"C:\\Windows\\System32\\drivers\\x.sys"},
        // Blanks and control characters at both ends go.
        {L" \t\r\nC:\\a\\b.exe \x01", L"C:\\a\\b.exe"},
        // Device paths become drive paths.
        {L"\\Device\\HarddiskVolume3\\Program Files\\p.exe", L"C:\\Program Files\\p.exe"},
        // Doubled backslashes and slashes.
        {L"C:\\\\Program Files\\\\p.exe", L"C:\\Program Files\\p.exe"},
        {L"C:\\tools/sub/a.exe", L"C:\\tools\\sub\\a.exe"},
        // Slashes become backslashes after the collapse: one right after the drive's colon doubles.
        {L"C:/tools/a.exe", L"C:\\\\tools\\a.exe"},
        {L"%ProgramFiles%\\App\\a.exe", L"C:\\Program Files\\App\\a.exe"},
        // Only "\??\" is removed exactly; "\?\" afterwards too.
        {L"\\?\\C:\\x.exe", L"C:\\x.exe"},
        // A drive-relative path gains a backslash after the colon.
        {L"d:x.exe", L"D:\\x.exe"},
        // No known prefix, no variables, no device: unchanged but for the letter.
        {L"E:\\Games\\g.exe", L"E:\\Games\\g.exe"},
        {L"", L"\\"},
    };
    // A single machine serves every case, because nothing the fake records changes what it
    // answers.
    FakeMachine machine;
    // The input goes into the failure message as UTF-8, so a failing row names itself.
    for (const Case& c : cases) EXPECT_EQ(NormalizeImagePath(c.in, machine.Queries()), c.out) << ToUtf8(c.in);
}

TEST(NormalizeImagePath, DoubledBackslashesCollapseInOnePassFromTheLeft) {
    FakeMachine machine;
    // Four become two, three become two: each pair once, left to right.
    EXPECT_EQ(NormalizeImagePath(L"C:\\a\\\\\\\\b\\x.exe", machine.Queries()), L"C:\\a\\\\b\\x.exe");
    // Here the first pair becomes one backslash and the third is left alone, so the result matches
    // the four-backslash input. The collapse is not repeated until no pair is left.
    EXPECT_EQ(NormalizeImagePath(L"C:\\a\\\\\\b\\x.exe", machine.Queries()), L"C:\\a\\\\b\\x.exe");
}

TEST(NormalizeImagePath, WindowsFolderWithTrailingBackslashGetsNoSecond) {
    FakeMachine machine;
    // A drive root, so its text already ends in a backslash.
    machine.windowsFolder = L"D:\\";
    EXPECT_EQ(NormalizeImagePath(L"System32\\svchost.exe", machine.Queries()), L"D:\\System32\\svchost.exe");
    // The \Windows prefix takes only the drive of the Windows folder. The folder's trailing
    // backslash plays no part, and the Windows component stays.
    EXPECT_EQ(NormalizeImagePath(L"\\Windows\\explorer.exe", machine.Queries()), L"D:\\Windows\\explorer.exe");
}

TEST(NormalizeImagePath, OnlyTheFolderPartIsExpanded) {
    FakeMachine machine;
    // Only the text up to the last backslash is expanded, so the file name keeps its %SystemRoot%
    // literally.
    EXPECT_EQ(NormalizeImagePath(L"%SystemRoot%\\%SystemRoot%.exe", machine.Queries()), L"C:\\Windows\\%SystemRoot%.exe");
    ASSERT_FALSE(machine.expanded.empty());
    // Only the latest call is checked, so the test does not fix how many times expansion runs.
    EXPECT_EQ(machine.expanded.back(), L"%SystemRoot%\\");
}

TEST(NormalizeImagePath, FailedExpansionKeepsTheFolder) {
    FakeMachine machine;
    ImagePathQueries queries = machine.Queries();
    // Every expansion fails here. The result equals the input: no drive is prepended, and no
    // leading backslash is added as it is for notepad.exe.
    queries.expandEnvironment = [](const std::wstring&) -> std::optional<std::wstring> { return std::nullopt; };
    EXPECT_EQ(NormalizeImagePath(L"%SystemRoot%\\notepad.exe", queries), L"%SystemRoot%\\notepad.exe");
}

TEST(DevicePathToDrivePath, FirstLetterWhoseDeviceIsAWholePrefixWins) {
    FakeMachine machine;
    // E and F name the same device, and only E may win, because letters are tried in order. D's
    // Volume1 must not catch paths under Volume10: a match has to end at a backslash or at the end
    // of the text.
    machine.devices = {{L'C', L"\\Device\\HarddiskVolume3"},
                       {L'D', L"\\Device\\HarddiskVolume1"},
                       {L'E', L"\\Device\\HarddiskVolume10"},
                       {L'F', L"\\Device\\HarddiskVolume10"}};
    const Case cases[] = {
        {L"\\Device\\HarddiskVolume3\\Windows\\a.exe", L"C:\\Windows\\a.exe"},
        // Volume1 is a prefix of Volume10 as text, not as a path component.
        {L"\\Device\\HarddiskVolume10\\a.exe", L"E:\\a.exe"},
        {L"\\Device\\HarddiskVolume1\\a.exe", L"D:\\a.exe"},
        // The device alone, with nothing after it.
        {L"\\Device\\HarddiskVolume3", L"C:"},
        // Without the leading backslash: one is assumed for the comparison only.
        {L"Device\\HarddiskVolume3\\a.exe", L"C:\\a.exe"},
        // Letter case of the device name does not matter.
        {L"\\DEVICE\\harddiskvolume3\\a.exe", L"C:\\a.exe"},
        // Trimmed, matched or not.
        {L"  \\Device\\HarddiskVolume3\\a.exe\t", L"C:\\a.exe"},
        {L"  C:\\a.exe \n", L"C:\\a.exe"},
        // No device matches: unchanged.
        {L"\\Device\\HarddiskVolume2\\a.exe", L"\\Device\\HarddiskVolume2\\a.exe"},
        {L"\\Device\\HarddiskVolume30\\a.exe", L"\\Device\\HarddiskVolume30\\a.exe"},
        {L"\\Device\\Harddisk", L"\\Device\\Harddisk"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        // A copy, because DevicePathToDrivePath rewrites its argument in place.
        std::wstring path = c.in;
        DevicePathToDrivePath(path, machine.Queries());
        EXPECT_EQ(path, c.out) << ToUtf8(c.in);
    }
}

TEST(DevicePathToDrivePath, FailedQueriesAndEmptyDeviceNamesAreSkipped) {
    FakeMachine machine;
    // A's empty name must not count as a prefix, which every path would fit. B to F and H onward
    // have no entry, so their queries fail. The second path stays as it is.
    machine.devices = {{L'A', L""}, {L'G', L"\\Device\\Cdrom0"}};
    std::wstring path = L"\\Device\\Cdrom0\\setup.exe";
    DevicePathToDrivePath(path, machine.Queries());
    EXPECT_EQ(path, L"G:\\setup.exe");
    path = L"\\x.exe";
    DevicePathToDrivePath(path, machine.Queries());
    EXPECT_EQ(path, L"\\x.exe");
}

TEST(DevicePathToDrivePath, LettersAreAskedFromAToZ) {
    std::wstring asked;
    // Only dosDevice is set, and it is all the device mapping needs here.
    ImagePathQueries queries;
    queries.dosDevice = [&](wchar_t letter) -> std::optional<std::wstring> {
        asked += letter;
        if (letter == L'Y') return L"\\Device\\V";
        return std::nullopt;
    };
    std::wstring path = L"\\Device\\V\\a.exe";
    DevicePathToDrivePath(path, queries);
    EXPECT_EQ(path, L"Y:\\a.exe");
    // Asking stops at the first match: Y answers, so Z is never queried.
    EXPECT_EQ(asked, L"ABCDEFGHIJKLMNOPQRSTUVWXY");
}

TEST(ImageFileName, IsEverythingAfterTheLastBackslashOrColon) {
    const Case cases[] = {
        {L"C:\\Windows\\explorer.exe", L"explorer.exe"},
        {L"C:explorer.exe", L"explorer.exe"},
        {L"explorer.exe", L"explorer.exe"},
        {L"C:\\explorer.exe\\a.exe", L"a.exe"},
        {L"C:\\dir\\", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(ImageFileName(c.in), c.out) << ToUtf8(c.in);
}

TEST(HasImageFileName, ComparesTheWholeFileNameWithoutRegardToCase) {
    struct NameCase {
        const wchar_t* path;
        bool matches;
    };
    const NameCase cases[] = {
        {L"C:\\Windows\\explorer.exe", true},
        {L"C:\\Windows\\EXPLORER.EXE", true},
        {L"C:\\other\\place\\Explorer.Exe", true},
        {L"explorer.exe", true},
        {L"C:\\Windows\\explorer.exe.old", false},
        {L"C:\\explorer.exe\\app.exe", false},
        {L"C:\\Windows\\myexplorer.exe", false},
        {L"C:\\Windows\\explorer.ex", false},
    };
    // Without a comparison argument, case is ignored but the whole name must match, so longer,
    // shorter and prefixed names fail. A folder with the wanted name does not count either.
    for (const NameCase& c : cases) EXPECT_EQ(HasImageFileName(c.path, L"explorer.exe"), c.matches) << ToUtf8(c.path);
}

TEST(HasImageFileName, UsesTheGivenComparison) {
    std::wstring seen;
    // Receives the path's file name as its first argument and the wanted name as its second; seen
    // keeps the first so the test can check which part was compared.
    const TextEquals equals = [&](const std::wstring& a, const std::wstring& b) {
        seen = a;
        return a == b;
    };
    // The comparison given here is case-sensitive, so A.exe no longer matches a.exe, unlike the
    // default.
    EXPECT_FALSE(HasImageFileName(L"C:\\x\\A.exe", L"a.exe", equals));
    EXPECT_EQ(seen, L"A.exe");
    EXPECT_TRUE(HasImageFileName(L"C:\\x\\a.exe", L"a.exe", equals));
}

}  // namespace
}  // namespace vorlisk
