#include "engine/journal/restore.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "engine/base/checksum.h"
#include "engine/base/text.h"
#include "engine/hosts/hosts_block.h"
#include "engine/journal/journal_store.h"
#include "engine/model/step_walk.h"
#include "engine/run/state.h"

namespace vorlisk {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

bool IsKnown(const TargetState& state) { return state.kind == TargetState::Kind::Known; }

bool IsWord(const TargetState& state, std::wstring_view word) {
    return IsKnown(state) && !state.value && state.word == word;
}

// ---- checking a journal ----

// A state of one of these words; registry data only where `data` allows it; "?" and "n/a" only
// where `unknown` does (a prior state that could not be read).
bool Fits(const TargetState& state, std::initializer_list<std::wstring_view> words, bool data, bool unknown) {
    if (!IsKnown(state)) return unknown;
    if (state.value) return data;
    return std::find(words.begin(), words.end(), state.word) != words.end();
}

bool StatesFit(const JournalRecord& r) {
    const auto both = [&r](std::initializer_list<std::wstring_view> words, bool data) {
        return Fits(r.prior, words, data, true) && Fits(r.intended, words, data, false);
    };
    switch (r.entry) {
    case JournalEntry::Value: return both({L"absent"}, true);
    case JournalEntry::Service: return both({L"boot", L"system", L"auto", L"delayed-auto", L"demand", L"disabled"}, false);
    case JournalEntry::Task: return both({L"enabled", L"disabled"}, false);
    case JournalEntry::Rule:
        // The recorded rules are those that were there: some when present, none otherwise.
        return both({L"present", L"absent"}, false) && IsWord(r.prior, L"present") == !r.rules.empty();
    case JournalEntry::Hosts:
    case JournalEntry::HostsLeft: return both({L"present", L"absent"}, false);
    case JournalEntry::Hibernation: return both({L"on", L"off"}, false);
    default: return true;  // nothing is done with a change that cannot be put back
    }
}

// A name in the journal's own folder, never a path elsewhere.
bool IsSideFileName(const std::wstring& name) {
    return name.find_first_of(L"\\/:") == std::wstring::npos && name.ends_with(kHostsCopyExtension) &&
           name.size() > std::wstring_view(kHostsCopyExtension).size();
}

// "" or a level of the value's key path: key removal never leaves the path.
bool IsLevelOf(const std::wstring& deepest, const std::wstring& path) {
    if (deepest.empty()) return true;
    if (deepest.size() > path.size() || !EqualsIgnoringAsciiCase(deepest, path.substr(0, deepest.size()))) return false;
    return deepest.size() == path.size() || path[deepest.size()] == L'\\';
}

// Every target a step of the tweak changes, in either mode, under either answer of its conditions.
std::vector<Target> TargetsOf(const Tweak& tweak) {
    std::vector<Target> targets;
    for (const ActionList* list : {&tweak.ApplyList, &tweak.UndoList, &tweak.TailList})
        VisitSteps(*list, Branches::Every, [&](const TweakAction& step) {
            if (const auto change = StepChange(step, {}))
                targets.push_back(change->target);  // a built text changes the data, never the target
            if (step.effect && step.effect->kind == CommandEffect::Kind::StopsService)
                targets.push_back({TargetKind::Service, RegistryRoot::HKLM, step.effect->path, {}});
        });
    return targets;
}

const Tweak* FindBox(const std::vector<const Tweak*>& catalogue, const std::wstring& box) {
    for (const Tweak* tweak : catalogue)
        if (EqualsIgnoringAsciiCase(tweak->Control, box)) return tweak;
    return nullptr;
}

// ---- the walk ----

// What the restore puts back: the prior state, a service's delayed automatic start spelled as a read
// spells it.
TargetState WantedOf(const JournalRecord& r) {
    if (r.entry == JournalEntry::Service && IsWord(r.prior, L"auto") && r.delayedStart.value_or(false))
        return Word(L"delayed-auto");
    return r.prior;
}

// What the run's hosts step made of the bytes before it: for a run killed before it noted what it left.
std::string LeftBy(const TargetState& ranTo, const std::string& before) {
    const std::optional<std::string> made =
        IsWord(ranTo, L"present") ? AddHostsBlockToFile(before) : RemoveHostsBlockFromFile(before);
    return made ? *made : before;
}

bool SameRule(const FirewallRuleRecord& a, const FirewallRuleRecord& b) {
    return a.direction == b.direction && a.action == b.action && a.enabled == b.enabled &&
           EqualsIgnoringAsciiCase(a.program, b.program);
}

// The recorded rules that no rule of `current` matches, one to one.
std::size_t MissingRules(const std::vector<FirewallRuleRecord>& current, const std::vector<FirewallRuleRecord>& recorded) {
    std::vector<bool> used(current.size(), false);
    std::size_t missing = 0;
    for (const FirewallRuleRecord& rule : recorded) {
        std::size_t i = 0;
        while (i < current.size() && (used[i] || !SameRule(current[i], rule))) ++i;
        if (i < current.size()) used[i] = true;
        else ++missing;
    }
    return missing;
}

enum class Match { Prior, Intended, Other };

struct Done {
    RestoreOutcome outcome;
    std::wstring detail;
};

class Restorer {
public:
    // No hands: a dry run, which decides and reports only.
    Restorer(const JournalContents& journal, const RestoreReads& reads, const RestoreHands* hands,
             const RestoreOptions& options)
        : journal_(journal), reads_(reads.machine), journalFile_(reads.journalFile), hands_(hands),
          ownJournal_(hands ? hands->ownJournal : nullptr), options_(options) {}

