// The .reg export: escaping, dword bit patterns, deletions, the default value, comments for what a
// .reg file cannot carry, section breaks, and the file's bytes.
#include <gtest/gtest.h>

#include "engine/base/text.h"
#include "engine/run/reg_export.h"

namespace vorlisk {
namespace {

// Every step is filed under the same box; an answer, when given, follows "= " in the comment line
// for query steps.
RecordedCall Call(std::wstring operation, std::vector<std::wstring> args, std::wstring answer = {}) {
    return {L"CheckBox1", std::move(operation), std::move(args), std::move(answer)};
}

// Converted so that a failing EXPECT_EQ prints readable lines.
std::vector<std::string> Utf8Lines(const std::vector<std::wstring>& lines) {
    std::vector<std::string> out;
    for (const std::wstring& line : lines) out.push_back(ToUtf8(line));
    return out;
}

// A dword is written as its 32-bit pattern in eight lowercase hex digits: -1 gives ffffffff and
// -2147483648 gives 80000000. An empty value name becomes @, and a deletion ends in =-.
// FindRunningImagePath without an answer shows (none), while AddHostsBlock shows no "=" at all.
TEST(RegExport, WritesValuesSectionsAndCommentsInRunOrder) {
    const std::vector<RecordedCall> calls{
        Call(L"KeyExists", {L"HKCU", L"\\Software\\A"}, L"yes"),
        Call(L"SetDword", {L"HKLM", L"\\SOFTWARE\\K", L"Zero", L"0"}),
        Call(L"SetDword", {L"HKLM", L"\\SOFTWARE\\K", L"Minus one", L"-1"}),
        Call(L"Pause", {L"100"}),
        Call(L"SetDword", {L"HKLM", L"\\SOFTWARE\\K", L"Min", L"-2147483648"}),
        Call(L"SetDword", {L"HKCU", L"\\Software\\K", L"Max", L"2147483647"}),
        Call(L"SetString", {L"HKCU", L"\\Software\\K", L"Quote \" and \\", L"C:\\Windows\\\"x\""}),
        Call(L"SetString", {L"HKCU", L"\\Software\\K", L"", L"默认 ü"}),
        Call(L"DeleteValue", {L"HKCU", L"\\Software\\K", L"Gone"}),
        Call(L"DeleteValue", {L"HKCU", L"\\Software\\K", L""}),
        Call(L"RunHidden", {L"cmd.exe /c sc config \"DiagTrack\" start= disabled"}),
        Call(L"FindRunningImagePath", {L"*\\SearchUI.exe"}),
        Call(L"AddHostsBlock", {}),
        Call(L"KillProcessByName", {L"explorer.exe"}),
        Call(L"SetDword", {L"HKLM", L"\\SOFTWARE\\K", L"Again", L"1"}),
    };
    // Sections after the first are preceded by a blank line, and the last section is closed by one
    // too. The first section follows its box's comments directly.
    const std::vector<std::string> expected{
        "Windows Registry Editor Version 5.00",
        "",
        "; about this file",
        "; Importing creates every key named in a section below, also where a step only deletes a value",
        "; (a run that deletes a value creates no key). Import with the 64-bit regedit, or with",
        "; \"reg import FILE /reg:64\", so that the keys land in the 64-bit view of the registry.",
        "; Steps that a .reg file cannot carry are comments at the place where the run makes them.",
        "",
        "; CheckBox1",
        "; CheckBox1\tKeyExists\tHKCU\t\\Software\\A\t= yes",
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\K]",
        "\"Zero\"=dword:00000000",
        "\"Minus one\"=dword:ffffffff",
        "; CheckBox1\tPause\t100",
        "\"Min\"=dword:80000000",  // a comment inside a section does not end it
        "",
        "[HKEY_CURRENT_USER\\Software\\K]",
        "\"Max\"=dword:7fffffff",
        "\"Quote \\\" and \\\\\"=\"C:\\\\Windows\\\\\\\"x\\\"\"",
        "@=\"默认 ü\"",
        "\"Gone\"=-",
        "@=-",
        "; CheckBox1\tRunHidden\tcmd.exe /c sc config \"DiagTrack\" start= disabled",
        "; CheckBox1\tFindRunningImagePath\t*\\SearchUI.exe\t= (none)",
        "; CheckBox1\tAddHostsBlock",
        "; CheckBox1\tKillProcessByName\texplorer.exe",
        "",
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\K]",  // the key changed back: a new section
        "\"Again\"=dword:00000001",
        "",
    };
    // The description text is placed as a ; comment right after the blank line under the version
    // line.
    EXPECT_EQ(Utf8Lines(RegFileLines(calls, L"about this file")), expected);
}

TEST(RegExport, WithoutRegistryStepsHasNoSection) {
    // Nine lines form the head, up to the box's own comment line, and each step adds one comment.
    // With no section, no closing blank line is written.
    const auto lines = RegFileLines({Call(L"Is64BitOs", {}, L"no"), Call(L"RemoveHostsBlock", {})}, L"d");
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(ToUtf8(lines[9]), "; CheckBox1\tIs64BitOs\t= no");
    EXPECT_EQ(ToUtf8(lines[10]), "; CheckBox1\tRemoveHostsBlock");
}

TEST(RegExport, BytesAreUtf16LittleEndianWithByteOrderMarkAndCrLf) {
    using namespace std::string_literals;
    // The order mark comes first, every character takes two bytes low byte first, and every line,
    // the last one and an empty one included, ends in CR LF.
    EXPECT_EQ(RegFileBytes({L"a", L""}), "\xFF\xFE" "a\0\r\0\n\0\r\0\n\0"s);
    // Outside the basic plane: a surrogate pair, whatever the width of wchar_t.
    EXPECT_EQ(RegFileBytes({FromUtf8("关\xF0\x9F\x98\x80")}), "\xFF\xFE" "\x73\x51" "\x3D\xD8\x00\xDE" "\r\0\n\0"s);
}

}  // namespace
}  // namespace vorlisk
