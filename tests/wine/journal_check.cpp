// The journal of a real run against the registry it changed, for scripts/wine-journal-check.sh.
//
//   vorlisk_journal_check snapshot < PLAN > SNAPSHOT
//       each registry value that the plan's steps write or delete, with its state now
//   vorlisk_journal_check covers JOURNAL SNAPSHOT [--cut-allowed] < PLAN
//       every value that differs from the snapshot is named by a line of the journal, and the first
//       line of each value holds the snapshot's state as its prior state; exit 0, or 1 with each
//       fault on stdout. --cut-allowed: a killed run's unfinished last line is no fault.
//   vorlisk_journal_check hold-lock RELEASE-FILE
//       takes the run lock, prints "held", and keeps it until RELEASE-FILE exists (exit 0; 3 busy)
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/text.h"
#include "engine/journal/journal.h"
#include "engine/windows/journal/journal_folder.h"
#include "engine/windows/reads/target_reads.h"
#include "wine_test_support.h"

namespace {

using vorlisk::RegistryRoot;
using vorlisk::Target;
using vorlisk::TargetState;

std::string ReadAll(std::istream& in) { return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()); }

// The plan's registry values, each once, in the order first reached.
std::vector<Target> PlanValues(const std::string& plan) {
    std::vector<Target> values;
    std::istringstream lines(plan);
    std::string raw;
    while (std::getline(lines, raw)) {
        const std::vector<std::wstring> f = vorlisk::testing::TabFields(vorlisk::FromUtf8(raw));
        if (f.size() < 5 || (f[1] != L"SetDword" && f[1] != L"SetString" && f[1] != L"DeleteValue")) continue;
        const Target t{vorlisk::TargetKind::Value, f[2] == L"HKLM" ? RegistryRoot::HKLM : RegistryRoot::HKCU, f[3], f[4]};
        bool seen = false;
        for (const Target& v : values) seen = seen || vorlisk::SameTarget(v, t);
        if (!seen) values.push_back(t);
    }
    return values;
}

// A state as one field: absent, ?, or the type's number and the bytes in hex.
std::string Spelled(const TargetState& state) {
    if (state.kind != TargetState::Kind::Known) return "?";
    if (!state.value) return vorlisk::ToUtf8(state.word);
    static const char digits[] = "0123456789abcdef";
    std::string text = std::to_string(state.value->type) + ":";
    for (const char c : state.value->bytes) {
        text += digits[static_cast<unsigned char>(c) >> 4];
        text += digits[static_cast<unsigned char>(c) & 15];
    }
    return text;
}

// Windows compares key paths and value names without regard to case; so does this.
std::string Key(const Target& t) {
    std::wstring key = (t.root == RegistryRoot::HKLM ? L"HKLM" : L"HKCU") + t.path + L"\t" + t.name;
    for (wchar_t& c : key) c = vorlisk::AsciiLower(c);
    return vorlisk::ToUtf8(key);
}

// The key as both views of the registry name it: Wine, like Windows, shares some keys between the
// 64-bit view and Wow6432Node, so that a run's write to one is read in the other.
std::string OneView(const Target& t) {
    std::string key = Key(t);
    const std::size_t wow = key.find("\\wow6432node");
    if (wow != std::string::npos) key.erase(wow, 12);
    return key;
}

// A prior state other than the snapshot's is what an earlier line of this run left in the same
// value seen through the other view.
bool LeftByAnAlias(const std::vector<vorlisk::JournalRecord>& records, const vorlisk::JournalRecord& line) {
    for (const vorlisk::JournalRecord& r : records) {
        if (&r == &line) return false;
        if (r.entry == vorlisk::JournalEntry::Value && Key(r.target) != Key(line.target) &&
            OneView(r.target) == OneView(line.target) && Spelled(r.intended) == Spelled(line.prior))
            return true;
    }
    return false;
}

int Snapshot() {
    for (const Target& t : PlanValues(ReadAll(std::cin)))
        std::cout << Key(t) << '\t' << Spelled(vorlisk::ReadRegistryValue(t.root, t.path, t.name)) << '\n';
    return 0;
}

