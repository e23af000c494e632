#include "cli/cli_windows.h"

#include <windows.h>

#include <cstdio>
#include <optional>

#include "catalogue/catalogue.h"
#include "catalogue/language_captions.h"
#include "cli/restore_command.h"
#include "engine/base/text.h"
#include "engine/model/start_decision.h"
#include "engine/run/console_stop.h"
#include "engine/run/run.h"
#include "engine/run/state.h"
#include "engine/windows/base/handle.h"
#include "engine/windows/base/safe_start.h"
#include "engine/windows/base/system_facts.h"
#include "engine/windows/journal/journal_session.h"
#include "engine/windows/journal/machine_restore.h"
#include "engine/windows/journal/machine_run.h"
#include "engine/windows/journal/restore_point_record.h"
#include "engine/windows/system/console_signals.h"
#include "engine/windows/system/pause_clock.h"
#include "engine/windows/system/restore_point.h"
#include "engine/windows/system/windows_system.h"

namespace vorlisk {

namespace {

// Elevated, or (where the system has no elevation) a member of the Administrators group.
bool RunsAsAdministrator() {
    if (const std::optional<bool> elevated = IsElevated()) return *elevated;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    AllocatedSid administrators;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  administrators.Receive()))
        return false;
    BOOL member = FALSE;
    return CheckTokenMembership(nullptr, administrators.Get(), &member) && member;
}

// SYSTEM by its token's user SID (S-1-5-18); otherwise elevated or not.
Identity ThisProcessIdentity() {
    if (RunningUserSid() == L"S-1-5-18") return Identity::System;
    return RunsAsAdministrator() ? Identity::Elevated : Identity::Unelevated;
}

// Levels of the journal folder that were someone else's, moved aside: the run goes on without them.
void TellMovedAside(const JournalFolderResult& folder, Output& err) {
    for (const std::wstring& note : folder.MovedAsideNotes()) err << "vorlisk-cli: " << ToUtf8(note) << '\n';
}

// Said once, where the journal is used: nothing can keep other users out of it there.
void TellUnprotected(const JournalFolderResult& folder, Output& err) {
    if (!folder.accessListsKept)
        err << "vorlisk-cli: the journal folder cannot be protected from other users: its file system keeps no "
               "access lists\n";
}

void Line(Output& out, const std::wstring& text) {
    out << ToUtf8(text) << '\n';
    out.Flush();
}

// Ctrl+C and the console's end during apply. Lives as long as the process: a signal may still be
// under way as apply returns.
ConsoleStop consoleStop([](ConsoleSignal signal) {
    if (signal != ConsoleSignal::Interrupt) return;
    // From the signal's thread; the C runtime locks the stream for each call.
    std::fputs("vorlisk-cli: interrupted: the run stops after the step under way\n", stderr);
    std::fflush(stderr);
});

// Reads back what the run changed and prints one line per tweak: "ok", or "stopped", or its failed
// steps.
// One line per tweak: its verified result.
void PrintOutcomes(Output& out, const std::vector<TweakOutcome>& outcomes, std::string_view language) {
    for (const TweakOutcome& outcome : outcomes) {
        std::wstring line = outcome.tweak->Control + L"\t" + BoxCaptionIn(*outcome.tweak, kThisBuild, language) + L"\t";
        if (outcome.stopped) line += L"stopped";
        if (!outcome.failedSteps.empty()) {
            line += outcome.stopped ? L", failed:" : L"failed:";
            for (std::size_t i = 0; i < outcome.failedSteps.size(); ++i)
                line += (i ? L"; " : L" ") + outcome.failedSteps[i];
        } else if (!outcome.stopped) {
            line += L"ok";
        }
        Line(out, line);
    }
}

