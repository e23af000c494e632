// The real restore client and registry behind engine/run/restore_point.h, and the COM set-up that
// the system restore service needs of its callers. Its record file lies in the journal folder:
// engine/windows/journal/restore_point_record.h. Windows builds only.
#pragma once

#include <windows.h>
#include <srrestoreptapi.h>

#include <string>

#include "engine/run/restore_point.h"
#include "engine/windows/base/handle.h"

namespace vorlisk {

// COM for the calling thread (`apartment`: a COINIT_ value), then the process's COM security, so
// that the system restore service (System, LocalService, NetworkService) may call back into this
// process. Must come before anything is marshalled. False when the security could not be set.
bool InitializeCom(DWORD apartment);

// SRSetRestorePointA of SrClient.dll, loaded by full path once, for both the begin and the end.
class SrClientRestorePoints : public RestorePointClient {
public:
    SrClientRestorePoints();  // SrClient.dll of the System folder
    explicit SrClientRestorePoints(const std::wstring& libraryPath);

    // APPLICATION_INSTALL, described as "Restore Point".
    std::optional<std::int64_t> Begin() override;
    void End(std::int64_t sequence) noexcept override;

private:
    using SetRestorePoint = BOOL(WINAPI*)(PRESTOREPOINTINFOA, PSTATEMGRSTATUS);

    Library library_;
    SetRestorePoint setRestorePoint_ = nullptr;
};

// HKLM in the 64-bit view on a 64-bit system: the one the restore service reads.
class NativeMachineRegistry : public MachineRegistry {
public:
    ValueRead Read(const std::wstring& path, const std::wstring& name) override;
    bool Write(const std::wstring& path, const std::wstring& name, const StoredValue& value) override;
    bool DeleteValue(const std::wstring& path, const std::wstring& name) override;
    bool DeleteKeyIfEmpty(const std::wstring& path) override;
};

}  // namespace vorlisk
