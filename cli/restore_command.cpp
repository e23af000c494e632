/*
 * Drives one restore from the command line. It takes the run lock, then lets ChooseRestore pick
 * and check the journal, then has RestoreChosen put it back. Every result line goes to out; the
 * lines that did not come back are explained on err. The exit status is 3 when the lock is busy, 1
 * when it fails, 2 on a refusal, and otherwise the result's own.
 */
#include "cli/restore_command.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "catalogue/catalogue.h"
#include "engine/base/text.h"
#include "engine/journal/journal_trust.h"

namespace vorlisk {

namespace {

// This prefix marks every message this file writes to err.
void Say(Output& err, const std::wstring& text) { err << "vorlisk-cli: " << ToUtf8(text) << '\n'; }

}  // namespace

int RunRestore(const RestoreRequest& request, RestoreSession& session, Output& out, Output& err) {
    // Held until the session ends: no run may change the machine or the journals meanwhile.
    switch (session.journals.TakeLock(JournalStore::LockFor::Restore)) {
    case JournalStore::Lock::Taken: break;
    case JournalStore::Lock::Busy: err << ToUtf8(kAnotherRunInProgress) << '\n'; return 3;
    case JournalStore::Lock::Failed: Say(err, L"the run lock could not be taken; nothing was changed"); return 1;
    }
    const RestoreChoice choice = ChooseRestore(request.id, session.journals, TweaksInRunOrder());
    // A refusal ends the command with status 2 before anything is restored.
    if (choice.refusal != RestoreRefusal::None) {
        Say(err, choice.message);
        return 2;
    }
    const RestoreResult result = RestoreChosen(choice, session, request.force, request.dryRun);

    // All lines are joined and written with one flush, so the whole report reaches stdout before
    // any note on err.
    std::string lines;
    for (const RestoreLine& line : result.lines) lines += ToUtf8(RestoreLineText(line)) + "\n";
    out << lines;
    out.Flush();
    for (const RestoreLine& line : result.lines) {
        // Only lines that carry a detail and were neither restored nor forced are repeated on err.
        if (line.detail.empty() || line.outcome == RestoreOutcome::Restored || line.outcome == RestoreOutcome::Forced) continue;
        std::wstring what = RestoreLineText(line);
        // This drops the line's last TAB-separated field and turns the other tabs into spaces:
        // "a\tb\tc" becomes "a b".
        what.resize(what.rfind(L'\t'));
        std::replace(what.begin(), what.end(), L'\t', L' ');
        Say(err, what + L": " + OutcomeName(line.outcome) + L": " + line.detail);
    }
    if (result.cutLastLine) Say(err, L"the journal's last line was cut off (its run was killed while writing it): ignored");
    if (result.stopped) Say(err, L"the restore's own journal could not be written: it stopped before its next change");
    return result.ExitStatus();
}

}  // namespace vorlisk
