/*
 * Reads the current state of a target for each kind it knows: ReadTarget picks the read by the
 * target's kind, and this file itself holds the registry value read and the hosts file reads,
 * while the service, task, package, firewall and hibernation reads live beside it. The registry
 * read opens the key for querying values only and grows its buffer until the whole value fits. The
 * hosts reads tell a file that is not there (absent) from one that cannot be read (unreadable).
 */
#include "engine/windows/reads/target_reads.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "engine/hosts/hosts_block.h"
#include "engine/windows/base/file_bytes.h"
#include "engine/windows/base/registry_keys.h"
#include "engine/windows/base/system_facts.h"

namespace vorlisk {

TargetState ReadRegistryValue(RegistryRoot root, const std::wstring& path, const std::wstring& name) {
    LONG opened = ERROR_SUCCESS;
    const RegKey key = OpenRegKey(root, path, KEY_QUERY_VALUE, opened);
    // Only a key that is not there is absent; every other failure to open, access denied included,
    // reads as unreadable.
    if (opened == ERROR_FILE_NOT_FOUND) return Absent();
    if (opened != ERROR_SUCCESS) return Unreadable();
    // Most values fit the first buffer; a larger one is asked again at the size the system names,
    // and again if it grew in between.
    std::string bytes(256, '\0');
    for (int attempt = 0; attempt < 16; ++attempt) {
        DWORD type = REG_NONE;
        DWORD size = static_cast<DWORD>(bytes.size());
        const LONG status =
            RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size);
        if (status == ERROR_SUCCESS) {
            bytes.resize(size);
            return ValueState({type, std::move(bytes)});
        }
        if (status == ERROR_FILE_NOT_FOUND) return Absent();
        if (status != ERROR_MORE_DATA) return Unreadable();
        // Takes the size the system names, or double the buffer if that is larger. Example: a
        // 1000-byte value fails at 256 with size 1000, so the buffer becomes max(1000, 512) = 1000
        // and the next call fits. After 16 tries of a value that keeps growing, the read gives up
        // as unreadable.
        bytes.assign(std::max<std::size_t>(size, bytes.size() * 2), '\0');
    }
    return Unreadable();
}

std::optional<std::string> ReadHostsFile(bool& missing) {
    DWORD error = 0;
    std::optional<std::string> bytes = ReadWholeFile(HostsFilePath(), error);
    // Set only when the read failed with not found; a read that succeeded or failed otherwise
    // leaves it false.
    missing = !bytes && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND);
    return bytes;
}

TargetState ReadHostsBlock() {
    bool missing = false;
    const std::optional<std::string> bytes = ReadHostsFile(missing);
    if (!bytes) return missing ? Absent() : Unreadable();
    // A hosts file that reads but holds no block is absent, the same answer as no file.
    return HoldsHostsBlock(*bytes) ? Word(L"present") : Absent();
}

TargetState ReadTarget(const Target& target) {
    switch (target.kind) {
    case TargetKind::Value: return ReadRegistryValue(target.root, target.path, target.name);
    case TargetKind::Hosts: return ReadHostsBlock();
    case TargetKind::Service: return ReadServiceStart(target.path);
    case TargetKind::Task: return ReadTaskEnabled(target.path);
    case TargetKind::Package: return ReadPackage(target.path);
    case TargetKind::Rule: return ReadFirewallRule(target.path);
    case TargetKind::Hibernation: return ReadHibernation();
    }
    // Reached only by a kind the switch does not name.
    return Unreadable();
}

}  // namespace vorlisk
