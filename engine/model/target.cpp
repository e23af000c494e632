/*
 * Builds and interprets target data. It encodes registry data as bytes (DWORD little-endian,
 * REG_SZ as UTF-16LE with a terminating NUL), makes TargetState values, spells them for display,
 * and compares a read state with a wanted one. The TargetChange and CommandEffect factories fill
 * in the fixed kind and root that each catalogue declaration uses.
 */
#include "engine/model/target.h"

#include <iterator>
#include <utility>

#include "engine/base/hex.h"
#include "engine/base/text.h"

namespace vorlisk {

namespace {

// A string value's text without its terminating NULs.
std::wstring Utf16Text(const std::string& bytes) {
    std::wstring text = FromUtf16Le(bytes);
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

bool IsStringType(std::uint32_t type) { return type == kRegSz || type == kRegExpandSz; }

}  // namespace

bool SameTarget(const Target& a, const Target& b) {
    if (a.kind != b.kind) return false;
    // The root counts only for registry values; other kinds compare path and name alone, ignoring
    // ASCII case.
    if (a.kind == TargetKind::Value && a.root != b.root) return false;
    return EqualsIgnoringAsciiCase(a.path, b.path) && EqualsIgnoringAsciiCase(a.name, b.name);
}

RegistryData DwordData(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    std::string bytes;
    // Lowest byte first: 1 gives 01 00 00 00, and -1 gives FF FF FF FF.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((v >> shift) & 0xFF));
    return {kRegDword, bytes};
}

RegistryData StringData(const std::wstring& text) {
    std::string bytes;
    AppendUtf16Le(bytes, text);
    // Two zero bytes are one UTF-16 NUL terminator.
    bytes.append(2, '\0');
    return {kRegSz, bytes};
}

TargetState Word(std::wstring word) {
    TargetState state;
    state.word = std::move(word);
    return state;
}

TargetState ValueState(RegistryData data) {
    TargetState state;
    state.value = std::move(data);
    return state;
}

// Absence is a Known state carrying the word "absent", not a separate kind.
TargetState Absent() { return Word(L"absent"); }

TargetState Unreadable() {
    TargetState state;
    state.kind = TargetState::Kind::Unreadable;
    return state;
}

TargetState NotApplicable() {
    TargetState state;
    state.kind = TargetState::Kind::NotApplicable;
    return state;
}

std::wstring Spell(const TargetState& state) {
    if (state.kind == TargetState::Kind::Unreadable) return L"?";
    if (state.kind == TargetState::Kind::NotApplicable) return L"n/a";
    if (!state.value) return state.word;
    const RegistryData& data = *state.value;
    const std::wstring type = FromUtf8(RegistryTypeName(data.type));
    // A DWORD whose data is not exactly 4 bytes falls through to the hex spelling.
    if (data.type == kRegDword && data.bytes.size() == 4) {
        std::uint32_t v = 0;
        // Assembles from byte 3 down as unsigned: bytes 01 00 00 00 spell 1, and FF FF FF FF spell
        // 4294967295.
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(data.bytes[static_cast<std::size_t>(i)]);
        return type + L":" + std::to_wstring(v);
    }
    // Only REG_SZ is spelled as text; REG_EXPAND_SZ and other types are spelled as hex.
    if (data.type == kRegSz) return type + L":" + Utf16Text(data.bytes);
    return type + L":" + FromUtf8(ToHex(data.bytes));
}

const wchar_t* KindName(TargetKind kind) {
    switch (kind) {
    case TargetKind::Value: return L"value";
    case TargetKind::Hosts: return L"hosts";
    case TargetKind::Service: return L"service";
    case TargetKind::Task: return L"task";
    case TargetKind::Package: return L"package";
    case TargetKind::Rule: return L"rule";
    case TargetKind::Hibernation: return L"hibernation";
    }
    return L"?";
}

const wchar_t* ResultName(TargetResult result) {
    switch (result) {
    case TargetResult::Yes: return L"yes";
    case TargetResult::No: return L"no";
    case TargetResult::Unreadable: return L"unreadable";
    case TargetResult::NotApplicable: return L"n/a";
    }
    return L"?";
}

// Only the current state's kind is checked; the wanted state's kind is not looked at.
TargetResult Compare(const TargetState& current, const TargetState& wanted) {
    if (current.kind == TargetState::Kind::Unreadable) return TargetResult::Unreadable;
    if (current.kind == TargetState::Kind::NotApplicable) return TargetResult::NotApplicable;
    // A present value against a wanted word such as "absent", or the reverse, answers No.
    if (current.value.has_value() != wanted.value.has_value()) return TargetResult::No;
    // Words compare exactly, with case.
    if (!current.value) return current.word == wanted.word ? TargetResult::Yes : TargetResult::No;
    const RegistryData &is = *current.value, &want = *wanted.value;
    if (is.type != want.type) return TargetResult::No;
    // REG_SZ and REG_EXPAND_SZ compare as text without trailing NULs, so data with and without the
    // terminator match.
    if (IsStringType(is.type)) return Utf16Text(is.bytes) == Utf16Text(want.bytes) ? TargetResult::Yes : TargetResult::No;
    return is.bytes == want.bytes ? TargetResult::Yes : TargetResult::No;
}

TargetChange ServiceStart(std::wstring service, std::wstring startType) {
    // Non-value targets take HKLM as a fixed root, which SameTarget ignores for them; the name
    // field stays empty.
    return {{TargetKind::Service, RegistryRoot::HKLM, std::move(service), {}}, Word(std::move(startType))};
}

TargetChange TaskEnabled(std::wstring taskPath, bool enabled) {
    return {{TargetKind::Task, RegistryRoot::HKLM, std::move(taskPath), {}}, Word(enabled ? L"enabled" : L"disabled")};
}

TargetChange PackageRemoved(std::wstring pattern) {
    // Packages are the one non-value target given HKCU.
    return {{TargetKind::Package, RegistryRoot::HKCU, std::move(pattern), {}}, Absent()};
}

TargetChange RuleExists(std::wstring ruleName, bool present) {
    return {{TargetKind::Rule, RegistryRoot::HKLM, std::move(ruleName), {}}, present ? Word(L"present") : Absent()};
}

TargetChange HibernationOn(bool on) {
    return {{TargetKind::Hibernation, RegistryRoot::HKLM, {}, {}}, Word(on ? L"on" : L"off")};
}

// Each factory pairs its kind with the path the CommandEffect comment on that kind describes.
CommandEffect StopsService(std::wstring service) { return {CommandEffect::Kind::StopsService, std::move(service)}; }
CommandEffect DeletesFolder(std::wstring folder) { return {CommandEffect::Kind::DeletesFolder, std::move(folder)}; }
CommandEffect DeletesFiles(std::wstring mask) { return {CommandEffect::Kind::DeletesFiles, std::move(mask)}; }
CommandEffect DeletesClassesKey(std::wstring path) { return {CommandEffect::Kind::DeletesClassesKey, std::move(path)}; }
CommandEffect UninstallsOneDrive(std::wstring setupProgram) {
    return {CommandEffect::Kind::UninstallsOneDrive, std::move(setupProgram)};
}

}  // namespace vorlisk
