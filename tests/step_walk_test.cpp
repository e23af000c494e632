// The one walk over a list's steps: which steps each choice of branches reaches through nested
// conditions and guarded groups, and which questions it asks on the way.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/text.h"
#include "engine/model/step_walk.h"
#include "engine/run/recording_system.h"

namespace vorlisk {
namespace {

using namespace steps;

// Pauses number the steps; the conditions nest in both directions.
ActionList Fixture() {
    return {
        Pause(1),
        If(Is64BitOs(),
           {Pause(2), Guarded({Pause(3), If(KeyExists(L"\\K"), {Pause(4)}, {Pause(5)})})},
           {Pause(6)}),
        Guarded({If(ImageRunning(L"*\\x.exe"), {Pause(7)}), Pause(8)}),
        Pause(9),
    };
}

TEST(StepWalk, EachChoiceOfBranchesReachesItsStepsAndAsksOnlyWhatItReaches) {
    DescribedMachine x86;
    x86.is64BitOs = false;
    DescribedMachine keyAndImage;
    keyAndImage.existingHkcuKeys = {L"\\K"};
    keyAndImage.runningImages = {L"C:\\x.exe"};
    const struct {
        const char* name;
        std::optional<Branches> branches;  // nothing: the taken branches, asked of `machine`
        DescribedMachine machine;
        std::vector<std::string> calls;  // the questions asked and the steps visited, in order
    } cases[] = {
        {"every branch", Branches::Every, {},
         {"Pause 1", "Pause 2", "Pause 3", "Pause 4", "Pause 5", "Pause 6", "Pause 7", "Pause 8", "Pause 9"}},
        {"no branch", Branches::None, {}, {"Pause 1", "Pause 8", "Pause 9"}},
        {"taken, 64-bit, no key, nothing running", std::nullopt, {},
         {"Pause 1", "Is64BitOs", "Pause 2", "Pause 3", "KeyExists HKCU \\K", "Pause 5",
          "FindRunningImagePath *\\x.exe", "Pause 8", "Pause 9"}},
        {"taken, 64-bit, the key, the image running", std::nullopt, keyAndImage,
         {"Pause 1", "Is64BitOs", "Pause 2", "Pause 3", "KeyExists HKCU \\K", "Pause 4",
          "FindRunningImagePath *\\x.exe", "Pause 7", "Pause 8", "Pause 9"}},
        {"taken, 32-bit: the inner condition is never asked", std::nullopt, x86,
         {"Pause 1", "Is64BitOs", "Pause 6", "FindRunningImagePath *\\x.exe", "Pause 8", "Pause 9"}},
    };
    for (const auto& c : cases) {
        RecordingSystem machine(c.machine);
        // The visit records its step on the same machine, so that questions and steps keep their order.
        const StepVisit visit = [&](const TweakAction& step) { machine.Pause(step.milliseconds); };
        if (c.branches) VisitSteps(Fixture(), *c.branches, visit);
        else VisitTakenSteps(Fixture(), machine, visit);
        std::vector<std::string> calls;
        for (const RecordedCall& call : machine.Calls()) {
            std::wstring line = call.operation;
            for (const std::wstring& arg : call.args) line += L" " + arg;
            calls.push_back(ToUtf8(line));
        }
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

}  // namespace
}  // namespace vorlisk
