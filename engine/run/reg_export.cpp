/*
 * Turns the calls a RecordingSystem recorded into the text and bytes of a .reg file. RegFileLines
 * walks the calls in order. Value writes and deletions become lines under a [HIVE\path] section
 * header, which opens anew whenever the key changes. Every other call becomes a comment carrying
 * its plan line, and a query's comment also carries its answer. ValueName, DwordData and RegQuoted
 * spell names and data in regedit's syntax, and RegFileBytes then encodes the finished lines.
 */
#include "engine/run/reg_export.h"

#include <cstdint>
#include <cstdio>

#include "engine/base/text.h"

namespace vorlisk {

namespace {

// Any root other than HKLM is written as HKEY_CURRENT_USER; the caller appends the path right
// after this name.
std::wstring HiveName(const std::wstring& root) {
    return root == L"HKLM" ? L"HKEY_LOCAL_MACHINE" : L"HKEY_CURRENT_USER";
}

// An empty name is the key's default value, which the file writes as @.
std::wstring ValueName(const std::wstring& name) { return name.empty() ? L"@" : RegQuoted(name); }

std::wstring DwordData(const std::wstring& decimal) {
    // The catalogue's numbers are 32-bit signed; regedit wants the unsigned bit pattern.
    const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::stol(decimal)));
    wchar_t hex[9];
    // Eight hex digits plus the terminator fill the nine slots.
    std::swprintf(hex, 9, L"%08x", static_cast<unsigned>(bits));
    return std::wstring(L"dword:") + hex;
}

// The calls whose answer is appended to their comment line.
bool IsQuery(const std::wstring& operation) {
    return operation == L"KeyExists" || operation == L"Is64BitOs" || operation == L"FindRunningImagePath" ||
           operation == L"GetWindowsDir";
}

}  // namespace

// Example: a\b"c becomes "a\\b\"c", quotes included.
std::wstring RegQuoted(const std::wstring& text) {
    std::wstring quoted = L"\"";
    for (wchar_t c : text) {
        if (c == L'\\' || c == L'"') quoted += L'\\';
        quoted += c;
    }
    return quoted + L"\"";
}

std::vector<std::wstring> RegFileLines(const std::vector<RecordedCall>& calls, const std::wstring& description) {
    std::vector<std::wstring> lines{
        L"Windows Registry Editor Version 5.00",
        L"",
        L"; " + description,
        L"; Importing creates every key named in a section below, also where a step only deletes a value",
        L"; (a run that deletes a value creates no key). Import with the 64-bit regedit, or with",
        L"; \"reg import FILE /reg:64\", so that the keys land in the 64-bit view of the registry.",
        L"; Steps that a .reg file cannot carry are comments at the place where the run makes them.",
        L"",
    };
    std::wstring section;  // the open section's header; empty when none is open
    std::wstring tweak;
    for (const RecordedCall& call : calls) {
        // A comment naming the box is written each time the tweak changes, also inside an open
        // section, which it does not close.
        if (call.tweak != tweak) {
            tweak = call.tweak;
            lines.push_back(L"; " + tweak);  // whose steps follow, for the reader
        }
        const bool value = call.operation == L"SetDword" || call.operation == L"SetString" ||
                           call.operation == L"DeleteValue";
        if (!value) {
            std::wstring comment = L"; " + call.Line();
            // A query whose answer is empty shows (none).
            if (IsQuery(call.operation)) comment += L"\t= " + (call.answer.empty() ? std::wstring(L"(none)") : call.answer);
            lines.push_back(std::move(comment));
            continue;
        }
        const std::wstring header = L"[" + HiveName(call.args.at(0)) + call.args.at(1) + L"]";
        // Consecutive steps on the same key share one section; a step on another key, or returning
        // to an earlier key, opens a new header after an empty line.
        if (header != section) {
            if (!section.empty()) lines.push_back(L"");
            lines.push_back(header);
            section = header;
        }
        const std::wstring& name = call.args.at(2);
        if (call.operation == L"SetDword") lines.push_back(ValueName(name) + L"=" + DwordData(call.args.at(3)));
        else if (call.operation == L"SetString") lines.push_back(ValueName(name) + L"=" + RegQuoted(call.args.at(3)));
        else lines.push_back(ValueName(name) + L"=-");
    }
    // Closes the last section with its empty line.
    if (!section.empty()) lines.push_back(L"");
    return lines;
}

std::string RegFileBytes(const std::vector<std::wstring>& lines) {
    // The UTF-16LE byte-order mark, followed by each line and its CR LF in the same encoding.
    std::string bytes = "\xFF\xFE";
    for (const std::wstring& line : lines) {
        AppendUtf16Le(bytes, line);
        AppendUtf16Le(bytes, L"\r\n");
    }
    return bytes;
}

}  // namespace vorlisk
