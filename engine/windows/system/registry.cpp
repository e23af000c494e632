/*
 * Writes, deletes and tests registry values through registry_keys.h. Both writes open or create
 * the key. They return false only when that fails, and throw ActionError when the value itself
 * cannot be set. DeleteRegValue opens the key with full access and sorts its outcome into
 * DeleteResult. HkcuKeyExists uses the same kind of open as a test.
 */
#include "engine/windows/system/registry.h"

#include "engine/base/text.h"
#include "engine/model/system.h"
#include "engine/windows/base/registry_keys.h"

namespace vorlisk {

namespace {

// The name is converted to UTF-8 for the message.
[[noreturn]] void FailedToSetData(const std::wstring& name) {
    throw ActionError("Failed to set data for '" + ToUtf8(name) + "'");
}

// size is in bytes, not characters.
void SetValue(HKEY key, const std::wstring& name, DWORD type, const void* data, DWORD size) {
    if (RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size) != ERROR_SUCCESS)
        FailedToSetData(name);
}

}  // namespace

bool WriteRegDword(RegistryRoot root, const std::wstring& path, const std::wstring& name, std::int32_t value) {
    const RegKey key = CreateRegKey(root, path);
    if (!key) return false;
    // Two's complement, little-endian: exactly the bytes of the 32-bit value on Windows.
    const DWORD data = static_cast<DWORD>(value);
    SetValue(key.Get(), name, REG_DWORD, &data, sizeof data);
    return true;
}

bool WriteRegString(RegistryRoot root, const std::wstring& path, const std::wstring& name, const std::wstring& text) {
    const RegKey key = CreateRegKey(root, path);
    if (!key) return false;
    // The terminating null belongs to the data.
    const DWORD size = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    // For "abc" the size is (3 + 1) × 2 = 8 bytes: six of text and two of the null.
    SetValue(key.Get(), name, REG_SZ, text.c_str(), size);
    return true;
}

DeleteResult DeleteRegValue(RegistryRoot root, const std::wstring& path, const std::wstring& name) {
    LONG status = ERROR_SUCCESS;
    // Full access is asked for, so a key that can be read but not written comes back Refused.
    const RegKey key = OpenRegKey(root, path, KEY_ALL_ACCESS, status);
    if (status != ERROR_SUCCESS)
        return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND ? DeleteResult::KeyMissing
                                                                                 : DeleteResult::Refused;
    DWORD type = 0, size = 0;
    // Queried only to learn whether the value exists. Any failure of the query reports
    // ValueMissing.
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return DeleteResult::ValueMissing;
    return RegDeleteValueW(key.Get(), name.c_str()) == ERROR_SUCCESS ? DeleteResult::Deleted : DeleteResult::Refused;
}

bool HkcuKeyExists(const std::wstring& path) {
    LONG status = ERROR_SUCCESS;
    // Only the status is used. A key that exists but refuses full access reads as absent.
    const RegKey key = OpenRegKey(RegistryRoot::HKCU, path, KEY_ALL_ACCESS, status);
    return status == ERROR_SUCCESS;
}

}  // namespace vorlisk
