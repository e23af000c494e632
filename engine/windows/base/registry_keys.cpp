/*
 * Turns a RegistryRoot into HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER and opens or creates a key
 * under it, after removing one leading backslash from the path. A failed creation returns an empty
 * RegKey. A failed open returns an empty RegKey and leaves the system's status in `status`.
 */
#include "engine/windows/base/registry_keys.h"

namespace vorlisk {

namespace {

std::wstring WithoutLeadingBackslash(const std::wstring& path) {
    return !path.empty() && path.front() == L'\\' ? path.substr(1) : path;
}

}  // namespace

// Every root other than HKLM maps to HKEY_CURRENT_USER.
HKEY RootKey(RegistryRoot root) { return root == RegistryRoot::HKLM ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

RegKey CreateRegKey(RegistryRoot root, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(RootKey(root), WithoutLeadingBackslash(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return {};
    return RegKey(key);
}

RegKey OpenRegKey(RegistryRoot root, const std::wstring& path, REGSAM access, LONG& status) {
    HKEY key = nullptr;
    status = RegOpenKeyExW(RootKey(root), WithoutLeadingBackslash(path).c_str(), 0, access, &key);
    return RegKey(status == ERROR_SUCCESS ? key : nullptr);
}

}  // namespace vorlisk