    RestoreResult Run() {
        const std::vector<JournalRecord>& records = journal_.records;
        RestoreResult result;
        // A hosts-left line reports the change of the hosts line above it; until then it was not reached.
        std::vector<std::size_t> hostsLeftLines;
        for (std::size_t i = records.size(); i-- > 0 && !stopped_;) {
            const JournalRecord& r = records[i];
            if (r.entry == JournalEntry::HostsLeft) {
                hostsLeftLines.push_back(result.lines.size());
                result.lines.push_back({r, RestoreOutcome::Failed, L"not reached"});
                continue;
            }
            const std::size_t left = r.entry == JournalEntry::Hosts ? LastLeftAfter(i) : kNone;
            NoteEarlierPriors(i);
            Done done = Line(r, left == kNone ? nullptr : &records[left]);
            if (r.entry == JournalEntry::Hosts) {
                for (const std::size_t at : hostsLeftLines) result.lines[at].outcome = done.outcome, result.lines[at].detail = done.detail;
                hostsLeftLines.clear();
            }
            result.lines.push_back({r, done.outcome, std::move(done.detail)});
        }
        result.stopped = stopped_;
        result.cutLastLine = journal_.cutLastLine;
        return result;
    }

private:
    // Where one run changed a target more than once, the states before its earlier changes are as
    // much "as before" as the last line's own: the target is then already further back.
    void NoteEarlierPriors(std::size_t at) {
        earlierPriors_.clear();
        const JournalRecord& r = journal_.records[at];
        for (std::size_t j = 0; j < at; ++j) {
            const JournalRecord& earlier = journal_.records[j];
            if (earlier.entry == r.entry && SameTarget(earlier.target, r.target)) earlierPriors_.push_back(WantedOf(earlier));
        }
    }

    bool AsBefore(const TargetState& current, const TargetState& prior) const {
        return current == prior || std::find(earlierPriors_.begin(), earlierPriors_.end(), current) != earlierPriors_.end();
    }

    // The last hosts-left line after the hosts line at `at`, before any other hosts line: what the
    // run's hosts steps left in the end.
    std::size_t LastLeftAfter(std::size_t at) const {
        const auto& records = journal_.records;
        std::size_t last = kNone;
        for (std::size_t j = at + 1; j < records.size() && records[j].entry != JournalEntry::Hosts; ++j)
            if (records[j].entry == JournalEntry::HostsLeft) last = j;
        return last;
    }

