// The write-ahead journal of one run (journal.h holds its lines). Before a tweak's first step, the
// prior state of every target that its unconditional steps change goes into the journal with the
// state the run wants there, and is flushed; a step under a condition, or whose data is asked of the
// machine, is journalled with its own flush when it is reached, right before its change. A run that
// is killed therefore leaves a journal that covers every change it made.
// Portable: targets are read through MachineReads; the lines go through JournalWriter, the hosts file's
// copy through a SideWriter (engine/windows/journal/journal_session.h has the real ones).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/journal/journal.h"
#include "engine/model/system.h"
#include "engine/model/tweak.h"
#include "engine/run/run.h"
#include "engine/run/work_runner.h"

namespace vorlisk {

// The journal's kind of an apply or undo run.
inline RunKind JournalKind(RunMode mode) { return mode == RunMode::Undo ? RunKind::Undo : RunKind::Apply; }

// Why a run stopped whose journal failed, as the window and vorlisk-cli tell it.
inline constexpr const wchar_t* kJournalNotWritten = L"its journal could not be written";

class RunJournal : public WriteAhead {
public:
    // Writes a new file of this name beside the journal and flushes it; false when it could not.
    using SideWriter = std::function<bool(const std::wstring& name, std::string_view bytes)>;

    // `id` names the run's files (its journal and the hosts file's copy); the header keeps its start.
    RunJournal(JournalHeader header, JournalTime id, JournalWriter::Opener open, SideWriter writeSide);

    // Carries out the journal's reads and writes; by default right here. The window passes one that
    // runs them on a thread of their own while its messages keep flowing.
    void SetRunner(WorkRunner runner) { runner_ = std::move(runner); }

    // Before any step of the tweak (`list`, then `tail`): journals the targets of the steps that run
    // whatever the machine answers. False when that could not be written: nothing of it may run.
    bool BeginTweak(const Tweak& tweak, const ActionList& list, const ActionList& tail, MachineReads& reads) override;
    // Right before a step's change, its text built: journals what the tweak's lines do not cover yet.
    // False when that could not be written: the change must not be made.
    bool Cover(const TweakAction& step, const std::wstring& builtText, MachineReads& reads) override;
    // After a hosts step: a line with the SHA-256 of the bytes it left. False when not written.
    bool AfterChange(const TweakAction& step, MachineReads& reads) override;

    // The journal could not be written: the run must end.
    bool Failed() const override { return failed_; }
    // The step that the journal failed to cover, described for people, as a failed step.
    const std::wstring& Uncovered() const override { return uncovered_; }
    const JournalHeader& Header() const { return header_; }
    // The journal file exists: some change was journalled.
    bool Written() const { return writer_.Opened(); }

    // What one step changes, as journal lines name it (no state read yet).
    struct Change {
        JournalEntry entry = JournalEntry::Value;
        Target target;
        std::optional<TargetState> intended;  // nothing: the step leaves it as it is (a service stop)
        bool stops = false;                   // a service the step stops
    };
    static std::vector<Change> ChangesOf(const TweakAction& step, const std::wstring& builtText);

private:
    struct Covered {
        JournalEntry entry;
        Target target;
        bool running;  // its line notes whether the service was running
    };

    bool IsCovered(const Change& change) const;
    // Reads and adds the lines of `changes` not covered yet (merged per target), then flushes;
    // false on failure. JournalNow does the reading and writing, through the runner.
    bool Journal(const std::vector<Change>& changes, MachineReads& reads);
    bool JournalNow(const std::vector<Change>& merged, MachineReads& reads);
    bool NoteHostsLeft(const TweakAction& step, MachineReads& reads);
    bool Run(const std::function<bool()>& work);
    std::optional<JournalRecord> Read(const Change& change, MachineReads& reads);
    bool Fail(const TweakAction& step, const std::wstring& builtText, const wchar_t* why);

    JournalHeader header_;
    JournalTime id_;
    JournalWriter writer_;
    SideWriter writeSide_;
    WorkRunner runner_;
    std::wstring box_;
    std::vector<Covered> covered_;  // this tweak's lines
    std::optional<JournalRecord> hosts_;  // the run's hosts line: its copy is taken once
    bool failed_ = false;
    std::wstring uncovered_;
};

}  // namespace vorlisk
