// Whether an app package is installed for the user, from the user's package repository in the
// registry. Undocumented: the key is where Windows 10 keeps the packages registered for the user,
// not an interface; when it cannot be read the answer is unreadable, never a guess.
#include <windows.h>

#include "engine/model/target_answers.h"
#include "engine/windows/base/handle.h"
#include "engine/windows/reads/target_reads.h"

namespace vorlisk {

namespace {

constexpr const wchar_t* kPackageRepository =
    L"Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Repository\\Packages";

PackageAnswer ListPackages() {
    HKEY opened = nullptr;
    LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, kPackageRepository, 0, KEY_ENUMERATE_SUB_KEYS, &opened);
    if (status != ERROR_SUCCESS) return {static_cast<std::uint32_t>(status), {}};
    const RegKey key(opened);
    PackageAnswer answer;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];  // a key name has at most 255 characters
        DWORD length = 256;
        status = RegEnumKeyExW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) return answer;
        if (status != ERROR_SUCCESS) return {static_cast<std::uint32_t>(status), {}};
        answer.keyNames.emplace_back(name, length);
    }
}

}  // namespace

TargetState ReadPackage(const std::wstring& pattern) { return PackageState(ListPackages(), pattern); }

}  // namespace vorlisk