int Covers(const std::wstring& journalPath, const std::wstring& snapshotPath, bool cutAllowed) {
    std::ifstream journalFile(journalPath.c_str(), std::ios::binary);
    std::ifstream snapshotFile(snapshotPath.c_str(), std::ios::binary);
    if (!journalFile || !snapshotFile) {
        std::cout << "FAIL: cannot read the journal or the snapshot\n";
        return 1;
    }
    const vorlisk::JournalContents journal = vorlisk::ReadJournal(ReadAll(journalFile));
    std::map<std::string, std::string> before;
    std::istringstream snapshot(ReadAll(snapshotFile));
    for (std::string line; std::getline(snapshot, line);) {
        const std::size_t last = line.rfind('\t');
        before[line.substr(0, last)] = line.substr(last + 1);
    }
    int faults = 0;
    const auto fault = [&faults](const std::string& text) {
        std::cout << "FAIL: " << text << '\n';
        ++faults;
    };
    if (!journal.header) fault("the journal's header is not understood");
    if (!journal.problems.empty()) fault("the journal has " + std::to_string(journal.problems.size()) + " bad line(s)");
    if (journal.cutLastLine && !cutAllowed) fault("the journal's last line is cut");

    std::map<std::string, const vorlisk::JournalRecord*> first;  // each value's first line
    for (const vorlisk::JournalRecord& r : journal.records)
        if (r.entry == vorlisk::JournalEntry::Value && !first.count(Key(r.target))) first[Key(r.target)] = &r;

    int changed = 0;
    for (const Target& t : PlanValues(ReadAll(std::cin))) {
        const std::string key = Key(t);
        const auto was = before.find(key);
        if (was == before.end()) {
            fault(key + ": not in the snapshot");
            continue;
        }
        const std::string now = Spelled(vorlisk::ReadRegistryValue(t.root, t.path, t.name));
        const auto line = first.find(key);
        if (now != was->second) {
            ++changed;
            if (line == first.end()) fault(key + ": changed (" + was->second + " -> " + now + ") with no journal line");
        }
        if (line != first.end() && Spelled(line->second->prior) != was->second &&
            !LeftByAnAlias(journal.records, *line->second))
            fault(key + ": the journal's prior state " + Spelled(line->second->prior) + " is not " + was->second);
    }
    std::cout << "values changed: " << changed << ", journal lines: " << journal.records.size()
              << (journal.cutLastLine ? " (and a cut last line)" : "") << '\n';
    return faults == 0 ? 0 : 1;
}

int HoldLock(const std::wstring& releaseFile) {
    const vorlisk::JournalFolderResult folder = vorlisk::OpenJournalFolder();
    if (!folder.ok()) {
        std::cout << "refused " << vorlisk::ToUtf8(folder.Message()) << std::endl;
        return 1;
    }
    vorlisk::RunLock::Attempt attempt = vorlisk::RunLock::Take(folder.folder);
    if (attempt.status != vorlisk::RunLock::Status::Taken) {
        std::cout << (attempt.status == vorlisk::RunLock::Status::Busy ? "busy" : "failed") << std::endl;
        return attempt.status == vorlisk::RunLock::Status::Busy ? 3 : 1;
    }
    std::cout << "held" << std::endl;
    while (GetFileAttributesW(releaseFile.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(20);
    return 0;
}

// The lock of this user's registry, held until `releaseFile` exists, as another run of the same
// user would hold it (a logon script's `apply --scope user`).
int HoldUserLock(const std::wstring& releaseFile) {
    const vorlisk::UserLock::Attempt attempt = vorlisk::UserLock::Take(vorlisk::RunningUserSid());
    if (attempt.status != vorlisk::LockStatus::Taken) {
        std::cout << (attempt.status == vorlisk::LockStatus::Busy ? "busy" : "failed") << std::endl;
        return attempt.status == vorlisk::LockStatus::Busy ? 3 : 1;
    }
    std::cout << "held" << std::endl;
    while (GetFileAttributesW(releaseFile.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(20);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == L"snapshot") return Snapshot();
    if ((args.size() == 3 || (args.size() == 4 && args[3] == L"--cut-allowed")) && args[0] == L"covers")
        return Covers(args[1], args[2], args.size() == 4);
    if (args.size() == 2 && args[0] == L"hold-lock") return HoldLock(args[1]);
    if (args.size() == 2 && args[0] == L"hold-user-lock") return HoldUserLock(args[1]);
    std::cerr << "usage: vorlisk_journal_check snapshot | covers JOURNAL SNAPSHOT [--cut-allowed] | hold-lock FILE"
                 " | hold-user-lock FILE\n";
    return 2;
}
