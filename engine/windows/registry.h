// Registry writes, deletions and tests below HKLM and HKCU. Windows builds only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "engine/tweak.h"

namespace vorlisk {

// An open registry key, closed when it goes out of scope. Never flushed: the system writes it back.
class RegKey {
public:
    RegKey() = default;
    ~RegKey();
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    // Open (or create, with every missing key along the path) `path` below `root` with full
    // access in the process's own registry view. `path` may carry one leading backslash.
    bool Create(RegistryRoot root, const std::wstring& path);
    // Without creation; the system's status (ERROR_SUCCESS when open).
    LONG Open(RegistryRoot root, const std::wstring& path);
    // Without creation, for reading values only (KEY_QUERY_VALUE); the system's status.
    LONG OpenToQuery(RegistryRoot root, const std::wstring& path);

    bool IsOpen() const { return key_ != nullptr; }
    HKEY Get() const { return key_; }

private:
    void Close();
    HKEY key_ = nullptr;
};

HKEY RootKey(RegistryRoot root);

// False when the key can be neither opened nor created. A value that cannot be written into the
// opened key raises ActionError("Failed to set data for '<name>'").
bool WriteRegDword(RegistryRoot root, const std::wstring& path, const std::wstring& name, std::int32_t value);
bool WriteRegString(RegistryRoot root, const std::wstring& path, const std::wstring& name, const std::wstring& text);

enum class DeleteResult { Deleted, KeyMissing, ValueMissing, Refused };
// Never creates the key. Refused: the key exists but cannot be opened for writing, or the value
// exists and could not be deleted.
DeleteResult DeleteRegValue(RegistryRoot root, const std::wstring& path, const std::wstring& name);

// True when the HKCU key opens with full access; never creates it.
bool HkcuKeyExists(const std::wstring& path);

}  // namespace vorlisk
