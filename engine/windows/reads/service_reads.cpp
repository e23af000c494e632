// A service's start type through the service control manager, with no more access than reading needs.
#include <windows.h>

#include <vector>

#include "engine/model/target_answers.h"
#include "engine/windows/base/handle.h"
#include "engine/windows/reads/read_connections.h"
#include "engine/windows/reads/target_reads.h"

namespace vorlisk {

namespace {

// A failure that left no error code still reads as a failure.
std::uint32_t LastError() {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE;
}

ServiceAnswer QueryServiceStart(SC_HANDLE manager, const std::wstring& service) {
    const ServiceHandle handle(OpenServiceW(manager, service.c_str(), SERVICE_QUERY_CONFIG));
    if (!handle) return {LastError()};

    // One call at the documented largest size (8 KB) rather than a first call for the size: each call
    // is a round trip to the manager. Aligned for the structure.
    std::vector<std::uint64_t> buffer(8 * 1024 / sizeof(std::uint64_t));
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    DWORD size = 0;
    if (!QueryServiceConfigW(handle.Get(), config, static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t)), &size))
        return {LastError()};

    ServiceAnswer answer{0, config->dwStartType, std::nullopt};
    if (config->dwStartType == SERVICE_AUTO_START) {
        SERVICE_DELAYED_AUTO_START_INFO delayed{};
        DWORD needed = 0;
        if (QueryServiceConfig2W(handle.Get(), SERVICE_CONFIG_DELAYED_AUTO_START_INFO, reinterpret_cast<BYTE*>(&delayed),
                                 sizeof delayed, &needed))
            answer.delayedAuto = delayed.fDelayedAutostart != FALSE;
    }
    return answer;
}

}  // namespace

TargetState ReadServiceStart(const std::wstring& service) {
    ServiceHandle own;
    ReadConnections* kept = ReadConnections::Current();
    ServiceHandle& manager = kept ? kept->serviceManager : own;
    if (!manager) manager.Reset(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return ServiceStartState({LastError()});
    const TargetState state = ServiceStartState(QueryServiceStart(manager.Get(), service));
    // The manager may have gone since: a read that failed connects anew next time.
    if (state.kind == TargetState::Kind::Unreadable) manager.Reset();
    return state;
}

}  // namespace vorlisk
