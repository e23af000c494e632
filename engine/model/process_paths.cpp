#include "engine/model/process_paths.h"

#include "engine/base/text.h"

namespace vorlisk {

namespace {

bool StartsWithIgnoringAsciiCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

bool StartsWithAnyIgnoringAsciiCase(std::wstring_view text, std::initializer_list<std::wstring_view> prefixes) {
    for (std::wstring_view prefix : prefixes)
        if (StartsWithIgnoringAsciiCase(text, prefix)) return true;
    return false;
}

// With no callback the folder is empty, so the prefix rewrites below prepend only "\" or nothing.
std::wstring WindowsFolder(const ImagePathQueries& queries) {
    return queries.windowsFolder ? queries.windowsFolder() : std::wstring();
}

// One left-to-right pass: each pair of backslashes becomes one; "\\\\" thus becomes "\\".
std::wstring CollapseDoubleBackslashes(std::wstring_view path) {
    std::wstring out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        out += path[i];
        // Three backslashes in a row become two: the first is kept, the second skipped, the third
        // kept.
        if (path[i] == L'\\' && i + 1 < path.size() && path[i + 1] == L'\\') ++i;
    }
    return out;
}

}  // namespace

void DevicePathToDrivePath(std::wstring& path, const ImagePathQueries& queries) {
    if (path.empty()) return;
    path = TrimControlAndBlank(path);
    // The comparison copy always starts with a backslash, so a device name like
    // "\Device\HarddiskVolume3" also matches a path given without one.
    const bool addedBackslash = path.empty() || path.front() != L'\\';
    const std::wstring comparison = addedBackslash ? L"\\" + path : path;
    // Without the query the path is left trimmed but unconverted.
    if (!queries.dosDevice) return;
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        const std::optional<std::wstring> device = queries.dosDevice(letter);
        // An empty device name would "match" every path and cut a character too many.
        if (!device || device->empty()) continue;
        const std::size_t length = device->size();
        if (comparison.size() < length) continue;
        if (!EqualsIgnoringAsciiCase(std::wstring_view(comparison).substr(0, length), *device)) continue;
        // The device must end at a component boundary, so "\Device\HarddiskVolume3" does not match
        // "\Device\HarddiskVolume30\x.exe".
        if (comparison.size() > length && comparison[length] != L'\\') continue;
        // For "\Device\HarddiskVolume3\a.exe" the length is 23, and the rest "\a.exe" becomes
        // "C:\a.exe". If the backslash was only added to the comparison copy, the real path is one
        // character shorter, hence length - 1.
        path = std::wstring(1, letter) + L":" + path.substr(addedBackslash ? length - 1 : length);
        return;
    }
}

std::wstring NormalizeImagePath(std::wstring_view text, const ImagePathQueries& queries) {
    std::wstring path = TrimControlAndBlank(text);

    // Only the drive ("C:") of the Windows folder is taken. "\WINDOWS\x" becomes "C:\\WINDOWS\x",
    // and the doubled backslash is collapsed further down.
    if (StartsWithAnyIgnoringAsciiCase(path, {L"\\WINDOWS\\", L"WINDOWS\\"}))
        path = WindowsFolder(queries).substr(0, 2) + L"\\" + path;

    // Runs after the rule above, so a path already given a drive no longer matches. "\SYSTEM32\x"
    // becomes "C:\Windows\\SYSTEM32\x" until collapsed.
    if (StartsWithAnyIgnoringAsciiCase(path, {L"\\SYSTEM32\\", L"SYSTEM32\\", L"SYSWOW64\\", L"\\SYSWOW64\\"})) {
        std::wstring folder = WindowsFolder(queries);
        if (folder.empty() || folder.back() != L'\\') folder += L'\\';
        path = folder + path;
    }

    if (path.starts_with(L"\\??\\")) path.erase(0, 4);

    // substr(11) drops "\SYSTEMROOT" but keeps its trailing backslash: "\SystemRoot\System32\x"
    // becomes "C:\Windows" + "\System32\x".
    if (StartsWithIgnoringAsciiCase(path, L"\\SYSTEMROOT\\")) path = WindowsFolder(queries) + path.substr(11);

    if (path.starts_with(L"\\?\\")) path.erase(0, 3);

    // Only the folder part is expanded; the file name is left as it is. A bare name has an empty
    // folder, which becomes "\", so "a.exe" turns into "\a.exe".
    const std::size_t split = path.find_last_of(L"\\:");
    const std::size_t nameStart = split == std::wstring::npos ? 0 : split + 1;
    std::wstring folder = path.substr(0, nameStart);
    if (queries.expandEnvironment) {
        if (std::optional<std::wstring> expanded = queries.expandEnvironment(folder)) folder = *expanded;
    }
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    path = folder + path.substr(nameStart);

    // Collapses the doubled backslashes the prefix rewrites and the expansion may have left.
    path = CollapseDoubleBackslashes(path);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';

    // Runs after separators are unified so that device prefixes compare against backslashes only.
    DevicePathToDrivePath(path, queries);

    // Any lowercase ASCII first character is raised, e.g. "c:\x" becomes "C:\x".
    if (!path.empty() && path.front() >= L'a' && path.front() <= L'z') path.front() = static_cast<wchar_t>(path.front() - L'a' + L'A');
    return path;
}

std::wstring_view ImageFileName(std::wstring_view path) {
    const std::size_t split = path.find_last_of(L"\\:");
    return split == std::wstring_view::npos ? path : path.substr(split + 1);
}

bool HasImageFileName(std::wstring_view path, std::wstring_view name, const TextEquals& equals) {
    const std::wstring_view fileName = ImageFileName(path);
    // A custom comparison receives copies as std::wstring; without one, ASCII letters compare
    // case-insensitively.
    if (equals) return equals(std::wstring(fileName), std::wstring(name));
    return EqualsIgnoringAsciiCase(fileName, name);
}

}  // namespace vorlisk
