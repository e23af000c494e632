// The telemetry block in the system's hosts file. Windows builds only.
#pragma once

#include <string>

namespace vorlisk {

// engine/tweak.h declares step builders vorlisk::AddHostsBlock() and RemoveHostsBlock() with the same
// parameters: without a namespace of their own the linker would take one function for the other.
inline namespace hosts_file {

// The hosts file: the System folder followed by \drivers\etc\hosts.
std::wstring HostsFilePath();

// Both absorb every error. Their result says whether the step took effect: AddHostsBlock is false
// when the file could not be read or the block could not be saved; RemoveHostsBlock is false only
// when a block was found and the file could not be saved.
bool AddHostsBlock();
bool RemoveHostsBlock();

}  // namespace hosts_file
}  // namespace vorlisk
