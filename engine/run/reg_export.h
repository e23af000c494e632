// The registry steps of a run as a file that regedit and `reg import` read, for administrators who
// review or import by hand. Portable: it turns the calls a RecordingSystem recorded (the plan) into
// the file; the plan's order is the file's order.
#pragma once

#include <string>
#include <vector>

#include "engine/run/recording_system.h"

namespace vorlisk {

// The file's lines, without line ends: the "Windows Registry Editor Version 5.00" header, an empty
// line, comment lines saying what importing does and how (the `description` first), then the
// registry steps. A section starts whenever the key changes and ends with an empty line; values
// are written as dword:xxxxxxxx (two's complement), "text" with \ and " escaped, or - (deleted),
// the default value as @. Each tweak's steps begin with a comment naming its box. A query is a comment with its answer; every step a .reg file cannot
// carry (commands, pauses, the hosts block, ending a process) is a comment at its place.
std::vector<std::wstring> RegFileLines(const std::vector<RecordedCall>& calls, const std::wstring& description);

// The lines as the file's bytes: UTF-16LE with a byte-order mark, each line ended by CR LF.
std::string RegFileBytes(const std::vector<std::wstring>& lines);

// A value's name or string data between quotes, with backslash and quote escaped.
std::wstring RegQuoted(const std::wstring& text);

}  // namespace vorlisk