    Done Line(const JournalRecord& r, const JournalRecord* left) {
        switch (r.entry) {
        case JournalEntry::Value: return Value(r);
        case JournalEntry::Service: return Service(r);
        case JournalEntry::Task: return Task(r);
        case JournalEntry::Rule: return Rule(r);
        case JournalEntry::Hosts: return Hosts(r, left);
        case JournalEntry::Hibernation: return Hibernation(r);
        default: return {RestoreOutcome::NotRestorable, L"a change that cannot be put back"};
        }
    }

    // The rule for every target: as before the run, nothing to do; as the run left it, put back;
    // anything else is someone's later change, put back only when forced. `act` answers why it failed.
    // What was put back is read back at once, before a later line can change it again (a key shared
    // by both registry views is one value under two paths).
    template <class Act>
    Done Decide(Match match, const TargetState& current, const Target& target, const TargetState& wanted, Act act) {
        if (match == Match::Prior) return {RestoreOutcome::Unchanged, {}};
        if (match == Match::Other && !options_.force) return {RestoreOutcome::Skipped, L"changed since the run: " + Spell(current)};
        const RestoreOutcome outcome = match == Match::Intended ? RestoreOutcome::Restored : RestoreOutcome::Forced;
        if (!hands_) return {outcome, {}};
        if (std::optional<std::wstring> error = act()) return {RestoreOutcome::Failed, std::move(*error)};
        if (!IsKnown(wanted)) return {outcome, {}};
        const TargetState now = reads_.ReadTarget(target);
        // Unreadable or not there reads fail nothing, as in the verification of a run.
        if (Compare(now, wanted) == TargetResult::No)
            return {RestoreOutcome::Failed, L"reads back " + Spell(now) + L", wanted " + Spell(wanted)};
        return {outcome, {}};
    }

    Match MatchOf(const TargetState& current, const TargetState& prior, const TargetState& intended) const {
        if (AsBefore(current, prior)) return Match::Prior;
        return Compare(current, intended) == TargetResult::Yes ? Match::Intended : Match::Other;
    }

    // The restore's own line: what it found and what it puts back, written and flushed before the change.
    static JournalRecord Own(const JournalRecord& r, TargetState found, TargetState puts) {
        JournalRecord own;
        own.box = r.box;
        own.entry = r.entry;
        own.target = r.target;
        own.prior = std::move(found);
        own.intended = std::move(puts);
        return own;
    }

    std::optional<std::wstring> Ahead(const JournalRecord& own) {
        if (!ownJournal_) return std::nullopt;
        ownJournal_->Add(own);
        if (ownJournal_->Flush()) return std::nullopt;
        stopped_ = true;
        return L"the restore's journal could not be written; nothing more was changed";
    }

    Done Value(const JournalRecord& r) {
        const Target& t = r.target;
        if (t.root == RegistryRoot::HKCU &&
            (options_.userSid.empty() || !EqualsIgnoringAsciiCase(options_.userSid, journal_.header->userSid)))
            return {RestoreOutcome::OtherUser, L"recorded for " + journal_.header->userSid};
        if (!IsKnown(r.prior)) return {RestoreOutcome::NotRestorable, L"its value before the run was not read"};
        const TargetState current = reads_.ReadTarget(t);
        const Match match = MatchOf(current, r.prior, r.intended);
        if (match == Match::Prior && IsWord(current, L"absent") && r.deepestExistingKey) return KeysLeftBehind(r, current);
        return Decide(match, current, t, r.prior, [&]() -> std::optional<std::wstring> {
            JournalRecord own = Own(r, current, r.prior);
            if (IsWord(current, L"absent")) own.deepestExistingKey = reads_.DeepestExistingKey(t.root, t.path);
            if (auto error = Ahead(own)) return error;
            if (r.prior.value) {
                if (!hands_->actions.WriteValue(t.root, t.path, t.name, *r.prior.value)) return L"the value could not be written";
                return std::nullopt;
            }
            if (!hands_->machine.DeleteValue(t.root, t.path, t.name)) return L"the value could not be deleted";
            return r.deepestExistingKey ? RemoveCreatedKeys(r) : std::nullopt;
        });
    }

