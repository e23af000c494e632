// vorlisk-cli: lists the catalogue, prints the calls a run would make, and on Windows applies a run
// and reads the state of the tweaks, without the window.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/system.h"

namespace vorlisk {

struct CliPlatform;

// Runs the command line `args` (without the program name); writes UTF-8 to out and err.
// Returns the process exit status.
int RunCli(const std::vector<std::wstring>& args, std::ostream& out, std::ostream& err,
           const CliPlatform* platform = nullptr);

// How `apply` was asked to run.
struct ApplyOptions {
    bool undo = false;
    bool restorePoint = false;
    std::string_view language;  // of the captions it prints: a code of engine/texts.h
};

// What only the Windows build can do: read the real machine, run for real.
struct CliPlatform {
    // Read-only queries answered by this machine (plan --machine real).
    std::function<std::unique_ptr<System>()> makeReadOnlyRealSystem;
    // `apply`: returns the exit status; null where applying is not possible.
    std::function<int(const std::vector<const Tweak*>& ticked, const ApplyOptions& options,
                      std::ostream& out, std::ostream& err)> apply;
    // `status`: this machine's queries and targets, every action refused; null (after one line on
    // err) where this build cannot read the machine faithfully.
    std::function<std::unique_ptr<System>(std::ostream& err)> makeStatusSystem;
};

}  // namespace vorlisk
