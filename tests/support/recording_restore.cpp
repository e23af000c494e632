/*
 * Stands in for the machine a restore changes: each action goes through Record, which logs one
 * line in calls_ and looks up an injection to decide whether the action changes machine_ and what
 * it reports. Registry values, services, tasks and hibernation live as KnownTarget states in
 * machine_.targets, while keys, firewall rules, the hosts file, side files and running services
 * have their own fields. Reads go through Reader, which looks at the same machine_, so a later
 * read shows what earlier actions did. Key existence and emptiness come from the listed keys
 * together with the values now present.
 */
#include "tests/support/recording_restore.h"

#include <algorithm>

#include "engine/base/text.h"
#include "engine/hosts/hosts_block.h"
#include "engine/run/run.h"

namespace vorlisk {

namespace {

Target ValueTarget(RegistryRoot root, const std::wstring& path, const std::wstring& name) {
    return {TargetKind::Value, root, path, name};
}

// Gives the registry part of a logged line, e.g. HKLM with "\Software\X" becomes "HKLM
// \Software\X".
std::wstring Key(RegistryRoot root, const std::wstring& path) { return std::wstring(RootName(root)) + L" " + path; }

}  // namespace

RecordingRestore::RecordingRestore(RestoreMachine machine) : machine_(std::move(machine)) {}

// An operation with no injection changes the machine and reports success. Fail gives {false,
// false} and NoEffect gives {false, true}. The call is logged in every case, so Calls() also lists
// refused actions.
RecordingRestore::Go RecordingRestore::Record(const wchar_t* operation, const std::wstring& args) {
    calls_.push_back(std::wstring(operation) + (args.empty() ? L"" : L" " + args));
    const auto injected = injections_.find(operation);
    if (injected == injections_.end()) return {true, true};
    return {false, injected->second == Injection::NoEffect};
}

// Hosts and rules are worked out from their own fields, so SetState never holds their state. Every
// other kind is looked up among the described targets.
TargetState RecordingRestore::Read(const Target& target) const {
    switch (target.kind) {
    case TargetKind::Hosts:
        if (machine_.hostsUnreadable) return Unreadable();
        return machine_.hosts && HoldsHostsBlock(*machine_.hosts) ? Word(L"present") : Absent();
    case TargetKind::Rule: {
        if (machine_.rulesUnreadable) return Unreadable();
        const auto rules = machine_.rules.find(target.path);
        return rules != machine_.rules.end() && !rules->second.empty() ? Word(L"present") : Absent();
    }
    default: break;
    }
    return DescribedState(machine_.targets, target);
}

// Each target keeps at most one entry: an existing match is overwritten in place, and only a new
// target is appended.
void RecordingRestore::SetState(const Target& target, TargetState state) {
    for (KnownTarget& known : machine_.targets)
        if (SameTarget(known.target, target)) {
            known.state = std::move(state);
            return;
        }
    machine_.targets.push_back({target, std::move(state)});
}

// A value in the key (or, with `below`, a value or key anywhere below it).
bool RecordingRestore::HoldsAnything(RegistryRoot root, const std::wstring& path, bool below) const {
    for (const KnownTarget& known : machine_.targets) {
        const Target& t = known.target;
        if (t.kind != TargetKind::Value || t.root != root || !known.state.value) continue;
        // With `below`, the longer path keeps a value in the key itself from counting, so below
        // means strictly beneath. Without it, only a value directly in the key counts, matched
        // without regard to ASCII case.
        if (below ? AtOrBelowKey(t.path, path) && t.path.size() > path.size() : EqualsIgnoringAsciiCase(t.path, path))
            return true;
    }
    if (!below) return false;
    for (const auto& [keyRoot, key] : machine_.keys)
        if (keyRoot == root && AtOrBelowKey(key, path) && key.size() > path.size()) return true;
    return false;
}

// A key exists if a listed key is at or below it, or if a value that is present sits at or below
// it. A key that held a value that has since been deleted counts only if it is also listed.
bool RecordingRestore::HasKey(RegistryRoot root, const std::wstring& path) const {
    for (const auto& [keyRoot, key] : machine_.keys)
        if (keyRoot == root && AtOrBelowKey(key, path)) return true;
    for (const KnownTarget& known : machine_.targets)
        if (known.target.kind == TargetKind::Value && known.target.root == root && known.state.value &&
            AtOrBelowKey(known.target.path, path))
            return true;
    return false;
}

// Removes one trailing segment at a time until a key exists. For "\A\B\C" with only "\A" known, it
// tries "\A\B\C", then "\A\B", then "\A". If nothing exists, the leading backslash cuts the path
// to an empty string, which is returned instead of nullopt.
std::optional<std::wstring> RecordingRestore::Reader::DeepestExistingKey(RegistryRoot root, const std::wstring& path) {
    std::wstring key = path;
    while (!key.empty() && !owner_.HasKey(root, key)) {
        const std::size_t slash = key.find_last_of(L'\\');
        key.resize(slash == std::wstring::npos ? 0 : slash);
    }
    return key;
}

ServiceDetails RecordingRestore::Reader::ReadServiceDetails(const std::wstring& service) {
    ServiceDetails details;
    // When running services are unreadable, `running` keeps its default and is not set to false.
    if (!owner_.machine_.runningUnreadable) details.running = owner_.machine_.runningServices.count(service) != 0;
    return details;
}

std::optional<std::vector<FirewallRuleRecord>> RecordingRestore::Reader::ReadRules(const std::wstring& name) {
    if (owner_.machine_.rulesUnreadable) return std::nullopt;
    const auto rules = owner_.machine_.rules.find(name);
    // A readable firewall with no entry for the name gives an empty list. Only the unreadable flag
    // gives nullopt.
    return rules == owner_.machine_.rules.end() ? std::vector<FirewallRuleRecord>{} : rules->second;
}

std::optional<std::string> RecordingRestore::Reader::ReadHostsFile(bool& missing) {
    // `missing` is true only when the file can be read and is absent. An unreadable file gives
    // nullopt and missing false.
    missing = !owner_.machine_.hostsUnreadable && !owner_.machine_.hosts;
    if (owner_.machine_.hostsUnreadable) return std::nullopt;
    return owner_.machine_.hosts;
}

RestoreReads RecordingRestore::ForRestore() {
    // The lambda captures this, which is one reason RecordingRestore can be neither copied nor
    // moved.
    return {reads_, [this](const std::wstring& name) -> std::optional<std::string> {
                const auto file = machine_.sideFiles.find(name);
                if (file == machine_.sideFiles.end()) return std::nullopt;
                return file->second;
            }};
}

bool RecordingRestore::SetValue(const wchar_t* operation, RegistryRoot root, const std::wstring& path,
                                const std::wstring& name, const RegistryData& data) {
    const Go go = Record(operation, Key(root, path) + L" " + name + L" " + Spell(ValueState(data)));
    // The key is pushed on every change, so a key may be listed more than once. HasKey does not
    // mind repeats, and DeleteKeyIfEmpty erases every copy.
    if (go.change) {
        SetState(ValueTarget(root, path, name), ValueState(data));
        machine_.keys.push_back({root, path});
    }
    return go.report;
}

bool RecordingRestore::WriteValue(RegistryRoot root, const std::wstring& path, const std::wstring& name,
                                  const RegistryData& data) {
    return SetValue(L"WriteValue", root, path, name, data);
}

KeyRemoval RecordingRestore::DeleteKeyIfEmpty(RegistryRoot root, const std::wstring& path) {
    // The checks run in this order: the injected result, then existence, then emptiness. So Fail
    // reports Failed even for a missing key, and NoEffect still answers Missing or NotEmpty
    // truthfully.
    const Go go = Record(L"DeleteKeyIfEmpty", Key(root, path));
    if (!go.report) return KeyRemoval::Failed;
    if (!HasKey(root, path)) return KeyRemoval::Missing;
    if (HoldsAnything(root, path, false) || HoldsAnything(root, path, true)) return KeyRemoval::NotEmpty;
    // Under NoEffect the key stays listed, although Removed is reported.
    if (go.change)
        std::erase_if(machine_.keys, [&](const auto& key) { return key.first == root && EqualsIgnoringAsciiCase(key.second, path); });
    return KeyRemoval::Removed;
}

bool RecordingRestore::SetServiceStart(const std::wstring& service, const std::wstring& startType,
                                       std::optional<bool> delayed) {
    const Target target{TargetKind::Service, RegistryRoot::HKLM, service, {}};
    const Go go = Record(L"SetServiceStart",
                         service + L" " + startType + (delayed ? (*delayed ? L" delayed" : L" not-delayed") : L""));
    if (go.change) {
        // A start type other than auto drops the delay. For auto, an explicit `delayed` wins, and
        // without one the earlier delayed-auto is kept. Examples: ("auto", nullopt) after
        // delayed-auto gives delayed-auto, ("auto", false) gives auto, and ("demand", true) gives
        // demand.
        const bool wasDelayed = Read(target) == Word(L"delayed-auto");
        SetState(target, Word(startType == L"auto" && delayed.value_or(wasDelayed) ? L"delayed-auto" : startType));
    }
    return go.report;
}

bool RecordingRestore::StartServiceAgain(const std::wstring& service) {
    const Go go = Record(L"StartServiceAgain", service);
    if (go.change) machine_.runningServices.insert(service);
    return go.report;
}

bool RecordingRestore::SetTaskEnabled(const std::wstring& taskPath, bool enabled) {
    const Go go = Record(L"SetTaskEnabled", taskPath + (enabled ? L" enabled" : L" disabled"));
    if (go.change) SetState({TargetKind::Task, RegistryRoot::HKLM, taskPath, {}}, Word(enabled ? L"enabled" : L"disabled"));
    return go.report;
}

bool RecordingRestore::RemoveRulesNotIn(const std::wstring& name, const std::vector<FirewallRuleRecord>& keep) {
    const Go go = Record(L"RemoveRulesNotIn", name + L" keeping " + std::to_wstring(keep.size()));
    if (!go.change) return go.report;
    // operator[] creates an empty list for an unknown name, so the rule set then exists and is
    // empty.
    std::vector<FirewallRuleRecord>& rules = machine_.rules[name];
    // This keeps the intersection of the two multisets in the machine's order, and each entry of
    // `keep` matches at most one rule. For example, rules [A, A, B] with keep [A] become [A].
    std::vector<bool> used(keep.size(), false);
    std::vector<FirewallRuleRecord> kept;
    for (const FirewallRuleRecord& rule : rules) {
        for (std::size_t i = 0; i < keep.size(); ++i)
            if (!used[i] && keep[i] == rule) {
                used[i] = true;
                kept.push_back(rule);
                break;
            }
    }
    rules = std::move(kept);
    return true;
}

bool RecordingRestore::SetHibernation(bool on) {
    const Go go = Record(L"SetHibernation", on ? L"on" : L"off");
    if (go.change) SetState({TargetKind::Hibernation, RegistryRoot::HKLM, {}, {}}, Word(on ? L"on" : L"off"));
    return go.report;
}

bool RecordingRestore::WriteHostsFile(std::string_view bytes) {
    // Only the byte count is logged, not the contents.
    const Go go = Record(L"WriteHostsFile", std::to_wstring(bytes.size()) + L" bytes");
    if (go.change) machine_.hosts = std::string(bytes);
    return go.report;
}

bool RecordingRestore::SetDword(RegistryRoot root, const std::wstring& path, const std::wstring& name,
                                std::int32_t value) {
    return SetValue(L"SetDword", root, path, name, DwordData(value));
}

bool RecordingRestore::SetString(RegistryRoot root, const std::wstring& path, const std::wstring& name,
                                 const std::wstring& text) {
    return SetValue(L"SetString", root, path, name, StringData(text));
}

bool RecordingRestore::DeleteValue(RegistryRoot root, const std::wstring& path, const std::wstring& name) {
    const Go go = Record(L"DeleteValue", Key(root, path) + L" " + name);
    if (go.change) SetState(ValueTarget(root, path, name), Absent());
    return go.report;
}

// The run mode is ignored, and the command only shows up in Calls().
bool RecordingRestore::RunHidden(const std::wstring& commandLine, RunAs) { return Record(L"RunHidden", commandLine).report; }

void RecordingRestore::Pause(std::uint32_t milliseconds) { Record(L"Pause", std::to_wstring(milliseconds)); }

void RecordingRestore::KillProcessByName(const std::wstring& imageName) { Record(L"KillProcessByName", imageName); }

bool RecordingRestore::AddHostsBlock() {
    const Go go = Record(L"AddHostsBlock", {});
    if (!go.change) return go.report;
    // The call is still logged, but it reports failure even without an injection.
    if (!machine_.hosts) return false;  // as on Windows: no file, no block added
    // If AddHostsBlockToFile gives nothing, the file stays as it was and true is still reported.
    // RemoveHostsBlock below handles this case the same way.
    if (auto added = AddHostsBlockToFile(*machine_.hosts)) machine_.hosts = std::move(*added);
    return true;
}

bool RecordingRestore::RemoveHostsBlock() {
    const Go go = Record(L"RemoveHostsBlock", {});
    // Unlike AddHostsBlock, a missing file reports success.
    if (!go.change || !machine_.hosts) return go.report;
    if (auto removed = RemoveHostsBlockFromFile(*machine_.hosts)) machine_.hosts = std::move(*removed);
    return true;
}

bool RecordingRestore::WriteSideFile(const std::wstring& name, std::string_view bytes) {
    const Go go = Record(L"WriteSideFile", name);
    if (!go.change) return go.report;
    // Never overwritten, as the journal's files.
    return machine_.sideFiles.emplace(name, std::string(bytes)).second;
}

}  // namespace vorlisk
