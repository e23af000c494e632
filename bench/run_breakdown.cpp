// Where the time of a run goes: runs the given tweaks as `vorlisk-cli apply` does (the safe start,
// then the walk on the real system), timing each kind of call through a pass-through System.
//
//   run_breakdown CheckBox1,CheckBox2,...
//   run_breakdown --walk CheckBox1,CheckBox2,...
//   run_breakdown --walk-journal CheckBox1,CheckBox2,...
//   run_breakdown --status READS
//
// Prints one line: "breakdown SAFE_START_MS WALK_MS PAUSE_MS PAUSES PRESCRIBED_MS REGISTRY_MS
// REGISTRY_CALLS OTHER_MS", where OTHER_MS is the walk's time outside the System's calls.
// With --walk the walk talks to the real System directly, with nothing timed inside it, and the
// line is "walk WALK_MS": from the start of the first tweak to the end of the last.
// --walk-journal takes the same walk as `vorlisk-cli apply` does, under the run lock and with its
// journal (lines read, written and flushed before each tweak's changes): "walk-journal WALK_MS
// JOURNAL_MS FLUSHES", JOURNAL_MS being the time of the journal's reads and writes, in FLUSHES turns.
// With --status it reads the state of all 144 tweaks as `vorlisk-cli status --select all` does,
// READS times over, and prints "status FIRST_MS MEDIAN_MS APPLIED": the first (cold) read of the
// process, the median of the others (warm), and how many tweaks read `applied`.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/clock.h"
#include "catalogue/catalogue.h"
#include "engine/model/system.h"
#include "engine/run/run.h"
#include "engine/run/state.h"
#include "engine/windows/base/safe_start.h"
#include "engine/windows/journal/journal_session.h"
#include "engine/windows/reads/read_connections.h"
#include "engine/windows/system/restore_point.h"
#include "engine/windows/system/windows_system.h"

namespace {

struct Totals {
    double pause = 0, registry = 0, other = 0;
    int pauses = 0, registryCalls = 0;
    double prescribed = 0;
};

// Forwards every call to the real system and adds its duration to a total.
class TimedSystem : public vorlisk::System {
public:
    TimedSystem(vorlisk::System& inner, Totals& totals) : inner_(inner), totals_(totals) {}

    bool SetDword(vorlisk::RegistryRoot root, const std::wstring& path, const std::wstring& name,
                  std::int32_t value) override {
        return Registry([&] { return inner_.SetDword(root, path, name, value); });
    }
    bool SetString(vorlisk::RegistryRoot root, const std::wstring& path, const std::wstring& name,
                   const std::wstring& text) override {
        return Registry([&] { return inner_.SetString(root, path, name, text); });
    }
    bool DeleteValue(vorlisk::RegistryRoot root, const std::wstring& path, const std::wstring& name) override {
        return Registry([&] { return inner_.DeleteValue(root, path, name); });
    }
    bool KeyExists(const std::wstring& hkcuPath) override {
        return Registry([&] { return inner_.KeyExists(hkcuPath); });
    }
    void Pause(std::uint32_t milliseconds) override {
        const double start = Milliseconds();
        inner_.Pause(milliseconds);
        totals_.pause += Milliseconds() - start;
        totals_.prescribed += milliseconds;
        ++totals_.pauses;
    }
    bool RunHidden(const std::wstring& commandLine, vorlisk::RunAs runAs) override {
        return Other([&] { return inner_.RunHidden(commandLine, runAs); });
    }
    void KillProcessByName(const std::wstring& imageName) override {
        Other([&] { inner_.KillProcessByName(imageName); return true; });
    }
    bool AddHostsBlock() override { return Other([&] { return inner_.AddHostsBlock(); }); }
    bool RemoveHostsBlock() override { return Other([&] { return inner_.RemoveHostsBlock(); }); }
    std::wstring FindRunningImagePath(const std::wstring& mask) override {
        std::wstring path;
        Other([&] { path = inner_.FindRunningImagePath(mask); return true; });
        return path;
    }
    bool Is64BitOs() override { return Other([&] { return inner_.Is64BitOs(); }); }
    std::wstring GetWindowsDir() override {
        std::wstring folder;
        Other([&] { folder = inner_.GetWindowsDir(); return true; });
        return folder;
    }

    vorlisk::TargetState ReadTarget(const vorlisk::Target& target) override {
        vorlisk::TargetState state;
        Other([&] { state = inner_.ReadTarget(target); return true; });
        return state;
    }

private:
    template <typename F>
    bool Registry(F call) {
        const double start = Milliseconds();
        const bool result = call();
        totals_.registry += Milliseconds() - start;
        ++totals_.registryCalls;
        return result;
    }
    template <typename F>
    bool Other(F call) {
        const double start = Milliseconds();
        const bool result = call();
        totals_.other += Milliseconds() - start;
        return result;
    }

    vorlisk::System& inner_;
    Totals& totals_;
};

}  // namespace

namespace {

// Times each read by the kind of its target.
class KindTimedSystem : public TimedSystem {
public:
    KindTimedSystem(vorlisk::System& inner, Totals& totals) : TimedSystem(inner, totals), inner_(inner) {}
    vorlisk::TargetState ReadTarget(const vorlisk::Target& target) override {
        const double start = Milliseconds();
        vorlisk::TargetState state = inner_.ReadTarget(target);
        Kind& kind = kinds[static_cast<int>(target.kind)];
        kind.ms += Milliseconds() - start;
        ++kind.reads;
        return state;
    }

