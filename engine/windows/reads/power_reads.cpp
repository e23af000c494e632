// Hibernation as powercfg /hibernate sets it: whether the system keeps a hibernation file.
#include <windows.h>
#include <powrprof.h>

#include "engine/model/target_answers.h"
#include "engine/windows/base/handle.h"
#include "engine/windows/base/proc_address.h"
#include "engine/windows/base/system_facts.h"
#include "engine/windows/reads/target_read_parts.h"
#include "engine/windows/reads/target_reads.h"

namespace vorlisk {

TargetState ReadHibernation(const std::wstring& libraryPath) {
    if (libraryPath.empty()) return Unreadable();
    // By full path, its own imports from the System folder only: the program may run elevated from
    // a folder that holds planted copies.
    const Library library(LoadLibraryExW(libraryPath.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    using GetCapabilities = BOOLEAN(WINAPI*)(PSYSTEM_POWER_CAPABILITIES);
    const auto getCapabilities = ProcAddress<GetCapabilities>(library.Get(), "GetPwrCapabilities");
    if (!getCapabilities) return Unreadable();
    SYSTEM_POWER_CAPABILITIES capabilities{};
    if (!getCapabilities(&capabilities)) return HibernationState(std::nullopt);
    return HibernationState(capabilities.HiberFilePresent != FALSE);
}

// powrprof.dll is no known DLL: loaded at run time rather than imported, so never from beside the program.
TargetState ReadHibernation() {
    const std::wstring system = GetSystemDir();
    return ReadHibernation(system.empty() ? std::wstring() : system + L"\\powrprof.dll");
}

}  // namespace vorlisk
