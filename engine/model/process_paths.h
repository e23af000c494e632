// Text rules for the image paths of running processes. Portable: the few Windows queries they
// need are passed in, so the rules run (and are tested) on any platform.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorlisk {

struct ImagePathQueries {
    // The Windows folder as the system reports it (e.g. C:\Windows); empty when unknown.
    std::function<std::wstring()> windowsFolder;
    // The text with its environment variables expanded; nullopt when the expansion failed.
    std::function<std::optional<std::wstring>(const std::wstring&)> expandEnvironment;
    // The first device name behind "X:" (e.g. \Device\HarddiskVolume3); nullopt when the query failed.
    std::function<std::optional<std::wstring>(wchar_t driveLetter)> dosDevice;
};

// Rewrites a device path (\Device\HarddiskVolume3\a.exe) to a drive path (C:\a.exe) by the first
// drive letter A-Z whose device is a whole-component prefix of the path; trims it in any case.
void DevicePathToDrivePath(std::wstring& path, const ImagePathQueries& queries);

// Cleans up a path as processes and the system report it: \SystemRoot\, \??\, bare System32\,
// %variables%, doubled backslashes, slashes and device paths; drive letter in upper case.
std::wstring NormalizeImagePath(std::wstring_view path, const ImagePathQueries& queries);

// The file-name part of a path: everything after its last backslash or colon.
std::wstring_view ImageFileName(std::wstring_view path);

using TextEquals = std::function<bool(const std::wstring&, const std::wstring&)>;

// Whether the path's file-name part equals `name` by `equals` (the Windows build passes the
// system's case-insensitive comparison); by default ASCII letters match without regard to case.
bool HasImageFileName(std::wstring_view path, std::wstring_view name, const TextEquals& equals = {});

}  // namespace vorlisk