    // A run ended between making a value's key and writing the value left the key alone behind: the
    // value is as before, the key is not. Empty created levels go as after a write.
    Done KeysLeftBehind(const JournalRecord& r, const TargetState& current) {
        const Target& t = r.target;
        const std::optional<std::wstring> deepest = reads_.DeepestExistingKey(t.root, t.path);
        if (!deepest || deepest->size() <= r.deepestExistingKey->size()) return {RestoreOutcome::Unchanged, {}};
        if (!hands_) return {RestoreOutcome::Restored, {}};
        JournalRecord own = Own(r, current, current);
        own.deepestExistingKey = deepest;
        if (auto error = Ahead(own)) return {RestoreOutcome::Failed, std::move(*error)};
        if (auto error = RemoveCreatedKeys(r)) return {RestoreOutcome::Failed, std::move(*error)};
        const std::optional<std::wstring> after = reads_.DeepestExistingKey(t.root, t.path);
        const bool removed = after && after->size() < deepest->size();
        return {removed ? RestoreOutcome::Restored : RestoreOutcome::Unchanged, {}};
    }

    // The keys below the deepest one that existed before the run, from the value's own key upwards,
    // each only while it is empty: a key that holds anything now is someone's, and so are its parents.
    std::optional<std::wstring> RemoveCreatedKeys(const JournalRecord& r) {
        std::wstring key = r.target.path;
        while (key.size() > r.deepestExistingKey->size()) {
            switch (hands_->actions.DeleteKeyIfEmpty(r.target.root, key)) {
            case KeyRemoval::Removed:
            case KeyRemoval::Missing: break;
            case KeyRemoval::NotEmpty: return std::nullopt;
            case KeyRemoval::Failed: return L"the empty key " + key + L" could not be removed";
            }
            const std::size_t slash = key.find_last_of(L'\\');
            if (slash == std::wstring::npos) break;
            key.resize(slash);
        }
        return std::nullopt;
    }

    Done Service(const JournalRecord& r) {
        const TargetState wanted = WantedOf(r);
        const TargetState current = reads_.ReadTarget(r.target);
        // The run stopped it while it was running: it is started again with its start type.
        const bool start = r.running.value_or(false) && wanted.word != L"disabled";
        if (AsBefore(current, wanted))
            return start && r.prior == r.intended ? StartAgain(r, current) : Done{RestoreOutcome::Unchanged, {}};
        if (!IsKnown(wanted)) return {RestoreOutcome::NotRestorable, L"its start type before the run is not known"};
        return Decide(MatchOf(current, wanted, r.intended), current, r.target, wanted, [&]() -> std::optional<std::wstring> {
            if (auto error = Ahead(Own(r, current, wanted))) return error;
            const bool delayedAuto = wanted.word == L"delayed-auto";
            const std::optional<bool> delayed = delayedAuto ? std::optional<bool>(true) : r.delayedStart;
            if (!hands_->actions.SetServiceStart(r.target.path, delayedAuto ? L"auto" : wanted.word, delayed))
                return L"the start type could not be set";
            if (start && !hands_->actions.StartServiceAgain(r.target.path)) return L"the service could not be started again";
            return std::nullopt;
        });
    }

