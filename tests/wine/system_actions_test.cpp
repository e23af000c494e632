// The system queries and start-up steps with Wine's real API.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "engine/windows/base/safe_start.h"
#include "engine/windows/base/system_facts.h"
#include "wine_test_support.h"

namespace vorlisk {
namespace {

TEST(SystemQueries, FoldersAsTheSystemReportsThemWithoutTrailingBackslash) {
    const std::wstring windows = GetWindowsDir();
    const std::wstring system = GetSystemDir();
    EXPECT_EQ(_wcsicmp(windows.c_str(), L"C:\\windows"), 0) << windows.c_str();
    EXPECT_EQ(_wcsicmp(system.c_str(), L"C:\\windows\\system32"), 0) << system.c_str();
}

TEST(SystemQueries, Is64BitUnderWine64) { EXPECT_TRUE(Is64BitOs()); }

bool PrivilegeEnabled(const wchar_t* name) {
    LUID luid;
    if (!LookupPrivilegeValueW(nullptr, name, &luid)) return false;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    DWORD size = 0;
    GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    bool enabled = false;
    if (GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) {
        const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
        for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
            const LUID_AND_ATTRIBUTES& p = privileges->Privileges[i];
            if (p.Luid.LowPart == luid.LowPart && p.Luid.HighPart == luid.HighPart)
                enabled = (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
        }
    }
    CloseHandle(token);
    return enabled;
}

TEST(StartUp, SafeStartEnablesPrivilegesAndLeavesNothingToPlantBesideTheProgram) {
    SafeStart();
    // The privileges that a reboot and the ending of other users' processes need.
    EXPECT_TRUE(PrivilegeEnabled(L"SeShutdownPrivilege"));
    EXPECT_TRUE(PrivilegeEnabled(L"SeDebugPrivilege"));

    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    EXPECT_EQ(_wcsicmp(current, GetSystemDir().c_str()), 0) << current;

    // A DLL beside the program is no longer found by its bare name, though it loads by full path.
    const std::wstring beside = ProgramFolder() + L"vorlisk_probe.dll";
    ASSERT_TRUE(testing::FileExists(beside));
    EXPECT_EQ(LoadLibraryW(L"vorlisk_probe.dll"), nullptr);
    const HMODULE byPath = LoadLibraryW(beside.c_str());
    EXPECT_NE(byPath, nullptr);
    if (byPath) FreeLibrary(byPath);
}

}  // namespace
}  // namespace vorlisk
