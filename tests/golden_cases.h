// The command lines of the golden plan transcripts in tests/golden/. Shared by the native test and
// the Windows test that runs vorlisk-cli.exe under Wine, so both builds are held to the same bytes.
#pragma once

#include <string>
#include <vector>

namespace vorlisk {

struct GoldenCase {
    const char* file;
    std::vector<const wchar_t*> args;

    std::vector<std::wstring> Args() const { return {args.begin(), args.end()}; }
};

inline const std::vector<GoldenCase> kGoldenCases{
    {"tracking_apply_x64.txt", {L"plan"}},
    {"tracking_undo_x64.txt", {L"plan", L"--undo"}},
    {"tracking_apply_x86.txt", {L"plan", L"--os", L"x86"}},
    {"tracking_undo_x86.txt", {L"plan", L"--undo", L"--os", L"x86"}},
    {"all_apply_x64.txt", {L"plan", L"--select", L"all"}},
    {"all_undo_x64.txt", {L"plan", L"--select", L"all", L"--undo"}},
    {"machine_apply_x86.txt",
     {L"plan", L"--select", L"CheckBox8,CheckBox35,CheckBox114,CheckBox130", L"--os", L"x86", L"--running",
      L"C:\\Windows\\SystemApps\\Microsoft.Windows.Cortana_cw5n1h2txyewy\\SearchUI.exe", L"--existing-key",
      L"HKCU\\SOFTWARE\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppContainer\\Storage\\"
      L"microsoft.microsoftedge_8wekyb3d8bbwe\\MicrosoftEdge\\Main",
      L"--windows-dir", L"D:\\Windows"}},
    {"machine_undo_x86.txt",
     {L"plan", L"--undo", L"--select", L"CheckBox8,CheckBox35,CheckBox114,CheckBox130", L"--os", L"x86", L"--running",
      L"C:\\Windows\\SystemApps\\Microsoft.Windows.Cortana_cw5n1h2txyewy\\SearchUI.exe", L"--existing-key",
      L"HKCU\\SOFTWARE\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppContainer\\Storage\\"
      L"microsoft.microsoftedge_8wekyb3d8bbwe\\MicrosoftEdge\\Main",
      L"--windows-dir", L"D:\\Windows"}},
};

}  // namespace vorlisk