    struct Kind {
        double ms = 0;
        int reads = 0;
    } kinds[7];

private:
    vorlisk::System& inner_;
};

// Reads every tweak's state `reads` times; prints the first time and the median of the rest, then
// one more read timed kind by kind.
int ReadStatus(int reads) {
    vorlisk::SafeStart();
    vorlisk::InitializeCom(COINIT_MULTITHREADED);  // as `status` does: the task and rule reads use COM
    const vorlisk::ReadConnections connections;    // and keeps its connections for the command
    const std::unique_ptr<vorlisk::System> real = vorlisk::MakeWindowsSystem();
    std::vector<double> times;
    int applied = 0;
    for (int i = 0; i < reads; ++i) {
        applied = 0;
        const double start = Milliseconds();
        for (const vorlisk::Tweak* tweak : vorlisk::TweaksInRunOrder())
            applied += vorlisk::ReadTweakStatus(*tweak, vorlisk::RunMode::Apply, *real).state == vorlisk::TweakState::Applied;
        times.push_back(Milliseconds() - start);
    }
    std::vector<double> warm(times.begin() + 1, times.end());
    std::sort(warm.begin(), warm.end());
    const double median = warm.empty() ? times[0]
                          : warm.size() % 2 ? warm[warm.size() / 2]
                                            : (warm[warm.size() / 2 - 1] + warm[warm.size() / 2]) / 2;
    std::printf("status %.1f %.1f %d\n", times[0], median, applied);
    Totals totals;
    KindTimedSystem timed(*real, totals);
    for (const vorlisk::Tweak* tweak : vorlisk::TweaksInRunOrder()) vorlisk::ReadTweakStatus(*tweak, vorlisk::RunMode::Apply, timed);
    std::printf("status-kinds");
    for (int k = 0; k < 7; ++k)
        std::printf(" %ls %.1f %d", vorlisk::KindName(static_cast<vorlisk::TargetKind>(k)), timed.kinds[k].ms,
                    timed.kinds[k].reads);
    std::printf(" queries %.1f -\n", totals.registry + totals.other);  // conditions and texts, as a run asks them
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--status") return ReadStatus(std::max(2, std::atoi(argv[2])));
    const bool journalled = argc == 3 && std::string(argv[1]) == "--walk-journal";
    const bool walkOnly = (argc == 3 && std::string(argv[1]) == "--walk") || journalled;
    if (argc != 2 && !walkOnly) {
        std::fprintf(stderr, "usage: run_breakdown [--walk|--walk-journal] CheckBox1,CheckBox2,... | --status READS\n");
        return 2;
    }
    std::vector<const vorlisk::Tweak*> tweaks;
    const std::string list = argv[argc - 1];
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string name = list.substr(at, comma - at);
        const vorlisk::Tweak* tweak = vorlisk::FindTweak(std::wstring(name.begin(), name.end()));
        if (!tweak) {
            std::fprintf(stderr, "run_breakdown: no tweak %s\n", name.c_str());
            return 2;
        }
        tweaks.push_back(tweak);
        at = comma + 1;
    }

    double start = Milliseconds();
    vorlisk::SafeStart();
    const double safeStart = Milliseconds() - start;

    const vorlisk::ReadConnections connections;
    const std::unique_ptr<vorlisk::System> real = vorlisk::MakeWindowsSystem();
    if (walkOnly) {
        double first = 0, last = 0;
        vorlisk::RunObserver observer;
        observer.isTicked = [](const vorlisk::Tweak&) { return true; };
        observer.beforeTweak = [&](const vorlisk::Tweak&) {
            if (first == 0) first = Milliseconds();
        };
        observer.afterTweak = [&](const vorlisk::TweakOutcome&) { last = Milliseconds(); };
        if (!journalled) {
            vorlisk::RunTweaks(tweaks, *real, observer, vorlisk::RunMode::Apply);
            std::printf("walk %.1f\n", last - first);
            return 0;
        }
        std::vector<std::wstring> boxes;
        for (const vorlisk::Tweak* tweak : tweaks) boxes.push_back(tweak->Control);
        vorlisk::JournalSession session = vorlisk::OpenJournalSession(vorlisk::RunMode::Apply, std::move(boxes));
        if (session.status != vorlisk::JournalSession::Status::Ready) {
            std::fprintf(stderr, "run_breakdown: %ls\n", session.message.c_str());
            return 1;
        }
        // The journal's own reads and writes, timed through its runner.
        double journalMs = 0;
        int journalled = 0;
        session.journal->SetRunner([&](const std::function<void()>& work) {
            const double start = Milliseconds();
            work();
            journalMs += Milliseconds() - start;
            ++journalled;
        });
        vorlisk::RunTweaks(tweaks, *real, observer, vorlisk::RunMode::Apply, session.journal.get());
        std::printf("walk-journal %.1f %.1f %d\n", last - first, journalMs, journalled);
        return session.journal->Failed() ? 1 : 0;
    }
    Totals totals;
    TimedSystem timed(*real, totals);
    vorlisk::RunObserver observer;
    observer.isTicked = [](const vorlisk::Tweak&) { return true; };
    start = Milliseconds();
    vorlisk::RunTweaks(tweaks, timed, observer, vorlisk::RunMode::Apply);
    const double walk = Milliseconds() - start;
    std::printf("breakdown %.1f %.1f %.1f %d %.0f %.1f %d %.1f\n", safeStart, walk, totals.pause, totals.pauses,
                totals.prescribed, totals.registry, totals.registryCalls,
                walk - totals.pause - totals.registry);
    return 0;
}
