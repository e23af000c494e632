// Deliberately without engine/tweak.h: see system_bridge.h.
#include "engine/windows/system_bridge.h"

#include "engine/windows/hosts_file.h"
#include "engine/windows/processes.h"

namespace vorlisk::bridge {

// Each call names vorlisk:: in full. Inside vorlisk::bridge, an unqualified name would find the
// bridge function itself and recurse.
void KillProcessByName(const std::wstring& imageName) { vorlisk::KillProcessByName(imageName); }
std::wstring FindRunningImagePath(const std::wstring& mask) { return vorlisk::FindRunningImagePath(mask); }
bool AddHostsBlock() { return vorlisk::AddHostsBlock(); }
bool RemoveHostsBlock() { return vorlisk::RemoveHostsBlock(); }

}  // namespace vorlisk::bridge
