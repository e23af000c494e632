#include "engine/windows/reads/prior_reads.h"

#include <windows.h>

#include <vector>

#include "engine/windows/base/handle.h"
#include "engine/windows/base/registry_keys.h"

namespace vorlisk {

namespace {

enum class Level { Exists, Missing, Unknown };

Level LevelOf(RegistryRoot root, const std::wstring& level) {
    LONG status = ERROR_SUCCESS;
    const RegKey key = OpenRegKey(root, level, KEY_QUERY_VALUE, status);
    if (status == ERROR_SUCCESS || status == ERROR_ACCESS_DENIED) return Level::Exists;  // refused, yet there
    return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND ? Level::Missing : Level::Unknown;
}

}  // namespace

std::optional<std::wstring> DeepestExistingKey(RegistryRoot root, const std::wstring& path) {
    // Where a level exists, so do all above it: the whole path is tried first (the usual answer),
    // then the levels are halved, a few opens instead of one per level.
    std::vector<std::size_t> ends;  // the end of each level in `path`
    for (std::size_t end = path.find(L'\\', 1); end != std::wstring::npos; end = path.find(L'\\', end + 1))
        ends.push_back(end);
    if (!path.empty() && path != L"\\") ends.push_back(path.size());
    std::size_t known = 0, missing = ends.size() + 1;  // levels 1..known exist; level `missing` does not
    for (std::size_t probe = ends.size(); known + 1 < missing; probe = (known + missing) / 2) {
        const Level level = LevelOf(root, path.substr(0, ends[probe - 1]));
        if (level == Level::Unknown) return std::nullopt;
        (level == Level::Exists ? known : missing) = probe;
    }
    return known == 0 ? std::wstring() : path.substr(0, ends[known - 1]);
}

ServiceDetails ReadServiceDetails(const std::wstring& service) {
    const ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return {};
    const ServiceHandle handle(OpenServiceW(manager.Get(), service.c_str(), SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS));
    if (!handle) return {};
    ServiceDetails details;
    SERVICE_DELAYED_AUTO_START_INFO delayed{};
    DWORD needed = 0;
    if (QueryServiceConfig2W(handle.Get(), SERVICE_CONFIG_DELAYED_AUTO_START_INFO, reinterpret_cast<BYTE*>(&delayed),
                             sizeof delayed, &needed))
        details.delayedStart = delayed.fDelayedAutostart != FALSE;
    SERVICE_STATUS status{};
    if (QueryServiceStatus(handle.Get(), &status))
        details.running = status.dwCurrentState != SERVICE_STOPPED && status.dwCurrentState != SERVICE_STOP_PENDING;
    return details;
}

}  // namespace vorlisk
