/*
 * Parses the vorlisk-cli arguments and runs one of the seven commands over the tweak catalogue:
 * list, plan, export, apply, status, runs and restore. RunCli answers --help and --version itself.
 * Otherwise Parse matches the first argument against kCommands and feeds each later argument to
 * that command's Option rows, which fill one Options. It then calls the row's handler with a
 * Context holding the two outputs and the platform. The handlers build a set of ticked tweaks from
 * --select or a --settings file, then record a run against a described or real machine, read this
 * machine, or hand the work to the platform's apply or restore. A UsageError thrown anywhere on
 * the way ends the run with its message and exit status 2; a command whose platform function is
 * missing throws one.
 */
#include "cli/cli.h"
#include "cli/restore_command.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>

#include "build_settings.h"
#include "catalogue/catalogue.h"
#include "catalogue/language_captions.h"
#include "engine/base/text.h"
#include "engine/journal/journal.h"
#include "engine/journal/journal_trust.h"
#include "engine/run/recording_system.h"
#include "engine/run/reg_export.h"
#include "engine/run/run.h"
#include "engine/run/state.h"
#include "engine/settings/languages.h"
#include "engine/settings/selection_file.h"

namespace vorlisk {

namespace {

// The build that --version names: the Windows builds by their processor, a native build by its
// system and processor.
#if defined(_WIN32)
constexpr std::string_view kBuildName = kThisBuild == BuildVariant::X86 ? "x86" : "x86-64";
#elif defined(__linux__) && defined(__x86_64__)
constexpr std::string_view kBuildName = "linux x86-64";
#elif defined(__linux__) && defined(__aarch64__)
constexpr std::string_view kBuildName = "linux arm64";
#else
constexpr std::string_view kBuildName = "native";
#endif

// Thrown for anything the user typed wrong or that the build cannot do; RunCli turns it into a
// "vorlisk-cli: " line on err and exit status 2.
struct UsageError {
    std::string message;
};

struct Command;

// Everything Parse gathers from the arguments; each handler reads only the fields its command's
// options can set, and the rest keep these defaults.
struct Options {
    const Command* command = nullptr;  // its row of kCommands
    RunMode mode = RunMode::Apply;     // --undo
    std::optional<std::wstring> select;
    std::optional<std::wstring> settings;
    // Set by --machine real: plan and export then answer the run's queries from this machine
    // instead of from `machine`.
    bool realMachine = false;
    bool restorePoint = false;
    bool steps = false;
    bool explain = false;
    std::optional<Scope> scope;  // plan, export, apply, status; nothing: all
    std::optional<std::wstring> format;  // export
    std::optional<std::wstring> outFile;  // export
    std::optional<std::size_t> prune;  // runs
    std::optional<std::wstring> runId;  // restore
    bool dryRun = false;                // restore
    bool force = false;                 // restore
    std::optional<std::string_view> language;  // --lang; nothing: CaptionLanguage decides
    // The machine that plan and export describe to the recorder, filled by --os, --windows-dir and
    // each --running and --existing-key.
    DescribedMachine machine;
};

// Wraps a wide value in single quotes as UTF-8 for the UsageError messages.
std::string Quoted(const std::wstring& s) { return "'" + ToUtf8(s) + "'"; }

// Decimal digits only; a number too large to count means "all of them".
std::size_t WholeNumber(const std::wstring& text) {
    // An empty text or any non-digit, such as a sign or a space, is refused, so "-1" and " 3"
    // never reach the loop.
    if (text.empty() || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        throw UsageError{"--prune needs a whole number of 0 or more, not " + Quoted(text)};
    std::size_t number = 0;
    for (const wchar_t digit : text) {
        // Before each step, if number * 10 + 9 could pass the largest size_t the result is that
        // largest value, which keeps every journal; otherwise "12" goes 0, then 1, then 12.
        if (number > (static_cast<std::size_t>(-1) - 9) / 10) return static_cast<std::size_t>(-1);
        number = number * 10 + static_cast<std::size_t>(digit - L'0');
    }
    return number;
}

// Files by their wide names through stdio, not streams (see cli/output.h).
struct CloseFile {
    // unique_ptr calls its deleter only for a non-null pointer, so fclose never sees a failed
    // open.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// Binary modes, so the bytes pass unchanged; a null File means the open failed. Windows opens by
// the wide name itself, other systems by its UTF-8 form.
File OpenFile(const std::wstring& path, bool write) {
#ifdef _WIN32
    return File(_wfopen(path.c_str(), write ? L"wb" : L"rb"));
#else
    return File(std::fopen(ToUtf8(path).c_str(), write ? "wb" : "rb"));
#endif
}

// Nothing when the file cannot be opened or a read fails; an empty file gives an empty string, not
// nothing.
std::optional<std::string> ReadFileBytes(const std::wstring& path) {
    const File file = OpenFile(path, false);
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[1 << 14];
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, file.get())) bytes.append(buffer, read);
    // ferror tells an error apart from the end of the file, so a partial read is never taken for
    // the whole file.
    if (std::ferror(file.get())) return std::nullopt;
    return bytes;
}

// True only when the open, the full write and the flush all succeed; the flush makes a write error
// of buffered bytes show here rather than pass unseen at close.
bool WriteFileBytes(const std::wstring& path, std::string_view bytes) {
    const File file = OpenFile(path, true);
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
           std::fflush(file.get()) == 0;
}

// Reads a --settings file into text, or throws a UsageError naming the file and, for a decoding
// failure, the decoder's reason and the encodings it reads.
std::wstring ReadSettingsFile(const std::wstring& path) {
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) throw UsageError{"cannot read settings file " + Quoted(path)};
    // Where the window silently keeps the defaults, the command line says why the file is unreadable.
    DecodedSettings decoded = DecodeSettingsFile(*bytes);
    if (!decoded.error.empty())
        throw UsageError{"cannot read settings file " + Quoted(path) + ": " + decoded.error +
                         " (readable: ANSI, or UTF-8 or UTF-16LE with a byte-order mark)"};
    return std::move(decoded.text);
}

// The language that a Settings.ini's [Options] Language names, as the window reads it; nothing for
// a missing or empty value and for one that names no language of ours.
std::optional<std::string_view> LanguageNamedIn(std::wstring_view settingsText) {
    // Looks up [Options] Language in the text and keeps it only where FindBuiltInLanguage knows
    // it.
    const std::optional<std::wstring> value = FindProfileValue(settingsText, kOptionsSection, kLanguageKey);
    return value ? FindBuiltInLanguage(*value) : std::nullopt;
}

// A Windows language id (LANGID): Chinese in any of its forms when its primary language, the low ten
// bits, is LANG_CHINESE (4).
std::string_view LanguageOfDisplay(std::uint16_t languageId) { return (languageId & 0x3FF) == 0x04 ? "zh" : "en"; }

// The captions' language: --lang; else the one the --settings file names; else the one of the
// Settings.ini beside the program (a file that cannot be read names none); else the user's display
// language; where there is none to ask, Chinese. A source that names no language of ours leaves the
// choice to the next.
std::string_view CaptionLanguage(const Options& o, const std::optional<std::wstring>& settingsText,
                                 const CliPlatform* platform) {
    // --lang has already been checked against zh and en by its option, so it wins without a
    // further lookup.
    if (o.language) return *o.language;
    if (settingsText)
        if (const std::optional<std::string_view> named = LanguageNamedIn(*settingsText)) return *named;
    // An unknown folder reads no file: never a Settings.ini of the current folder.
    const std::wstring folder = platform && platform->programFolder ? platform->programFolder() : std::wstring();
    // A folder file that cannot be read or decoded falls through to the display language silently,
    // unlike a --settings file, which ReadSettingsFile refuses with an error.
    if (!folder.empty())
        if (const std::optional<std::string> bytes = ReadFileBytes(folder + kSettingsFileName)) {
            const DecodedSettings decoded = DecodeSettingsFile(*bytes);
            if (decoded.error.empty())
                if (const std::optional<std::string_view> named = LanguageNamedIn(decoded.text)) return *named;
        }
    // Without a platform, or one without displayLanguage, the choice ends at kDefaultLanguage.
    if (platform && platform->displayLanguage) return LanguageOfDisplay(platform->displayLanguage());
    return kDefaultLanguage;
}

// The ticked state of every tweak, in run order; `settingsText` is the --settings file's.
std::set<const Tweak*> Selection(const Options& o, const std::optional<std::wstring>& settingsText) {
    // With a --settings file the file decides every box, each box's default standing in where the
    // file says nothing; otherwise --select, "default" when absent.
    const auto& all = TweaksInRunOrder();
    std::set<const Tweak*> ticked;
    if (settingsText) {
        std::vector<BoxDefault> boxes;
        // One BoxDefault per tweak in run order, so states[i] belongs to all[i].
        for (const Tweak* tweak : all) boxes.push_back({tweak->Control, tweak->DefaultChecked});
        const std::vector<bool> states = LoadSelectionFromText(*settingsText, boxes);
        for (std::size_t i = 0; i < all.size(); ++i)
            if (states[i]) ticked.insert(all[i]);
        return ticked;
    }
    const std::wstring select = o.select.value_or(L"default");
    // The named choices return before the list is split, so "all", "default" and "none" are never
    // looked up as box names.
    if (select == L"none") return ticked;
    for (const Tweak* tweak : all)
        if (select == L"all" || (select == L"default" && tweak->DefaultChecked)) ticked.insert(tweak);
    if (select == L"all" || select == L"default") return ticked;
    std::size_t start = 0;
    // Splits the list at commas: "CheckBox1,CheckBox12" gives CheckBox1 (start 0, comma 9), then
    // CheckBox12 (start 10, comma at the end, 20), and start 21 ends the loop.
    while (start <= select.size()) {
        std::size_t comma = select.find(L',', start);
        if (comma == std::wstring::npos) comma = select.size();
        const std::wstring name = select.substr(start, comma - start);
        start = comma + 1;
        // Only a wholly empty --select value yields nothing; an empty piece between or after
        // commas goes to FindTweak like any other name.
        if (name.empty() && select.empty()) break;
        const Tweak* tweak = FindTweak(name);
        if (!tweak) throw UsageError{"unknown box name " + Quoted(name)};
        // A set, so naming a box twice ticks it once.
        ticked.insert(tweak);
    }
    return ticked;
}

void WriteLine(Output& out, const std::wstring& line) { out << ToUtf8(line) << '\n'; }

// Prints one tab-separated line per tweak, such as "CheckBox1, TAB, 0, TAB, 1, TAB, caption"; the
// page is the tweak's Tab as a number, and the default is 1 or 0.
int List(const Options& o, std::string_view language, Output& out) {
    for (const Tweak* tweak : TweaksInRunOrder()) {
        // In Chinese the x86-64 build's captions, whichever build prints them.
        const std::wstring caption = language == kDefaultLanguage ? tweak->Caption : BoxCaptionIn(*tweak, kThisBuild, language);
        std::wstring line = tweak->Control + L"\t" + std::to_wstring(static_cast<int>(tweak->Tab)) + L"\t" +
                            (tweak->DefaultChecked ? L"1" : L"0") + L"\t" + caption;
        if (o.explain) line += L"\t" + ExplanationIn(*tweak, language);
        WriteLine(out, line);
    }
    return 0;
}

// Records the actions like the plain recorder, but answers the queries from this machine.
class RealQueries : public RecordingSystem {
public:
    // Takes over the reader that answers this machine's queries; the base keeps recording as it
    // does for a described machine.
    explicit RealQueries(std::unique_ptr<MachineReads> real) : real_(std::move(real)) {}
    bool KeyExists(const std::wstring& path) override {
        // The base call only adds the query to the record; its answer is dropped for the real one.
        // The same holds for the three queries below.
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
    std::unique_ptr<MachineReads> real_;
};

// The calls a run of the selection would make, its queries answered as the options say.
std::vector<RecordedCall> RecordRun(const Options& o, const std::set<const Tweak*>& ticked, const CliPlatform* platform) {
    // Either recorder records every call of the run; the two differ only in who answers the
    // queries.
    std::unique_ptr<RecordingSystem> recorder;
    if (o.realMachine) {
        if (!platform || !platform->makeReadOnlyRealSystem)
            throw UsageError{"--machine real reads this machine and works only in the Windows build"};
        // The real recorder has no DescribedMachine, so --os, --windows-dir, --running and
        // --existing-key have no effect with --machine real.
        recorder = std::make_unique<RealQueries>(platform->makeReadOnlyRealSystem());
    } else {
        recorder = std::make_unique<RecordingSystem>(o.machine);
    }
    RunObserver observer;
    // Both hooks capture `ticked` and the recorder by reference, which is sound because RunTweaks
    // calls them only before it returns.
    observer.isTicked = [&](const Tweak& t) { return ticked.count(&t) != 0; };
    // Tags each call that follows with the tweak's box name until the next tweak begins.
    observer.beforeTweak = [&](const Tweak& t) { recorder->SetCurrentTweak(t.Control); };
    RunTweaks(TweaksInRunOrder(), *recorder, observer, o.mode, nullptr, o.scope);
    // The calls come back in the order the run made them; plan prints them, and export turns them
    // into .reg lines.
    return recorder->Calls();
}

int Plan(const Options& o, const std::set<const Tweak*>& ticked, Output& out, const CliPlatform* platform) {
    std::string text;
    // The whole plan is built before anything is written, so out gets one write.
    for (const RecordedCall& call : RecordRun(o, ticked, platform)) text += ToUtf8(call.Line()) + "\n";
    out << text;
    return 0;
}

int ExportReg(const Options& o, const std::set<const Tweak*>& ticked, Output& out, Output& err,
              const CliPlatform* platform) {
    std::wstring boxes;
    for (const Tweak* tweak : TweaksInRunOrder())
        if (ticked.count(tweak)) boxes += (boxes.empty() ? L"" : L",") + tweak->Control;
    // The .reg file's description names the run kind, the boxes or "no box", whose answers were
    // used and, with --scope, which part.
    const std::wstring description = std::wstring(L"Vorlisk: the registry steps of an ") +
                                     (o.mode == RunMode::Undo ? L"undo" : L"apply") + L" run of " +
                                     (boxes.empty() ? std::wstring(L"no box") : boxes) + L", queries answered for " +
                                     (o.realMachine ? L"this machine" : L"the described machine") +
                                     (o.scope ? std::wstring(L"; only the ") + ScopeName(*o.scope) + L" part" : L"");
    const std::string bytes = RegFileBytes(RegFileLines(RecordRun(o, ticked, platform), description));
    // Without --out the bytes go to stdout as they are.
    if (!o.outFile) {
        out << bytes;
        return 0;
    }
    if (!WriteFileBytes(*o.outFile, bytes)) {
        // Only a failed write to the --out file ends with status 1; usage errors still exit with
        // 2.
        err << "vorlisk-cli: cannot write " << Quoted(*o.outFile) << '\n';
        return 1;
    }
    return 0;
}

// One line per selected tweak in run order, and with --steps its targets below it. Reads only.
int Status(const Options& o, const std::set<const Tweak*>& ticked, std::string_view language, Output& out,
           Output& err, const CliPlatform* platform) {
    // An empty selection is a usage error here, while plan and export accept it.
    if (ticked.empty()) throw UsageError{"No options selected."};
    if (!platform || !platform->makeStatusSystem)
        throw UsageError{"status reads a Windows system and works only in the Windows build"};
    const std::unique_ptr<MachineReads> reads = platform->makeStatusSystem(err);
    // A null reader means makeStatusSystem failed; exit 2 matches the documented status for bad
    // input.
    if (!reads) return 2;
    bool allApplied = true;
    std::string text;
    for (const Tweak* tweak : TweaksInRunOrder()) {
        // With --scope a tweak without a step of that scope is skipped entirely and cannot make
        // the status 1.
        if (!ticked.count(tweak) || (o.scope && !HoldsStepIn(*tweak, *o.scope))) continue;
        const TweakStatus status = ReadTweakStatus(*tweak, o.mode, *reads, o.scope);
        // Applied and NotApplicable both keep the status at 0; any other state makes it 1. A
        // selection that --scope filters down to nothing exits 0.
        allApplied = allApplied && (status.state == TweakState::Applied || status.state == TweakState::NotApplicable);
        text += ToUtf8(tweak->Control + L"\t" + StateName(status.state) + L"\t" + BoxCaptionIn(*tweak, kThisBuild, language)) + "\n";
        if (o.steps)
            for (const TargetReading& reading : status.targets) text += ToUtf8(StepLine(reading)) + "\n";
    }
    out << text;
    return allApplied ? 0 : 1;
}

// One tab-separated line for `runs`; each field that a missing header or unreadable contents
// cannot give is "?".
std::wstring ListingLine(const RunListing& j) {
    const JournalHeader* header = j.contents && j.contents->header ? &*j.contents->header : nullptr;
    std::wstring boxes;
    if (header)
        for (const std::wstring& box : header->boxes) boxes += (boxes.empty() ? L"" : L",") + box;
    const wchar_t* kind = !header                         ? L"?"
                          : header->kind == RunKind::Apply ? L"apply"
                          : header->kind == RunKind::Undo  ? L"undo"
                                                           : L"restore";
    // The start time comes from the journal's header where there is one, else from the listing
    // itself.
    return j.id + L"\t" + IsoTime(header ? header->start : j.start) + L"\t" + kind + L"\t" +
           (header ? header->userSid : L"?") + L"\t" + (header ? boxes : L"?") + L"\t" +
           (j.contents ? std::to_wstring(j.contents->records.size()) : L"?") + L"\t" + (j.restored ? L"restored" : L"-");
}

// Lists the journals newest first; with --prune, under the run lock, deletes all but the newest KEEP
// first, each with its hosts copy.
int Runs(const Options& o, JournalPlace place, Output& out, Output& err, const CliPlatform* platform) {
    if (!platform || !platform->openJournals)
        throw UsageError{"runs reads this machine's journals and works only in the Windows build"};
    // A null store means it could not be opened; openJournals has been given err to say why.
    const std::unique_ptr<JournalStore> store = platform->openJournals(place, err);
    if (!store) return 1;
    if (o.prune) {
        // The lock is asked for only when --prune is going to delete; a plain listing reads
        // without it.
        const JournalStore::Lock lock = store->TakeLock(JournalStore::LockFor::Journals);
        if (lock == JournalStore::Lock::Busy) {
            err << ToUtf8(kAnotherRunInProgress) << '\n';
            // 3 is the status the usage text gives for another run holding the lock; nothing has
            // been deleted at this point.
            return 3;
        }
        if (lock == JournalStore::Lock::Failed) {
            err << "vorlisk-cli: the run lock cannot be taken; nothing was deleted\n";
            return 1;
        }
    }
    int status = 0;
    if (o.prune) {
        // The store's names are taken once, before deleting, to tell which journals have a
        // ".hosts" companion.
        const std::vector<std::wstring> names = store->Names();
        std::vector<RunListing> journals = ListRuns(*store);
        // ListRuns lists newest first, so deleting from index KEEP onwards keeps the KEEP newest:
        // with 5 journals and KEEP 2, indexes 2, 3 and 4 go, and KEEP 0 deletes them all.
        for (std::size_t i = *o.prune; i < journals.size(); ++i) {
            const std::wstring side = journals[i].id + L".hosts";
            const bool hasSide = std::find(names.begin(), names.end(), side) != names.end();
            // A journal whose own file cannot be removed is not followed by its hosts copy; either
            // failure makes the status 1 but the loop goes on with the rest.
            if (!store->Remove(journals[i].id + L".journal") || (hasSide && !store->Remove(side))) {
                err << "vorlisk-cli: cannot delete " << ToUtf8(journals[i].id) << '\n';
                status = 1;
            }
        }
    }
    // The listing is read again, so it shows what the deletions left.
    std::vector<RunListing> journals = ListRuns(*store);
    if (o.prune && journals.size() > *o.prune) journals.resize(*o.prune);  // a journal that resisted deletion
    std::string text;
    for (const RunListing& j : journals) text += ToUtf8(ListingLine(j)) + "\n";
    out << text;
    return status;
}

// Who runs this process, where the platform can tell.
std::optional<Identity> IdentityOf(const CliPlatform* platform) {
    if (!platform || !platform->identity) return std::nullopt;
    return platform->identity();
}

// An unelevated process reads and writes the journals of the user's own folder.
JournalPlace JournalPlaceOf(std::optional<Identity> identity) {
    // Only a known unelevated identity uses the user's folder; SYSTEM, elevated and an unknown
    // identity all use the machine's.
    return identity == Identity::Unelevated ? JournalPlace::User : JournalPlace::Machine;
}

// ---- The commands ----

// What a command's handler works with.
struct Context {
    // The handler's outputs and the platform, whose function pointers each say what this build can
    // do; a null platform can do none of it.
    Output& out;
    Output& err;
    const CliPlatform* platform;
};

// The --settings file's text, read once: its boxes, and for status and apply the captions' language.
std::optional<std::wstring> SettingsText(const Options& o) {
    // Reading throws a UsageError for an unreadable file, so a bad --settings path fails before
    // the command does anything.
    return o.settings ? std::optional<std::wstring>(ReadSettingsFile(*o.settings)) : std::nullopt;
}

// As SYSTEM the user part would change SYSTEM's own hive, not a person's.
bool RefusedAsSystem(const Options& o, std::optional<Identity> identity, Output& err) {
    // Refused only for a known SYSTEM identity with a scope other than machine, which includes no
    // --scope at all; the caller then returns 2.
    if (identity != Identity::System || o.scope == Scope::Machine) return false;
    err << "vorlisk-cli: as SYSTEM only --scope machine is allowed\n";
    return true;
}

// list has no --settings option, so its language comes from --lang, the program folder's
// Settings.ini or the display language.
int ListCommand(const Options& o, const Context& c) { return List(o, CaptionLanguage(o, std::nullopt, c.platform), c.out); }

int PlanCommand(const Options& o, const Context& c) { return Plan(o, Selection(o, SettingsText(o)), c.out, c.platform); }

int ExportCommand(const Options& o, const Context& c) {
    // --format can only hold "reg", so its presence is all that is checked here.
    if (!o.format) throw UsageError{"export needs --format reg"};
    return ExportReg(o, Selection(o, SettingsText(o)), c.out, c.err, c.platform);
}

int ApplyCommand(const Options& o, const Context& c) {
    const std::optional<Identity> identity = IdentityOf(c.platform);
    // The identity checks come first, so a refused SYSTEM or unelevated run never reads the
    // settings file.
    if (RefusedAsSystem(o, identity, c.err)) return 2;
    // An unelevated process may apply only with --scope user; no --scope means all, which is
    // refused too.
    if (identity == Identity::Unelevated && o.scope != Scope::User)
        throw UsageError{"apply changes the system and must run as administrator (elevated); without elevation only --scope user"};
    const std::optional<std::wstring> settingsText = SettingsText(o);
    const std::set<const Tweak*> ticked = Selection(o, settingsText);
    if (!c.platform || !c.platform->apply) throw UsageError{"apply changes a Windows system and works only in the Windows build"};
    std::vector<const Tweak*> inOrder;
    for (const Tweak* tweak : TweaksInRunOrder())
        if (ticked.count(tweak) && (!o.scope || HoldsStepIn(*tweak, *o.scope))) inOrder.push_back(tweak);
    // With no --scope every ticked tweak stays, so this branch needs a scope and *o.scope holds a
    // value; an empty selection still goes on to the platform.
    if (inOrder.empty() && !ticked.empty()) {
        c.out << "no selected tweak has a " << ToUtf8(ScopeName(*o.scope)) << " part: nothing to do\n";
        return 0;
    }
    // The platform carries out the run and chooses its exit status; the language is worked out
    // only now, after the settings file has been read once.
    return c.platform->apply(inOrder, {o.mode, o.restorePoint, CaptionLanguage(o, settingsText, c.platform), o.scope,
                                       JournalPlaceOf(identity)},
                             c.out, c.err);
}

int StatusCommand(const Options& o, const Context& c) {
    if (RefusedAsSystem(o, IdentityOf(c.platform), c.err)) return 2;
    const std::optional<std::wstring> settingsText = SettingsText(o);
    return Status(o, Selection(o, settingsText), CaptionLanguage(o, settingsText, c.platform), c.out, c.err, c.platform);
}

int RunsCommand(const Options& o, const Context& c) {
    return Runs(o, JournalPlaceOf(IdentityOf(c.platform)), c.out, c.err, c.platform);
}

int RestoreCommand(const Options& o, const Context& c) {
    const std::optional<Identity> identity = IdentityOf(c.platform);
    if (!c.platform || !c.platform->restore)
        throw UsageError{"restore changes a Windows system and works only in the Windows build"};
    // Without an id the platform receives an empty string, which the usage text describes as the
    // newest unrestored apply or undo run.
    return c.platform->restore({o.runId.value_or(L""), o.dryRun, o.force, JournalPlaceOf(identity)}, c.out, c.err);
}

// An option: its name, whether a value follows it, and what it sets.
struct Option {
    std::wstring_view name;
    bool takesValue;
    // Receives the option's value, or an empty string for an option that takes none; it may throw
    // a UsageError for a value it refuses.
    void (*set)(Options& o, const std::wstring& value);
};

constexpr Option kUndo{L"--undo", false, [](Options& o, const std::wstring&) { o.mode = RunMode::Undo; }};
constexpr Option kSelect{L"--select", true, [](Options& o, const std::wstring& v) { o.select = v; }};
constexpr Option kSettings{L"--settings", true, [](Options& o, const std::wstring& v) { o.settings = v; }};
constexpr Option kScope{L"--scope", true, [](Options& o, const std::wstring& v) {
    if (v != L"machine" && v != L"user" && v != L"all")
        throw UsageError{"--scope must be machine, user or all, not " + Quoted(v)};
    // "all" clears the scope, because no scope is what means both parts to every handler; a later
    // --scope replaces an earlier one.
    o.scope = v == L"all" ? std::nullopt : std::optional<Scope>(v == L"machine" ? Scope::Machine : Scope::User);
}};
constexpr Option kRestorePoint{L"--restore-point", false, [](Options& o, const std::wstring&) { o.restorePoint = true; }};
constexpr Option kSteps{L"--steps", false, [](Options& o, const std::wstring&) { o.steps = true; }};
constexpr Option kExplain{L"--explain", false, [](Options& o, const std::wstring&) { o.explain = true; }};
constexpr Option kFormat{L"--format", true, [](Options& o, const std::wstring& v) {
    if (v != L"reg") throw UsageError{"--format must be reg, not " + Quoted(v)};
    o.format = v;
}};
constexpr Option kOut{L"--out", true, [](Options& o, const std::wstring& v) { o.outFile = v; }};
constexpr Option kPrune{L"--prune", true, [](Options& o, const std::wstring& v) { o.prune = WholeNumber(v); }};
constexpr Option kDryRun{L"--dry-run", false, [](Options& o, const std::wstring&) { o.dryRun = true; }};
constexpr Option kForce{L"--force", false, [](Options& o, const std::wstring&) { o.force = true; }};
constexpr Option kLang{L"--lang", true, [](Options& o, const std::wstring& v) {
    // Exactly the codes as written: a language file's name, not a guess at one.
    if (v != L"zh" && v != L"en") throw UsageError{"--lang must be zh or en, not " + Quoted(v)};
    // Only "zh" or "en" gets here, and the stored language is the catalogue's own, not the typed
    // text.
    o.language = *FindBuiltInLanguage(v);
}};
constexpr Option kMachine{L"--machine", true, [](Options& o, const std::wstring& v) {
    if (v != L"described" && v != L"real") throw UsageError{"--machine must be described or real, not " + Quoted(v)};
    o.realMachine = v == L"real";
}};
constexpr Option kOs{L"--os", true, [](Options& o, const std::wstring& v) {
    if (v != L"x64" && v != L"x86") throw UsageError{"--os must be x64 or x86, not " + Quoted(v)};
    o.machine.is64BitOs = v == L"x64";
}};
constexpr Option kWindowsDir{L"--windows-dir", true, [](Options& o, const std::wstring& v) { o.machine.windowsDir = v; }};
// Repeatable: each --running adds one more image path that the described machine reports as
// running.
constexpr Option kRunning{L"--running", true, [](Options& o, const std::wstring& v) { o.machine.runningImages.push_back(v); }};
constexpr Option kExistingKey{L"--existing-key", true, [](Options& o, const std::wstring& v) {
    // Needs "HKCU\" in any letter case and at least one character after it.
    if (v.size() < 6 || !EqualsIgnoringAsciiCase(v.substr(0, 5), L"HKCU\\"))
        throw UsageError{"--existing-key must be HKCU\\PATH, not " + Quoted(v)};
    // Drops the four letters and keeps the backslash: "HKCU\Software\X" becomes "\Software\X".
    o.machine.existingHkcuKeys.push_back(v.substr(4));
}};

// The options of each command. export answers the run's queries as plan does: the same machine options.
constexpr const Option* kListOptions[] = {&kExplain, &kLang};
// plan and export share the machine options because both record a run through RecordRun.
constexpr const Option* kPlanOptions[] = {&kUndo, &kSelect, &kSettings, &kScope, &kMachine,
                                          &kOs, &kWindowsDir, &kRunning, &kExistingKey};
constexpr const Option* kExportOptions[] = {&kUndo, &kSelect, &kSettings, &kScope, &kMachine, &kOs,
                                            &kWindowsDir, &kRunning, &kExistingKey, &kFormat, &kOut};
constexpr const Option* kApplyOptions[] = {&kUndo, &kSelect, &kSettings, &kScope, &kRestorePoint, &kLang};
constexpr const Option* kStatusOptions[] = {&kUndo, &kSelect, &kSettings, &kScope, &kSteps, &kLang};
constexpr const Option* kRunsOptions[] = {&kPrune};
constexpr const Option* kRestoreOptions[] = {&kDryRun, &kForce};

// Each command's lines of --help, after "  vorlisk-cli NAME".
constexpr std::string_view kListUsage =
    " [--lang zh|en] [--explain]\n"
    "      one line per tweak in box-number order: box, TAB, page (0-5), TAB, default (1/0), TAB, caption;\n"
    "      --explain adds a TAB and the tweak's explanation\n";
// Each usage string starts right after the command name and continues with lines indented for the
// help text.
constexpr std::string_view kPlanUsage =
    " [--undo] [--select default|all|none|LIST | --settings FILE] [--scope SCOPE]\n"
    "                   [--machine described|real] [--os x64|x86] [--windows-dir DIR]\n"
    "                   [--running PATH]... [--existing-key HKCU\\PATH]...\n"
    "      prints every call that a run would make, in order, without changing anything;\n"
    "      LIST is a comma-separated list of box names such as CheckBox1,CheckBox12\n"
    "      FILE is a Settings.ini in ANSI, or in UTF-8 or UTF-16LE with a byte-order mark\n";
constexpr std::string_view kExportUsage =
    " --format reg [--undo] [--select ...|--settings FILE] [--scope SCOPE]\n"
    "                     [machine options as for plan] [--out FILE]\n"
    "      writes the registry steps of the selection as a .reg file (UTF-16LE) to FILE or stdout; every\n"
    "      other step, and each query with its answer, is a comment line where the run would make it\n";
constexpr std::string_view kApplyUsage =
    " [--undo] [--select ...|--settings FILE] [--scope SCOPE] [--restore-point] [--lang zh|en]\n"
    "      carries out the run on this machine (Windows only, as administrator; --scope user also without\n"
    "      elevation, its journal then in %LOCALAPPDATA%\\Vorlisk\\Journal), then reads back what its\n"
    "      steps changed: a step whose change did not hold counts as failed; every change is first\n"
    "      written to the run's journal; exit status 3 while another run is under way\n";
constexpr std::string_view kStatusUsage =
    " [--undo] [--select ...|--settings FILE] [--scope SCOPE] [--steps] [--lang zh|en]\n"
    "      reads this machine (Windows only; no elevation needed) and prints one line per selected\n"
    "      tweak: box, TAB, applied|not-applied|partly|unknown|n/a, TAB, caption; with --undo, against\n"
    "      what an undo run would leave; --steps adds a line per target below each tweak. Exit\n"
    "      status 0 when every tweak is applied or n/a, 1 otherwise, 2 for bad input\n";
constexpr std::string_view kRunsUsage =
    " [--prune KEEP]\n"
    "      lists the journals of the runs on this machine (Windows only; unelevated, the user's own),\n"
    "      newest first, one line each: id, TAB, start time (UTC), TAB, apply|undo|restore, TAB, user SID,\n"
    "      TAB, the ticked boxes joined with \",\", TAB, the number of target lines, TAB, restored or -;\n"
    "      --prune deletes all but the newest KEEP journals first (exit status 3 while another run holds\n"
    "      the run lock)\n";
constexpr std::string_view kRestoreUsage =
    " [ID] [--dry-run] [--force]\n"
    "      puts back what the run ID found (Windows only; unelevated, a run of the user's own journal\n"
    "      folder; without ID the newest apply or undo run that no later restore has restored),\n"
    "      walking its journal backwards: a target that still holds what the run left gets its old state\n"
    "      back, one changed since is skipped unless --force; --dry-run only tells. One line per journal\n"
    "      line: box, TAB, kind, TAB, root, TAB, target, TAB, value name, TAB, restored|unchanged|skipped|\n"
    "      forced|not-restorable|other-user|failed. Exit status 0 when everything restorable is back,\n"
    "      1 otherwise, 2 for an unknown id or a refused journal, 3 while another run holds the run lock\n";

// One row per command; Parse finds the row by name and then accepts only the options that the row
// lists.
struct Command {
    std::string_view name;
    std::span<const Option* const> options;
    // Only restore sets this, and only one such argument is taken.
    bool takesRunId;         // one argument that is no option: the id of a run
    std::string_view usage;  // its lines of --help after "  vorlisk-cli NAME"
    int (*run)(const Options& o, const Context& c);
};
// A new command: its options above, its usage, a handler and its row here.
constexpr Command kCommands[] = {
    {"list", kListOptions, false, kListUsage, ListCommand},
    {"plan", kPlanOptions, false, kPlanUsage, PlanCommand},
    {"export", kExportOptions, false, kExportUsage, ExportCommand},
    {"apply", kApplyOptions, false, kApplyUsage, ApplyCommand},
    {"status", kStatusOptions, false, kStatusUsage, StatusCommand},
    {"runs", kRunsOptions, false, kRunsUsage, RunsCommand},
    {"restore", kRestoreOptions, true, kRestoreUsage, RestoreCommand},
};

// The end of --help, after every command's lines.
constexpr std::string_view kUsageOfAll =
    "  --lang chooses the language of the captions (and explanations): zh or en. Without it, the\n"
    "      Language of section [Options] of the --settings file; else, on Windows, that of the\n"
    "      Settings.ini beside vorlisk-cli.exe (the window's choice, where they share a folder), else\n"
    "      the user's display language (Chinese: zh, any other: en); elsewhere zh. In the files letter\n"
    "      case does not count, and a value other than zh or en counts as none\n"
    "  --scope machine|user|all: only the steps that act for the machine (HKLM, services, tasks,\n"
    "      firewall, hosts file, hibernation) or for the signed-in user (HKCU, HKCR, app packages, the\n"
    "      user's files, processes, explorer, the OneDrive removal); a tweak of both kinds has a part in\n"
    "      each, with its queries and its tail; all, the default, is both. As SYSTEM, apply and status\n"
    "      need --scope machine\n"
    "  vorlisk-cli --help\n"
    "  vorlisk-cli --version\n"
    "      one line: vorlisk-cli, the version and the build (x86-64, x86, or a native build's system)\n";

// The whole --help text: each command's name followed by its own lines, then the lines that apply
// to every command.
std::string Usage() {
    std::string text = "usage:\n";
    for (const Command& command : kCommands) {
        text += "  vorlisk-cli ";
        text += command.name;
        text += command.usage;
    }
    text += kUsageOfAll;
    return text;
}

// "list, plan, ... or restore".
std::string CommandNames() {
    std::string names;
    for (const Command& command : kCommands) {
        // The last row is joined with " or ", every earlier one with ", ", giving "list, plan,
        // export, apply, status, runs or restore".
        if (!names.empty()) names += &command == std::end(kCommands) - 1 ? " or " : ", ";
        names += command.name;
    }
    return names;
}

Options Parse(const std::vector<std::wstring>& args) {
    Options o;
    if (args.empty()) throw UsageError{"missing command (" + CommandNames() + "); see --help"};
    // The command must be the first argument and match a row's name exactly, letter case included.
    const std::string name = ToUtf8(args[0]);
    for (const Command& command : kCommands)
        if (command.name == name) o.command = &command;
    if (!o.command) throw UsageError{"unknown command " + Quoted(args[0]) + "; see --help"};
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::wstring& option = args[i];
        // An option must match a name in the command's list exactly; "--Undo" or "--undo=1" count
        // as unknown.
        const auto known = std::find_if(o.command->options.begin(), o.command->options.end(),
                                        [&](const Option* rule) { return rule->name == option; });
        if (known != o.command->options.end()) {
            std::wstring value;
            // A value-taking option always consumes the next argument, even one that starts with
            // "-", so "--out --undo" writes to a file named "--undo".
            if ((*known)->takesValue) {
                if (i + 1 >= args.size()) throw UsageError{"option " + Quoted(option) + " needs a value"};
                value = args[++i];
            }
            (*known)->set(o, value);
        } else if (o.command->takesRunId && !o.runId && !option.starts_with(L"-")) {
            // Only an id exactly as the journals are named: never a path to somewhere else.
            if (!IsRunId(option)) throw UsageError{"no run has the id " + Quoted(option)};
            o.runId = option;
        } else {
            throw UsageError{"unknown option " + Quoted(option) + " for " + name + "; see --help"};
        }
    }
    // Checked once all arguments are read, so the order of the two options does not matter.
    if (o.select && o.settings) throw UsageError{"--select and --settings exclude each other"};
    return o;
}

}  // namespace

int RunCli(const std::vector<std::wstring>& args, Output& out, Output& err, const CliPlatform* platform) {
    // --help, -h, help and --version are recognized only as the first argument; later on they are
    // unknown options of the command.
    if (!args.empty() && (args[0] == L"--help" || args[0] == L"-h" || args[0] == L"help")) {
        out << Usage();
        return 0;
    }
    if (!args.empty() && args[0] == L"--version") {
        out << "vorlisk-cli " << build::kVersion << ' ' << kBuildName << '\n';
        return 0;
    }
    try {
        // Parse throws before any handler runs, so a command never starts with a bad argument
        // line.
        const Options o = Parse(args);
        return o.command->run(o, {out, err, platform});
    } catch (const UsageError& e) {
        err << "vorlisk-cli: " << e.message << '\n';
        return 2;
    }
}

}  // namespace vorlisk