    // A line of a stop alone: its start type tells nothing, whether it runs now does.
    Done StartAgain(const JournalRecord& r, const TargetState& current) {
        if (reads_.ReadServiceDetails(r.target.path).running.value_or(false)) return {RestoreOutcome::Unchanged, {}};
        if (!hands_) return {RestoreOutcome::Restored, {}};
        JournalRecord own = Own(r, current, current);
        own.running = false;
        if (auto error = Ahead(own)) return {RestoreOutcome::Failed, std::move(*error)};
        if (!hands_->actions.StartServiceAgain(r.target.path)) return {RestoreOutcome::Failed, L"the service could not be started again"};
        return {RestoreOutcome::Restored, {}};
    }

    Done Task(const JournalRecord& r) {
        const TargetState current = reads_.ReadTarget(r.target);
        if (AsBefore(current, r.prior)) return {RestoreOutcome::Unchanged, {}};
        if (!IsKnown(r.prior)) return {RestoreOutcome::NotRestorable, L"its state before the run is not known"};
        return Decide(MatchOf(current, r.prior, r.intended), current, r.target, r.prior, [&]() -> std::optional<std::wstring> {
            if (auto error = Ahead(Own(r, current, r.prior))) return error;
            if (!hands_->actions.SetTaskEnabled(r.target.path, r.prior.word == L"enabled")) return L"the task could not be changed";
            return std::nullopt;
        });
    }

    Done Hibernation(const JournalRecord& r) {
        if (!IsKnown(r.prior)) return {RestoreOutcome::NotRestorable, L"its state before the run was not read"};
        const TargetState current = reads_.ReadTarget(r.target);
        return Decide(MatchOf(current, r.prior, r.intended), current, r.target, r.prior, [&]() -> std::optional<std::wstring> {
            if (auto error = Ahead(Own(r, current, r.prior))) return error;
            if (!hands_->actions.SetHibernation(r.prior.word == L"on")) return L"hibernation could not be switched";
            return std::nullopt;
        });
    }

    Done Rule(const JournalRecord& r) {
        if (!IsKnown(r.prior)) return {RestoreOutcome::NotRestorable, L"its rules before the run were not read"};
        const auto rules = reads_.ReadRules(r.target.path);
        const TargetState current = !rules ? Unreadable() : rules->empty() ? Absent() : Word(L"present");
        const bool asBefore = rules && rules->size() == r.rules.size() && MissingRules(*rules, r.rules) == 0;
        const Match match = asBefore ? Match::Prior
                            : Compare(current, r.intended) == TargetResult::Yes ? Match::Intended
                                                                                : Match::Other;
        const std::size_t missing = rules ? MissingRules(*rules, r.rules) : 0;
        // What is left of the name once the rules that the run did not find are gone.
        const TargetState left = r.rules.size() > missing ? Word(L"present") : Absent();
        Done done = Decide(match, current, r.target, left, [&]() -> std::optional<std::wstring> {
            JournalRecord own = Own(r, current, r.prior);
            if (rules) own.rules = *rules;
            if (auto error = Ahead(own)) return error;
            if (!hands_->actions.RemoveRulesNotIn(r.target.path, r.rules)) return L"the rules could not be removed";
            return std::nullopt;
        });
        if ((done.outcome == RestoreOutcome::Restored || done.outcome == RestoreOutcome::Forced) && missing > 0)
            return {RestoreOutcome::NotRestorable,
                    std::to_wstring(missing) + L" rule(s) of this name that the run deleted cannot be made again"};
        return done;
    }

