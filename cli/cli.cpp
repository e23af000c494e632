#include "cli/cli.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

#include "catalogue/catalogue.h"
#include "engine/recording_system.h"
#include "engine/run.h"
#include "engine/selection_file.h"
#include "engine/text.h"

namespace vorlisk {

namespace {

const char* const kUsage =
    "usage:\n"
    "  vorlisk-cli list\n"
    "      one line per tweak in box-number order: box, TAB, page (0-5), TAB, default (1/0), TAB, caption\n"
    "  vorlisk-cli plan [--undo] [--select default|all|none|LIST | --settings FILE]\n"
    "                   [--machine described|real] [--os x64|x86] [--windows-dir DIR]\n"
    "                   [--running PATH]... [--existing-key HKCU\\PATH]...\n"
    "      prints every call that a run would make, in order, without changing anything;\n"
    "      LIST is a comma-separated list of box names such as CheckBox1,CheckBox12\n"
    "  vorlisk-cli apply [--undo] [--select ...|--settings FILE] [--restore-point]\n"
    "      carries out the run on this machine (Windows only, as administrator)\n"
    "  vorlisk-cli --help\n";

struct UsageError {
    std::string message;
};

struct Options {
    std::string command;
    bool undo = false;
    std::optional<std::wstring> select;
    std::optional<std::wstring> settings;
    bool realMachine = false;
    bool restorePoint = false;
    DescribedMachine machine;
};

std::string Quoted(const std::wstring& s) { return "'" + ToUtf8(s) + "'"; }

Options Parse(const std::vector<std::wstring>& args) {
    Options o;
    if (args.empty()) throw UsageError{"missing command (list, plan or apply); see --help"};
    o.command = ToUtf8(args[0]);
    if (o.command != "list" && o.command != "plan" && o.command != "apply")
        throw UsageError{"unknown command " + Quoted(args[0]) + "; see --help"};
    const bool plan = o.command == "plan", apply = o.command == "apply";
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::wstring& option = args[i];
        auto value = [&]() -> std::wstring {
            if (i + 1 >= args.size()) throw UsageError{"option " + Quoted(option) + " needs a value"};
            return args[++i];
        };
        if ((plan || apply) && option == L"--undo") o.undo = true;
        else if ((plan || apply) && option == L"--select") o.select = value();
        else if ((plan || apply) && option == L"--settings") o.settings = value();
        else if (apply && option == L"--restore-point") o.restorePoint = true;
        else if (plan && option == L"--machine") {
            const std::wstring v = value();
            if (v != L"described" && v != L"real") throw UsageError{"--machine must be described or real, not " + Quoted(v)};
            o.realMachine = v == L"real";
        } else if (plan && option == L"--os") {
            const std::wstring v = value();
            if (v != L"x64" && v != L"x86") throw UsageError{"--os must be x64 or x86, not " + Quoted(v)};
            o.machine.is64BitOs = v == L"x64";
        } else if (plan && option == L"--windows-dir") o.machine.windowsDir = value();
        else if (plan && option == L"--running") o.machine.runningImages.push_back(value());
        else if (plan && option == L"--existing-key") {
            const std::wstring v = value();
            if (v.size() < 6 || !EqualsIgnoringAsciiCase(v.substr(0, 5), L"HKCU\\"))
                throw UsageError{"--existing-key must be HKCU\\PATH, not " + Quoted(v)};
            o.machine.existingHkcuKeys.push_back(v.substr(4));
        } else throw UsageError{"unknown option " + Quoted(option) + " for " + o.command + "; see --help"};
    }
    if (o.select && o.settings) throw UsageError{"--select and --settings exclude each other"};
    return o;
}

std::wstring ReadSettingsFile(const std::wstring& path) {
#ifdef _WIN32
    std::ifstream file(path.c_str(), std::ios::binary);
#else
    std::ifstream file(ToUtf8(path), std::ios::binary);
#endif
    if (!file) throw UsageError{"cannot read settings file " + Quoted(path)};
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) throw UsageError{"cannot read settings file " + Quoted(path)};
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    return FromUtf8(bytes);
}

