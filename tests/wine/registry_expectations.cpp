// Reads plan lines (vorlisk-cli plan output) on standard input and checks that every registry value
// the plan writes or deletes is now in the state its last SetDword/SetString/DeleteValue prescribes.
// Prints each mismatch; exit 0 when all match, 1 otherwise, 2 when the plan holds no registry step.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/text.h"
#include "wine_test_support.h"

namespace {

// The final state one registry value must be in. It stays Absent unless a SetDword or SetString
// step sets it; dword and text are read only for their own kind.
struct Expected {
    std::wstring root, path, name;
    enum { Dword, String, Absent } kind = Absent;
    DWORD dword = 0;
    std::wstring text;
};

// The value named for a mismatch line as root, path and quoted name in UTF-8, for example
// HKLM\Software\X "Name".
std::string Describe(const Expected& e) {
    return vorlisk::ToUtf8(e.root + e.path + L" \"" + e.name + L"\"");
}

}  // namespace

int wmain() {
    // Binary mode passes the input bytes to the UTF-8 decoding without any conversion by the C
    // runtime.
    _setmode(_fileno(stdin), _O_BINARY);
    const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    std::map<std::wstring, Expected> expected;  // last step per value wins
    std::istringstream lines(input);
    std::string raw;
    while (std::getline(lines, raw)) {
        // The fields are f[1] the step, f[2] the root, f[3] the path, f[4] the value name and, for
        // writes, f[5] the data. Lines with other steps or other field counts are skipped.
        const std::vector<std::wstring> f = vorlisk::testing::TabFields(vorlisk::FromUtf8(raw));
        if (f.size() < 5) continue;
        Expected e{f[2], f[3], f[4]};
        if (f[1] == L"SetDword" && f.size() == 6) {
            e.kind = Expected::Dword;
            // std::stol reads the field as a decimal number, and the cast keeps its low 32 bits,
            // so "-1" becomes 0xFFFFFFFF. A field that is not a number throws and ends the
            // program.
            e.dword = static_cast<DWORD>(std::stol(f[5]));
        } else if (f[1] == L"SetString" && f.size() == 6) {
            e.kind = Expected::String;
            e.text = f[5];
        } else if (f[1] == L"DeleteValue" && f.size() == 5) {
            e.kind = Expected::Absent;
        } else {
            continue;
        }
        // The key is lowered in ASCII, with a tab between the path and the name. Steps on the same
        // value that differ only in case therefore collapse into one entry, and the later step
        // replaces the earlier one.
        expected[vorlisk::testing::AsciiLowered(e.root + e.path + L"\t" + e.name)] = e;
    }
    if (expected.empty()) {
        std::cout << "no registry step in the plan\n";
        return 2;
    }
    int mismatches = 0;
    for (const auto& [id, e] : expected) {
        // Any root other than "HKLM" is read from HKCU.
        const HKEY root = e.root == L"HKLM" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        HKEY key = nullptr;
        DWORD type = 0, size = 0;
        std::vector<BYTE> data;
        bool present = false;
        // Paths start with a backslash, which RegOpenKeyExW does not accept, so the first
        // character is dropped.
        if (RegOpenKeyExW(root, e.path.substr(1).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
            // The first query only learns the size; the second fills the buffer, and the resize
            // after it trims the vector to the size actually returned.
            if (RegQueryValueExW(key, e.name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
                data.resize(size);
                present = RegQueryValueExW(key, e.name.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
                data.resize(size);
            }
            RegCloseKey(key);
        }
        bool ok = false;
        switch (e.kind) {
        case Expected::Absent: ok = !present; break;
        case Expected::Dword:
            // Exactly 4 bytes are required before they are read as a DWORD.
            ok = present && type == REG_DWORD && size == 4 && *reinterpret_cast<const DWORD*>(data.data()) == e.dword;
            break;
        case Expected::String: {
            const std::wstring withNull = e.text + L'\0';
            // Exactly one terminating null is allowed: "Off" must be stored in 8 bytes, three
            // characters plus the null at 2 bytes each.
            ok = present && type == REG_SZ && size == withNull.size() * sizeof(wchar_t) &&
                 std::wstring(reinterpret_cast<const wchar_t*>(data.data()), withNull.size()) == withNull;
            break;
        }
        }
        if (!ok) {
            ++mismatches;
            std::cout << "MISMATCH " << Describe(e) << ": expected "
                      << (e.kind == Expected::Absent ? "absent" : e.kind == Expected::Dword ? "REG_DWORD" : "REG_SZ")
                      << ", found " << (present ? "type " + std::to_string(type) + " size " + std::to_string(size) : "absent")
                      << '\n';
        }
    }
    std::cout << expected.size() << " registry values checked, " << mismatches << " mismatches\n";
    // 0 when every value matches and 1 when any does not; the code 2 for a plan without registry
    // steps is returned earlier.
    return mismatches == 0 ? 0 : 1;
}
