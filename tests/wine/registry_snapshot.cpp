// Reads plan lines (vorlisk-cli plan output) on standard input and prints, for every registry value
// that the plan writes or deletes, its type and exact bytes (or "absent"), and for every level of
// its key path whether the key exists: two snapshots compare equal exactly when a restore put every
// value and key back. Lines are sorted, letter case of the paths ignored. Exit 2 when the plan holds
// no registry step.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/text.h"
#include "engine/windows/reads/target_reads.h"
#include "wine_test_support.h"

namespace {

std::wstring Hex(const std::string& bytes) {
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring hex;
    for (const char c : bytes) {
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

std::wstring StateText(const vorlisk::TargetState& state) {
    if (state.kind == vorlisk::TargetState::Kind::Unreadable) return L"?";
    if (!state.value) return state.word;
    return L"type " + std::to_wstring(state.value->type) + L" " + Hex(state.value->bytes);
}

bool KeyExists(vorlisk::RegistryRoot root, const std::wstring& path) {
    HKEY key = nullptr;
    const LONG status = RegOpenKeyExW(root == vorlisk::RegistryRoot::HKLM ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                                      path.c_str() + 1, 0, KEY_QUERY_VALUE, &key);
    if (status == ERROR_SUCCESS) RegCloseKey(key);
    return status != ERROR_FILE_NOT_FOUND && status != ERROR_PATH_NOT_FOUND;
}

}  // namespace

int wmain() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    std::map<std::wstring, std::wstring> lines;  // by their lowercase form
    std::istringstream plan(input);
    for (std::string raw; std::getline(plan, raw);) {
        const std::vector<std::wstring> f = vorlisk::testing::TabFields(vorlisk::FromUtf8(raw));
        if (f.size() < 5 || (f[1] != L"SetDword" && f[1] != L"SetString" && f[1] != L"DeleteValue")) continue;
        const vorlisk::RegistryRoot root = f[2] == L"HKLM" ? vorlisk::RegistryRoot::HKLM : vorlisk::RegistryRoot::HKCU;
        const std::wstring& path = f[3];
        const std::wstring value = f[2] + L"\t" + path + L"\t" + f[4];
        lines[vorlisk::testing::AsciiLowered(value)] = value + L"\t" + StateText(vorlisk::ReadRegistryValue(root, path, f[4]));
        for (std::size_t end = path.find(L'\\', 1);; end = path.find(L'\\', end + 1)) {
            const std::wstring level = f[2] + L"\t" + path.substr(0, end);
            lines[vorlisk::testing::AsciiLowered(level)] = level + L"\tkey " + (KeyExists(root, path.substr(0, end)) ? L"present" : L"absent");
            if (end == std::wstring::npos) break;
        }
    }
    if (lines.empty()) {
        std::cout << "no registry step in the plan\n";
        return 2;
    }
    std::string text;
    for (const auto& [id, line] : lines) text += vorlisk::ToUtf8(line) + "\n";
    std::cout << text;
    return 0;
}