int Apply(const std::vector<const Tweak*>& ticked, const ApplyOptions& options, Output& out,
          Output& err) {
    SafeStart();
    // Only apply needs COM, after the safe start has settled where DLLs come from. The restore
    // service calls back on COM's own threads: nothing here needs a single-threaded apartment.
    InitializeCom(COINIT_MULTITHREADED);
    if (MustRefuseStart(kThisBuild, Is64BitOs())) {
        err << ToUtf8(kRun64BitVersionMessage) << '\n';
        return 2;
    }
    // Elevation was asked before (RunCli): without it only the user's part runs.
    if (ticked.empty()) {
        err << "vorlisk-cli: No options selected.\n";
        return 2;
    }
    // One run at a time, and every change journalled before it is made.
    std::vector<std::wstring> boxes;
    for (const Tweak* tweak : ticked) boxes.push_back(tweak->Control);
    // The machine's part alone leaves the user's registry to any other run of theirs.
    const UserRegistry user = options.scope == Scope::Machine ? UserRegistry::Untouched : UserRegistry::MayChange;
    JournalSession session = OpenJournalSession(options.mode, std::move(boxes), options.journal, user);
    TellMovedAside(session.folder, err);
    if (session.status == JournalSession::Status::Busy) {
        err << ToUtf8(kAnotherRunInProgress) << '\n';
        return 3;
    }
    if (session.status != JournalSession::Status::Ready) {
        err << "vorlisk-cli: " << ToUtf8(session.message) << '\n';
        return 1;
    }
    TellUnprotected(session.folder, err);

    const std::unique_ptr<System> system = MakeWindowsSystem();
    MachineRun run;
    run.tweaks = ticked;
    run.mode = options.mode;
    run.scope = options.scope;
    run.observer.isTicked = [](const Tweak&) { return true; };
    const Tweak* current = nullptr;
    run.observer.beforeTweak = [&](const Tweak& tweak) { current = &tweak; };
    // Each tweak is reported once the run's changes have been read back.
    std::vector<TweakOutcome> done;
    run.observer.afterTweak = [&](const TweakOutcome& outcome) { done.push_back(outcome); };
    // Ctrl+C ends the run after the step under way; the restore point and its frequency are put
    // back as after any run.
    run.observer.stopRequested = [] { return consoleStop.StopRequested(); };
    run.consoleStop = &consoleStop;
    std::optional<ConsoleSignals> signals(std::in_place, consoleStop);
    run.wantsRestorePoint = [&] { return options.restorePoint; };
    run.continueWithoutPoint = [&] {
        err << "vorlisk-cli: the restore point could not be created; nothing was changed\n";
        return false;
    };
    run.pointCreated = [&] { Line(out, L"restore point: created"); };
    // Reading back changes nothing: Ctrl+C may end it as it ends any program.
    run.walked = [&] { signals.reset(); };

    std::optional<std::vector<TweakOutcome>> outcomes;
    try {
        outcomes = RunOnMachine(run, session, *system);
    } catch (const std::exception& e) {
        // As in the window: an error outside a guarded group ends the run where it stands.
        PrintOutcomes(out, VerifyRun(std::move(done), *system), options.language);
        err << "vorlisk-cli: the run stopped at " << (current ? ToUtf8(current->Control) : std::string("the start"))
            << ": " << e.what() << '\n';
        return 1;
    }
    if (!outcomes) return 1;
    PrintOutcomes(out, *outcomes, options.language);
    if (!outcomes->empty() && outcomes->back().stopped) {
        err << "vorlisk-cli: the run stopped at " << ToUtf8(outcomes->back().tweak->Control) << ": interrupted\n";
        return 1;
    }
    const bool journalFailed = session.journal->Failed();
    if (journalFailed)
        err << "vorlisk-cli: the run stopped at " << ToUtf8(current->Control) << ": " << ToUtf8(kJournalNotWritten) << '\n';

    std::size_t failed = 0;
    for (const TweakOutcome& outcome : *outcomes)
        if (!outcome.failedSteps.empty()) ++failed;
    out << (options.mode == RunMode::Undo ? "undone: " : "applied: ") << outcomes->size() << " tweak(s), " << failed
        << " with steps that did not take effect\n"
        << "A reboot may be needed for every change to take effect.\n";
    out.Flush();
    return failed == 0 && !journalFailed ? 0 : 1;
}

// Reads without elevation; only the x86 build on a 64-bit system refuses, as it would read the
// 32-bit view of the registry.
std::unique_ptr<MachineReads> MakeStatusSystem(Output& err) {
    SafeStart();
    if (MustRefuseStart(kThisBuild, Is64BitOs())) {
        err << ToUtf8(kRun64BitVersionMessage) << '\n';
        return nullptr;
    }
    // The task and firewall reads go through COM.
    InitializeCom(COINIT_MULTITHREADED);
    return MakeWindowsReads();
}

std::unique_ptr<JournalStore> OpenJournals(JournalPlace place, Output& err) {
    SafeStart();
    const JournalFolderResult folder = OpenJournalFolder(place);
    TellMovedAside(folder, err);
    if (!folder.ok()) {
        err << "vorlisk-cli: the journal folder cannot be trusted: " << ToUtf8(folder.Message()) << '\n';
        return nullptr;
    }
    TellUnprotected(folder, err);
    SettleFrequencyRecordAtStart(folder);
    return MakeWindowsJournalStore(folder);
}

// A run's journal put back, as a run of its own: the lock, a journal, the read-back.
int Restore(const RestoreRequest& request, Output& out, Output& err) {
    SafeStart();
    // The task and firewall changes go through COM.
    InitializeCom(COINIT_MULTITHREADED);
    if (MustRefuseStart(kThisBuild, Is64BitOs())) {
        err << ToUtf8(kRun64BitVersionMessage) << '\n';
        return 2;
    }
    // Unelevated, the user's own journals: their runs changed only what the user may change.
    const JournalFolderResult folder = OpenJournalFolder(request.journal);
    TellMovedAside(folder, err);
    if (!folder.ok()) {
        err << "vorlisk-cli: the journal folder cannot be trusted: " << ToUtf8(folder.Message()) << '\n';
        return 1;
    }
    TellUnprotected(folder, err);
    SettleFrequencyRecordAtStart(folder);
    MachineRestore machine(folder);
    return RunRestore(request, machine.Session(), out, err);
}

}  // namespace

CliPlatform WindowsCliPlatform() {
    CliPlatform platform;
    platform.makeReadOnlyRealSystem = MakeWindowsReads;
    platform.makeStatusSystem = MakeStatusSystem;
    platform.apply = Apply;
    platform.openJournals = OpenJournals;
    platform.restore = Restore;
    platform.identity = ThisProcessIdentity;
    platform.programFolder = ProgramFolder;
    platform.displayLanguage = [] { return static_cast<std::uint16_t>(GetUserDefaultUILanguage()); };
    return platform;
}

}  // namespace vorlisk
