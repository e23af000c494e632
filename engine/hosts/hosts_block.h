// The telemetry block of the hosts file, as operations on the file's bytes. Portable: the Windows
// build reads and replaces the file (engine/windows/system/hosts_file.cpp).
//
// The file keeps its encoding: a UTF-8, UTF-16 LE or UTF-16 BE byte-order mark is kept with its
// encoding; any other file is taken as ASCII-compatible bytes (ANSI code page, UTF-8 without a
// mark), which it keeps exactly, since the markers and host lines are ASCII. Lines end at CR LF,
// CR or LF; every line written ends with CR LF. No byte outside the marked block changes, except
// that line ends become CR LF.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlisk {

inline constexpr std::string_view kHostsBeginMarker = "# [BEGIN] Vorlisk - Block Microsoft Telemetry Hosts";
inline constexpr std::string_view kHostsEndMarker = "# [END] Vorlisk - Block Microsoft Telemetry Hosts";

// The blocked host names, in ascending order of character codes.
extern const std::array<std::string_view, 69> kTelemetryHosts;

// The 144 lines appended: two empty lines, the begin marker, "0.0.0.0 host" and ":: host" for every
// host, the end marker, two empty lines.
std::vector<std::string> HostsBlockLines();

// The file's new bytes with the block appended, or nullopt (no write) when the text already holds
// the begin marker anywhere, exactly as written.
std::optional<std::string> AddHostsBlockToFile(std::string_view fileBytes);

// Whether the file holds the block as AddHostsBlockToFile looks for it: the begin marker anywhere,
// exactly as written. Such a file is left as it is by adding the block.
bool HoldsHostsBlock(std::string_view fileBytes);

// The file's new bytes without the lines from the first begin marker to the first end marker
// (whole lines, ASCII case ignored), or nullopt (no write) when there is no begin marker, no end
// marker, or the end marker is the first line. An end marker above the begin marker deletes
// nothing, but the file is still rewritten.
std::optional<std::string> RemoveHostsBlockFromFile(std::string_view fileBytes);

// Receives the new bytes in file order, so that a caller can write them without first gathering a
// copy of the file: Open once, with their total size, then the pieces, which may view fileBytes.
class ByteSink {
public:
    virtual void Open(std::size_t size) = 0;
    virtual void Append(std::string_view bytes) = 0;

protected:
    ~ByteSink() = default;
};

// The same two operations, handing the new bytes to `out`. False (and nothing handed over) where
// the functions above give nullopt.
bool AddHostsBlockToFile(std::string_view fileBytes, ByteSink& out);
bool RemoveHostsBlockFromFile(std::string_view fileBytes, ByteSink& out);

}  // namespace vorlisk