// The ticked state of every tweak, in run order.
std::set<const Tweak*> Selection(const Options& o) {
    const auto& all = TweaksInRunOrder();
    std::set<const Tweak*> ticked;
    if (o.settings) {
        const std::vector<bool> states = LoadSelectionFromText(ReadSettingsFile(*o.settings), all);
        for (std::size_t i = 0; i < all.size(); ++i)
            if (states[i]) ticked.insert(all[i]);
        return ticked;
    }
    const std::wstring select = o.select.value_or(L"default");
    if (select == L"none") return ticked;
    for (const Tweak* tweak : all)
        if (select == L"all" || (select == L"default" && tweak->DefaultChecked)) ticked.insert(tweak);
    if (select == L"all" || select == L"default") return ticked;
    std::size_t start = 0;
    while (start <= select.size()) {
        std::size_t comma = select.find(L',', start);
        if (comma == std::wstring::npos) comma = select.size();
        const std::wstring name = select.substr(start, comma - start);
        start = comma + 1;
        if (name.empty() && select.empty()) break;
        const Tweak* tweak = FindTweak(name);
        if (!tweak) throw UsageError{"unknown box name " + Quoted(name)};
        ticked.insert(tweak);
    }
    return ticked;
}

void WriteLine(std::ostream& out, const std::wstring& line) { out << ToUtf8(line) << '\n'; }

int List(std::ostream& out) {
    for (const Tweak* tweak : TweaksInRunOrder())
        WriteLine(out, tweak->Control + L"\t" + std::to_wstring(static_cast<int>(tweak->Tab)) + L"\t" +
                           (tweak->DefaultChecked ? L"1" : L"0") + L"\t" + tweak->Caption);
    return 0;
}

// Records the actions like the plain recorder, but answers the queries from this machine.
class RealQueries : public RecordingSystem {
public:
    explicit RealQueries(std::unique_ptr<System> real) : real_(std::move(real)) {}
    bool KeyExists(const std::wstring& path) override {
        RecordingSystem::KeyExists(path);
        return real_->KeyExists(path);
    }
    std::wstring FindRunningImagePath(const std::wstring& mask) override {
        RecordingSystem::FindRunningImagePath(mask);
        return real_->FindRunningImagePath(mask);
    }
    bool Is64BitOs() override {
        RecordingSystem::Is64BitOs();
        return real_->Is64BitOs();
    }
    std::wstring GetWindowsDir() override {
        RecordingSystem::GetWindowsDir();
        return real_->GetWindowsDir();
    }

private:
    std::unique_ptr<System> real_;
};

int Plan(const Options& o, const std::set<const Tweak*>& ticked, std::ostream& out, const CliPlatform* platform) {
    std::unique_ptr<RecordingSystem> recorder;
    if (o.realMachine) {
        if (!platform || !platform->makeReadOnlyRealSystem)
            throw UsageError{"--machine real reads this machine and works only in the Windows build"};
        recorder = std::make_unique<RealQueries>(platform->makeReadOnlyRealSystem());
    } else {
        recorder = std::make_unique<RecordingSystem>(o.machine);
    }
    const std::int32_t saved = UndoMode;
    UndoMode = o.undo ? -1 : 0;
    RunObserver observer;
    observer.isTicked = [&](const Tweak& t) { return ticked.count(&t) != 0; };
    observer.beforeTweak = [&](const Tweak& t) { recorder->SetCurrentTweak(t.Control); };
    RunTweaks(TweaksInRunOrder(), *recorder, observer);
    UndoMode = saved;
    std::string text;
    for (const RecordedCall& call : recorder->Calls()) text += ToUtf8(call.Line()) + "\n";
    out << text;
    return 0;
}

}  // namespace

int RunCli(const std::vector<std::wstring>& args, std::ostream& out, std::ostream& err, const CliPlatform* platform) {
    if (!args.empty() && (args[0] == L"--help" || args[0] == L"-h" || args[0] == L"help")) {
        out << kUsage;
        return 0;
    }
    try {
        const Options o = Parse(args);
        if (o.command == "list") return List(out);
        const std::set<const Tweak*> ticked = Selection(o);
        if (o.command == "plan") return Plan(o, ticked, out, platform);
        if (!platform || !platform->apply) throw UsageError{"apply changes a Windows system and works only in the Windows build"};
        std::vector<const Tweak*> inOrder;
        for (const Tweak* tweak : TweaksInRunOrder())
            if (ticked.count(tweak)) inOrder.push_back(tweak);
        return platform->apply(inOrder, o.undo, o.restorePoint, out, err);
    } catch (const UsageError& e) {
        err << "vorlisk-cli: " << e.message << '\n';
        return 2;
    }
}

}  // namespace vorlisk
