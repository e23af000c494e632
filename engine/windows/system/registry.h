// Registry writes, deletions and tests below HKLM and HKCU. Windows builds only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "engine/model/tweak.h"
#include "engine/windows/base/registry_keys.h"

namespace vorlisk {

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
