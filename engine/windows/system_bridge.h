// The process and hosts-file operations under names of their own. Their headers declare
// KillProcessByName, AddHostsBlock and RemoveHostsBlock in the namespace where engine/tweak.h
// declares the catalogue's step builders of the same names, so the two cannot meet in one file.
#pragma once

#include <string>

namespace vorlisk::bridge {

void KillProcessByName(const std::wstring& imageName);
std::wstring FindRunningImagePath(const std::wstring& mask);
bool AddHostsBlock();
bool RemoveHostsBlock();

}  // namespace vorlisk::bridge
