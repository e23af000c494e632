// vorlisk-cli: lists the catalogue, prints the calls a run would make, and on Windows applies a run
// and reads the state of the tweaks, without the window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output.h"
#include "engine/journal/journal_store.h"
#include "engine/journal/journal_trust.h"
#include "engine/model/scope.h"
#include "engine/model/system.h"
#include "engine/run/run.h"

namespace vorlisk {

struct CliPlatform;
struct RestoreRequest;

// Runs the command line `args` (without the program name); writes UTF-8 to out and err.
// Returns the process exit status.
int RunCli(const std::vector<std::wstring>& args, Output& out, Output& err,
           const CliPlatform* platform = nullptr);

// How `apply` was asked to run.
struct ApplyOptions {
    RunMode mode = RunMode::Apply;
    bool restorePoint = false;
    std::string_view language;  // of the captions it prints: a code of engine/settings/languages.h
    std::optional<Scope> scope;  // nothing: both parts
    JournalPlace journal = JournalPlace::Machine;
};

// Who runs the command, as the process token says: SYSTEM (S-1-5-18), elevated, or not.
enum class Identity { System, Elevated, Unelevated };

// What only the Windows build can do: read the real machine, run for real.
struct CliPlatform {
    // This machine's reads, whose queries answer plan --machine real.
    std::function<std::unique_ptr<MachineReads>()> makeReadOnlyRealSystem;
    // `apply`: returns the exit status; null where applying is not possible.
    std::function<int(const std::vector<const Tweak*>& ticked, const ApplyOptions& options,
                      Output& out, Output& err)> apply;
    // `status`: this machine's reads; null (after one line on err) where this build cannot read the
    // machine faithfully.
    std::function<std::unique_ptr<MachineReads>(Output& err)> makeStatusSystem;
    // `runs`: the journal folder; null (after one line on err) when it cannot be trusted or found.
    std::function<std::unique_ptr<JournalStore>(JournalPlace place, Output& err)> openJournals;
    // `restore` (cli/restore_command.h): returns the exit status; null where restoring is not possible.
    std::function<int(const RestoreRequest& request, Output& out, Output& err)> restore;
    // Who runs this process; null where the build cannot tell (nothing is then refused for it).
    std::function<Identity()> identity;
    // The folder of vorlisk-cli.exe, up to and including its last backslash: the Settings.ini there
    // may name the captions' language. Null, or empty (not known): no such file is read.
    std::function<std::wstring()> programFolder;
    // The user's display language as a Windows language id (GetUserDefaultUILanguage); null where
    // the system has none to tell.
    std::function<std::uint16_t()> displayLanguage;
};

}  // namespace vorlisk