    // The hosts file: its very bytes from before the run while it holds exactly what the run left;
    // otherwise only the run's own block change is reversed, and the user's later lines stay.
    Done Hosts(const JournalRecord& r, const JournalRecord* left) {
        std::optional<std::string> before;
        if (!r.sideFile.empty()) {
            before = journalFile_ ? journalFile_(r.sideFile) : std::nullopt;
            if (before && Sha256Hex(*before) != r.sha256) before.reset();
        }
        // Neither the block nor the bytes from before the run are known: nothing says what to put back.
        if (!before && !IsKnown(r.prior)) return {RestoreOutcome::NotRestorable, L"its state before the run was not read"};
        bool missing = false;
        const std::optional<std::string> bytes = reads_.ReadHostsFile(missing);
        const TargetState block = bytes ? (HoldsHostsBlock(*bytes) ? Word(L"present") : Absent())
                                  : missing ? Absent()
                                            : Unreadable();
        // The block as the run's last hosts step left it: taken out after an apply, put back after an undo.
        const TargetState& ranTo = left ? left->intended : r.intended;
        bool whole = false;
        Match match = Match::Other;
        if (before && bytes && *bytes == *before) {
            match = Match::Prior;
        } else if (before && bytes && (left ? Sha256Hex(*bytes) == left->sha256 : *bytes == LeftBy(ranTo, *before))) {
            match = Match::Intended;
            whole = true;
        } else if (IsKnown(r.prior) && block == r.prior) {
            match = Match::Prior;
        } else if (Compare(block, ranTo) == TargetResult::Yes) {
            match = Match::Intended;
        }
        whole = whole || (match == Match::Other && before);
        return Decide(match, block, r.target, r.prior, [&]() -> std::optional<std::wstring> {
            JournalRecord own = Own(r, block, r.prior);
            if (bytes && ownJournal_) {
                own.sideFile = HostsSideFileName(options_.start);
                own.sha256 = Sha256Hex(*bytes);
                if (!hands_->actions.WriteSideFile(own.sideFile, *bytes)) {
                    stopped_ = true;
                    return L"the hosts file's copy could not be written; nothing more was changed";
                }
            }
            if (auto error = Ahead(own)) return error;
            const bool done = whole ? hands_->actions.WriteHostsFile(*before)
                              : IsWord(ranTo, L"present") ? hands_->machine.RemoveHostsBlock()
                                                                : hands_->machine.AddHostsBlock();
            if (!done) return L"the hosts file could not be written";
            NoteHostsLeft(own);
            return std::nullopt;
        });
    }

    // What the restore left in the hosts file, so that a restore of this restore can tell.
    void NoteHostsLeft(const JournalRecord& hosts) {
        bool missing = false;
        const std::optional<std::string> bytes = reads_.ReadHostsFile(missing);
        if (!bytes || !ownJournal_) return;
        JournalRecord left = Own(hosts, hosts.prior, hosts.intended);
        left.entry = JournalEntry::HostsLeft;
        left.sha256 = Sha256Hex(*bytes);
        ownJournal_->Add(left);
        if (!ownJournal_->Flush()) stopped_ = true;
    }

    const JournalContents& journal_;
    MachineReads& reads_;
    const std::function<std::optional<std::string>(const std::wstring&)>& journalFile_;
    const RestoreHands* hands_;
    JournalWriter* ownJournal_;
    const RestoreOptions& options_;
    bool stopped_ = false;
    std::vector<TargetState> earlierPriors_;  // of the line being restored
};

// The fields after the box: a target as `status --steps` spells it; changes without a target
// of that kind by the name of their line.
std::wstring LineFields(const JournalRecord& r) {
    const std::wstring path = r.target.path.empty() ? L"-" : r.target.path;
    switch (r.entry) {
    case JournalEntry::FolderDeleted:
    case JournalEntry::FileDeleted:
    case JournalEntry::OneDriveUninstalled: return std::wstring(EntryName(r.entry)) + L"\t-\t" + path + L"\t-";
    case JournalEntry::KeyDeleted:
        return std::wstring(EntryName(r.entry)) + L"\t" + RootName(r.target.root) + L"\t" + path + L"\t-";
    default: return TargetFields(r.target);
    }
}

std::wstring Described(const JournalRecord& r) {
    std::wstring text = r.box + L" " + LineFields(r);
    std::replace(text.begin(), text.end(), L'\t', L' ');
    return text;
}

}  // namespace

