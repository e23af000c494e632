/*
 * A System that changes nothing: each operation appends a RecordedCall tagged with the current
 * tweak, and each question is answered from the DescribedMachine, its answer stored on that call.
 * Tests can mark a call, by its index, to fail or to throw. Target states, existing keys,
 * services, firewall rules and the hosts file are read from the same description, with fixed
 * defaults for whatever it leaves out.
 */
#include "engine/run/recording_system.h"

#include <algorithm>

#include "engine/base/file_mask.h"
#include "engine/base/text.h"
#include "engine/run/run.h"

namespace vorlisk {

// Tab-separated tweak, operation and arguments; the stored answer is not part of the line. A
// SetDword reads: tweak, SetDword, HKLM, \A, X, 1.
std::wstring RecordedCall::Line() const {
    std::wstring line = tweak + L"\t" + operation;
    for (const std::wstring& arg : args) line += L"\t" + arg;
    return line;
}

RecordingSystem::RecordingSystem(DescribedMachine machine) : machine_(std::move(machine)) {}

// The index is the call's 0-based position among all calls, questions included. A Throw injection
// throws after the call is recorded; any other injection returns false, which Pause,
// KillProcessByName and the questions ignore.
bool RecordingSystem::Record(const wchar_t* operation, std::vector<std::wstring> args) {
    const std::size_t index = calls_.size();
    calls_.push_back({current_, operation, std::move(args)});
    auto injected = injections_.find(index);
    if (injected == injections_.end()) return true;
    if (injected->second == Injection::Throw)
        throw ActionError("injected error at call " + std::to_string(index));
    return false;
}

bool RecordingSystem::SetDword(RegistryRoot root, const std::wstring& path, const std::wstring& name,
                               std::int32_t value) {
    return Record(L"SetDword", {RootName(root), path, name, std::to_wstring(value)});
}

bool RecordingSystem::SetString(RegistryRoot root, const std::wstring& path, const std::wstring& name,
                                const std::wstring& text) {
    return Record(L"SetString", {RootName(root), path, name, text});
}

bool RecordingSystem::DeleteValue(RegistryRoot root, const std::wstring& path, const std::wstring& name) {
    return Record(L"DeleteValue", {RootName(root), path, name});
}

// Who the command runs as is not recorded.
bool RecordingSystem::RunHidden(const std::wstring& commandLine, RunAs) {
    return Record(L"RunHidden", {commandLine});
}

void RecordingSystem::Pause(std::uint32_t milliseconds) { Record(L"Pause", {std::to_wstring(milliseconds)}); }

void RecordingSystem::KillProcessByName(const std::wstring& imageName) { Record(L"KillProcessByName", {imageName}); }

bool RecordingSystem::AddHostsBlock() { return Record(L"AddHostsBlock", {}); }

bool RecordingSystem::RemoveHostsBlock() { return Record(L"RemoveHostsBlock", {}); }

// An exact match ignoring ASCII case against existingHkcuKeys only; a subkey is not inferred from
// its parent.
bool RecordingSystem::KeyExists(const std::wstring& hkcuPath) {
    Record(L"KeyExists", {L"HKCU", hkcuPath});
    bool exists = false;
    for (const std::wstring& key : machine_.existingHkcuKeys)
        if (EqualsIgnoringAsciiCase(key, hkcuPath)) exists = true;
    calls_.back().answer = exists ? L"yes" : L"no";
    return exists;
}

// The first running image in description order that matches wins; the answer is set only on a
// match.
std::wstring RecordingSystem::FindRunningImagePath(const std::wstring& mask) {
    Record(L"FindRunningImagePath", {mask});
    for (const std::wstring& image : machine_.runningImages)
        if (MatchesMask(image, mask)) return calls_.back().answer = image;
    return {};
}

bool RecordingSystem::Is64BitOs() {
    Record(L"Is64BitOs", {});
    calls_.back().answer = machine_.is64BitOs ? L"yes" : L"no";
    return machine_.is64BitOs;
}

std::wstring RecordingSystem::GetWindowsDir() {
    Record(L"GetWindowsDir", {});
    return calls_.back().answer = machine_.windowsDir;
}

// The first described target that SameTarget matches decides; otherwise a service or task is n/a,
// hibernation is on, and anything else is absent.
TargetState DescribedState(const std::vector<KnownTarget>& targets, const Target& target) {
    for (const KnownTarget& known : targets)
        if (SameTarget(known.target, target)) return known.state;
    switch (target.kind) {
    case TargetKind::Service:
    case TargetKind::Task: return NotApplicable();
    case TargetKind::Hibernation: return Word(L"on");
    default: return Absent();
    }
}

// A prefix match that ends at a backslash, ignoring ASCII case: \A\B\C is below \A\B, \A\BC is
// not.
bool AtOrBelowKey(const std::wstring& path, const std::wstring& key) {
    return path.size() >= key.size() && EqualsIgnoringAsciiCase(path.substr(0, key.size()), key) &&
           (path.size() == key.size() || path[key.size()] == L'\\');
}

TargetState RecordingSystem::ReadTarget(const Target& target) { return DescribedState(machine_.targets, target); }

// Known keys for the root are the described keys, the HKCU keys for HKCU, and the path of each
// value target whose state carries a value.
std::optional<std::wstring> RecordingSystem::DeepestExistingKey(RegistryRoot root, const std::wstring& path) {
    std::vector<std::wstring> keys;
    for (const auto& [keyRoot, key] : machine_.existingKeys)
        if (keyRoot == root) keys.push_back(key);
    if (root == RegistryRoot::HKCU) keys.insert(keys.end(), machine_.existingHkcuKeys.begin(), machine_.existingHkcuKeys.end());
    for (const KnownTarget& known : machine_.targets)
        if (known.target.kind == TargetKind::Value && known.target.root == root && known.state.value)
            keys.push_back(known.target.path);
    std::wstring deepest;
    // Tries each level of the path in turn: for \A\B\C, \A then \A\B then \A\B\C, stopping at the
    // first level that no known key lies at or below. An unknown first level returns an empty
    // string, not nothing.
    for (std::size_t end = path.find(L'\\', 1);; end = path.find(L'\\', end + 1)) {
        const std::wstring level = path.substr(0, end);
        const bool exists = std::any_of(keys.begin(), keys.end(), [&](const std::wstring& key) { return AtOrBelowKey(key, level); });
        if (!exists) break;
        deepest = level;
        if (end == std::wstring::npos) break;
    }
    return deepest;
}

// A service the description leaves out gets default details.
ServiceDetails RecordingSystem::ReadServiceDetails(const std::wstring& service) {
    const auto found = machine_.services.find(service);
    return found == machine_.services.end() ? ServiceDetails{} : found->second;
}

std::optional<std::vector<FirewallRuleRecord>> RecordingSystem::ReadRules(const std::wstring& name) {
    const auto found = machine_.rules.find(name);
    // A rule name the description leaves out gives an empty list; nothing comes back only when it
    // was described as unreadable.
    return found == machine_.rules.end() ? std::vector<FirewallRuleRecord>{} : found->second;
}

std::optional<std::string> RecordingSystem::ReadHostsFile(bool& missing) {
    // missing is set exactly when the description has no hosts file, and that same nothing is
    // returned.
    missing = !machine_.hostsFile;
    return machine_.hostsFile;
}

}  // namespace vorlisk