const wchar_t* OutcomeName(RestoreOutcome outcome) {
    switch (outcome) {
    case RestoreOutcome::Restored: return L"restored";
    case RestoreOutcome::Unchanged: return L"unchanged";
    case RestoreOutcome::Skipped: return L"skipped";
    case RestoreOutcome::Forced: return L"forced";
    case RestoreOutcome::NotRestorable: return L"not-restorable";
    case RestoreOutcome::OtherUser: return L"other-user";
    case RestoreOutcome::Failed: return L"failed";
    }
    return L"?";
}

std::optional<std::wstring> RefusalOf(const JournalContents& journal, const std::vector<const Tweak*>& catalogue) {
    if (!journal.header) return L"its header is not understood";
    for (const JournalProblem& problem : journal.problems) {
        const std::wstring line = L"line " + std::to_wstring(problem.line);
        switch (problem.kind) {
        case JournalProblem::Kind::BadHeader: return L"its header is not understood";
        case JournalProblem::Kind::BadCrc: return line + L" fails its CRC";
        case JournalProblem::Kind::Damaged: return line + L" is damaged";
        }
    }
    bool hostsSeen = false;
    for (std::size_t i = 0; i < journal.records.size(); ++i) {
        const JournalRecord& r = journal.records[i];
        // With no bad line, the records follow the header one to one.
        const std::wstring line = L"line " + std::to_wstring(i + 2) + L" (" + Described(r) + L")";
        const Tweak* tweak = FindBox(catalogue, r.box);
        if (!tweak) return line + L": no box of that name";
        if (!StatesFit(r)) return line + L": its states do not fit a " + EntryName(r.entry) + L" line";
        if (!IsRestorable(r.entry)) continue;
        const std::vector<Target> targets = TargetsOf(*tweak);
        if (std::none_of(targets.begin(), targets.end(), [&](const Target& t) { return SameTarget(t, r.target); }))
            return line + L": no step of " + tweak->Control + L" changes it";
        if (r.deepestExistingKey && !IsLevelOf(*r.deepestExistingKey, r.target.path))
            return line + L": its deepest existing key is not a level of its key path";
        if (r.entry == JournalEntry::Hosts) {
            hostsSeen = true;
            if (!r.sideFile.empty() && (!IsSideFileName(r.sideFile) || r.sha256.empty()))
                return line + L": its copy of the hosts file is not a file beside the journal";
        }
        if (r.entry == JournalEntry::HostsLeft && (!hostsSeen || r.sha256.empty()))
            return line + L": a hosts-left line without its hosts line";
    }
    return std::nullopt;
}

int RestoreResult::ExitStatus() const {
    if (stopped) return 1;
    for (const RestoreLine& line : lines)
        if (line.outcome == RestoreOutcome::Skipped || line.outcome == RestoreOutcome::OtherUser ||
            line.outcome == RestoreOutcome::Failed)
            return 1;
    return 0;
}

std::wstring RestoreLineText(const RestoreLine& line) {
    return line.record.box + L"\t" + LineFields(line.record) + L"\t" + OutcomeName(line.outcome);
}

RestoreResult RestoreRun(const JournalContents& journal, const RestoreReads& reads, const RestoreHands& hands,
                         const RestoreOptions& options) {
    if (!journal.header) return {};
    return Restorer(journal, reads, &hands, options).Run();
}

RestoreResult RestoreDryRun(const JournalContents& journal, const RestoreReads& reads, const RestoreOptions& options) {
    if (!journal.header) return {};
    return Restorer(journal, reads, nullptr, options).Run();
}

std::optional<std::wstring> NewestUnrestoredRun(const std::vector<JournalSummary>& runs) {
    std::optional<std::wstring> newest;
    for (const JournalSummary& run : runs) {
        if (run.header.kind == RunKind::Restore) continue;
        // Ids are start times of fixed width: their order is the order of time.
        const bool restored = std::any_of(runs.begin(), runs.end(), [&](const JournalSummary& other) {
            return other.header.kind == RunKind::Restore && other.header.restores == run.id && other.id > run.id;
        });
        if (!restored && (!newest || run.id > *newest)) newest = run.id;
    }
    return newest;
}

}  // namespace vorlisk
