// Whether the journal's folder is trusted: owner and access-list cases as a table, and the walk that
// finds or creates %ProgramData%\Vorlisk\Journal refusing a planted link at every level.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "engine/base/text.h"
#include "engine/journal/journal_trust.h"

namespace vorlisk {
namespace {

constexpr std::uint32_t kFullControl = 0x001F01FF;  // FILE_ALL_ACCESS
constexpr std::uint32_t kReadExecute = 0x001200A9;  // FILE_GENERIC_READ | FILE_GENERIC_EXECUTE

using P = Principal;

// Orders the members as the link flag, then the owner, then the access list. A fourth member,
// given as 2 in the "a second name elsewhere" case, keeps its default here.
SecurityFacts Facts(Principal owner, std::vector<AccessEntry> dacl, bool reparse = false) {
    return {reparse, owner, std::move(dacl)};
}

// What Vorlisk's own folders carry: Administrators and SYSTEM only.
std::vector<AccessEntry> OwnList() { return {{P::Administrators, true, kFullControl}, {P::System, true, kFullControl}}; }

// Works on a copy, so OwnList itself is never changed between cases.
std::vector<AccessEntry> With(std::vector<AccessEntry> list, AccessEntry entry) {
    list.push_back(entry);
    return list;
}

// These cases use the default TrustRules, where the running user does not count: a folder the
// running user owns is UntrustedOwner, and one they may write is OthersCanWrite. A link is refused
// whatever it carries. Only allowances that grant a write-type right to a principal who is not
// trusted matter, and read rights do not. An empty list grants nothing, while a missing list
// grants everyone everything.
TEST(JournalTrust, OwnersAndAccessLists) {
    const struct {
        const char* name;
        SecurityFacts facts;
        Trust trust;
    } cases[] = {
        // Wine's view of every file: its own user owns it. Trusted only where that user counts.
        {"owned by the running user", Facts(P::RunningUser, {{P::RunningUser, true, kFullControl}}), Trust::UntrustedOwner},
        {"the running user may write", Facts(P::Administrators, With(OwnList(), {P::RunningUser, true, 0x0002})),
         Trust::OthersCanWrite},
        {"a second name elsewhere", {false, P::Administrators, OwnList(), 2}, Trust::HardLinked},
        {"ours: Administrators own it", Facts(P::Administrators, OwnList()), Trust::Trusted},
        {"owned by SYSTEM", Facts(P::System, OwnList()), Trust::Trusted},
        {"owned by another user", Facts(P::Other, OwnList()), Trust::UntrustedOwner},
        {"others may read", Facts(P::Administrators, With(OwnList(), {P::Other, true, kReadExecute})), Trust::Trusted},
        {"Users may write data", Facts(P::Administrators, With(OwnList(), {P::Other, true, 0x0002})), Trust::OthersCanWrite},
        {"Everyone may append", Facts(P::Administrators, With(OwnList(), {P::Other, true, 0x0004})), Trust::OthersCanWrite},
        {"Authenticated Users may modify", Facts(P::Administrators, With(OwnList(), {P::Other, true, 0x001301BF})),
         Trust::OthersCanWrite},
        {"others may delete children", Facts(P::Administrators, With(OwnList(), {P::Other, true, 0x0040})), Trust::OthersCanWrite},
        {"others may change the access list", Facts(P::Administrators, With(OwnList(), {P::Other, true, 0x00040000})),
         Trust::OthersCanWrite},
        {"others may take ownership", Facts(P::Administrators, With(OwnList(), {P::Other, true, 0x00080000})),
         Trust::OthersCanWrite},
        {"others may delete it", Facts(P::Administrators, With(OwnList(), {P::Other, true, 0x00010000})), Trust::OthersCanWrite},
        {"GENERIC_WRITE for others", Facts(P::Administrators, With(OwnList(), {P::Other, true, 0x40000000})),
         Trust::OthersCanWrite},
        {"GENERIC_ALL for others", Facts(P::Administrators, With(OwnList(), {P::Other, true, 0x10000000})),
         Trust::OthersCanWrite},
        // A denial never grants anything, and is not weighed against an allowance to others.
        {"a denial to others", Facts(P::Administrators, With(OwnList(), {P::Other, false, kFullControl})), Trust::Trusted},
        {"a denial before an allowance",
         Facts(P::Administrators, {{P::Other, false, 0x0002}, {P::Other, true, 0x0002}, {P::System, true, kFullControl}}),
         Trust::OthersCanWrite},
        {"an empty access list: nobody has access", Facts(P::Administrators, {}), Trust::Trusted},
        {"no access list: everyone may do anything", {false, P::Administrators, std::nullopt}, Trust::OthersCanWrite},
        {"a link, however owned", Facts(P::Administrators, OwnList(), true), Trust::ReparsePoint},
    };
    // Each case is judged on its own by DecideTrust, with default rules.
    for (const auto& c : cases) EXPECT_EQ(DecideTrust(c.facts, TrustRules{}), c.trust) << c.name;
}

// In these cases RulesFor lets the running user count only on a machine folder without a split
// token, where access lists are not kept, or in the user's own folder. In every case a folder
// another user owns stays UntrustedOwner.
TEST(JournalTrust, TheRunningUserCountsOnlyWhereNoUnelevatedProcessOfTheirsCanExist) {
    const struct {
        const char* name;
        JournalPlace place;
        Elevation elevation;
        bool accessListsKept;
        bool runningUserCounts;
    } cases[] = {
        {"UAC's elevated half: the same SID runs unelevated too", JournalPlace::Machine, Elevation::Full, true, false},
        {"an unelevated half", JournalPlace::Machine, Elevation::Limited, true, false},
        {"elevation unreadable", JournalPlace::Machine, Elevation::Unknown, true, false},
        {"no split token: UAC off, the built-in Administrator, SYSTEM", JournalPlace::Machine, Elevation::Default, true, true},
        {"a file system without access lists (Wine)", JournalPlace::Machine, Elevation::Full, false, true},
        {"the user's own folder", JournalPlace::User, Elevation::Limited, true, true},
    };
    // A folder owned by the running user and writable only by them. It is trusted exactly when the
    // rules count the running user.
    const SecurityFacts ownedByUser = Facts(P::RunningUser, {{P::RunningUser, true, kFullControl}});
    for (const auto& c : cases) {
        const TrustRules rules = RulesFor(c.place, c.elevation, c.accessListsKept);
        EXPECT_EQ(rules.runningUserCounts, c.runningUserCounts) << c.name;
        EXPECT_EQ(DecideTrust(ownedByUser, rules), c.runningUserCounts ? Trust::Trusted : Trust::UntrustedOwner) << c.name;
        // Others stay others whatever the rules.
        EXPECT_EQ(DecideTrust(Facts(P::Other, OwnList()), rules), Trust::UntrustedOwner) << c.name;
    }
}

// The probe is what a freshly created folder carries. In these cases only the expected list, owned
// by Administrators, counts as kept. A folder owned by the running user, a missing list, or even
// one extra read entry reads as not kept.
TEST(JournalTrust, AProbeTellsWhetherTheFileSystemKeepsAccessLists) {
    EXPECT_TRUE(KeepsAccessLists(Facts(P::Administrators, OwnList())));
    EXPECT_FALSE(KeepsAccessLists(Facts(P::RunningUser, {{P::RunningUser, true, kFullControl}}))) << "Wine";
    EXPECT_FALSE(KeepsAccessLists({false, P::Administrators, std::nullopt}));
    EXPECT_FALSE(KeepsAccessLists(Facts(P::Administrators, With(OwnList(), {P::Other, true, kReadExecute}))));
}

// A file system of paths with their facts; folders created get Vorlisk's own list (or, without
// access lists, the running user's), unless `plant` has put something else there first.
class FakeFolders : public FolderSecurity {
public:
    // Folders keyed by their full path. A path that is absent here does not exist.
    std::map<std::wstring, SecurityFacts> facts;
    // These folders exist but cannot have their security read.
    std::set<std::wstring> unreadable;
    std::set<std::wstring> cannotCreate;
    // Each planted entry is used up on its first creation attempt. That attempt then fails,
    // leaving the planted folder in its place, as if another process had made it first.
    std::map<std::wstring, SecurityFacts> plant;  // appears when its creation is attempted
    std::set<std::wstring> cannotMove;
    // Decides what a folder created here carries, and so what ReadProbe returns.
    bool keepsAccessLists = true;
    bool probeFails = false;
    std::vector<std::wstring> created;
    std::vector<std::pair<std::wstring, std::wstring>> moved;

    // Returns nothing both for missing paths and for unreadable ones.
    std::optional<SecurityFacts> Read(const std::wstring& path) override {
        if (unreadable.count(path) || !facts.count(path)) return std::nullopt;
        return facts.at(path);
    }
    // Ignores unreadable, so an unreadable folder still counts as existing.
    bool Exists(const std::wstring& path) override { return facts.count(path) != 0; }
    // A plant takes precedence over cannotCreate. Creating a folder that already exists fails
    // rather than succeeding quietly.
    bool CreateProtectedFolder(const std::wstring& path) override {
        if (plant.count(path)) {
            facts[path] = plant.at(path);
            plant.erase(path);
            return false;
        }
        if (cannotCreate.count(path) || facts.count(path)) return false;
        created.push_back(path);
        facts[path] = Created();
        return true;
    }
    // Ignores the path and returns what a new folder would carry, unless the probe is set to fail.
    std::optional<SecurityFacts> ReadProbe(const std::wstring&) override {
        if (probeFails) return std::nullopt;
        return Created();
    }
    // The new path is a sibling of the old one, with newName as its last part.
    bool MoveAside(const std::wstring& path, const std::wstring& newName) override {
        if (cannotMove.count(path) || !facts.count(path)) return false;
        const std::wstring to = path.substr(0, path.rfind(L'\\') + 1) + newName;
        // The folder and everything below it.
        for (auto it = facts.lower_bound(path); it != facts.end() && it->first.starts_with(path);) {
            // Skips keys that only share the prefix, such as the moved copy named with
            // ".untrusted-" that was just inserted. The character after the prefix must be a
            // backslash for a key to lie below the folder.
            if (it->first.size() > path.size() && it->first[path.size()] != L'\\') {
                ++it;
                continue;
            }
            facts[to + it->first.substr(path.size())] = it->second;
            it = facts.erase(it);
        }
        // The flag is cleared so that a fresh folder made at the old path reads normally.
        unreadable.erase(path);
        moved.push_back({path, to});
        return true;
    }

private:
    // A folder created where access lists are kept gets Administrators and SYSTEM. Otherwise it
    // reads as owned by the running user.
    SecurityFacts Created() const {
        return keepsAccessLists ? Facts(P::Administrators, OwnList()) : Facts(P::RunningUser, {{P::RunningUser, true, kFullControl}});
    }
};

// The id becomes the suffix of any folder moved aside.
JournalFolderRequest Elevated(Elevation elevation = Elevation::Full) {
    return {JournalPlace::Machine, elevation, L"20261215-083015-123"};
}

// %ProgramData% as Windows 10 ships it: SYSTEM owns it and Users may create folders in it.
FakeFolders Machine() {
    FakeFolders folders;
    // Others may write here too, yet the walk still accepts this level. Levels above ours are
    // refused only for being a link or unreadable.
    folders.facts[L"C:\\ProgramData"] = Facts(P::System, With(OwnList(), {P::Other, true, 0x0006}));
    return folders;
}

TEST(JournalFolder, CreatedWhenMissingAndFoundWhenThere) {
    FakeFolders folders = Machine();
    // Both levels are missing, so both are created, parent first.
    JournalFolderResult result = PrepareJournalFolder(L"C:\\ProgramData", folders, Elevated());
    ASSERT_TRUE(result.ok()) << ToUtf8(result.Message());
    EXPECT_EQ(result.folder, L"C:\\ProgramData\\Vorlisk\\Journal");
    EXPECT_EQ(folders.created, (std::vector<std::wstring>{L"C:\\ProgramData\\Vorlisk", L"C:\\ProgramData\\Vorlisk\\Journal"}));

    folders.created.clear();
    // A trailing backslash on the root yields the same folder. This time both levels exist, so
    // nothing is created.
    result = PrepareJournalFolder(L"C:\\ProgramData\\", folders, Elevated());
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.folder, L"C:\\ProgramData\\Vorlisk\\Journal");
    EXPECT_TRUE(folders.created.empty());
}

// Each case: a machine as arranged, the caller's elevation; the folder is then used as it is, a level
// of ours is moved aside and made anew, or the run stops with the path and the reason.
TEST(JournalFolder, TrustedMovedAsideOrStopped) {
    const std::wstring programData = L"C:\\ProgramData", vorlisk = programData + L"\\Vorlisk",
                       journal = vorlisk + L"\\Journal";
    // A folder moved aside keeps its name, followed by ".untrusted-" and the request's id.
    const std::wstring vorliskAside = vorlisk + L".untrusted-20261215-083015-123",
                       journalAside = journal + L".untrusted-20261215-083015-123";
    enum class Outcome { Trusted, MovedAside, Stop };
    const SecurityFacts ours = Facts(P::Administrators, OwnList());
    const SecurityFacts users = Facts(P::RunningUser, {{P::RunningUser, true, kFullControl}});
    // Sets both of our levels to carry our own list.
    const auto Ours = [&](FakeFolders& f) { f.facts[vorlisk] = f.facts[journal] = ours; };
    const struct {
        const char* name;
        std::function<void(FakeFolders&)> arrange;
        Elevation elevation;
        Outcome outcome;
        std::wstring path;  // the level moved aside, or the one that stops the run
        Trust reason;
    } cases[] = {
        {"ours, elevated", Ours, Elevation::Full, Outcome::Trusted, {}, Trust::Trusted},
        {"ours, UAC off", Ours, Elevation::Default, Outcome::Trusted, {}, Trust::Trusted},
        // The unelevated half of the same person made it before the first run, and may still write it.
        {"Vorlisk made by the running user, elevated", [&](FakeFolders& f) { f.facts[vorlisk] = users; }, Elevation::Full,
         Outcome::MovedAside, vorlisk, Trust::UntrustedOwner},
        {"Journal made by the running user, elevated",
         [&](FakeFolders& f) {
             f.facts[vorlisk] = ours;
             f.facts[journal] = users;
         },
         Elevation::Full, Outcome::MovedAside, journal, Trust::UntrustedOwner},
        {"Vorlisk made by the running user, no split token", [&](FakeFolders& f) { f.facts[vorlisk] = users; },
         Elevation::Default, Outcome::Trusted, {}, Trust::Trusted},
        {"Journal writable by the running user, elevated",
         [&](FakeFolders& f) {
             f.facts[vorlisk] = ours;
             f.facts[journal] = Facts(P::Administrators, With(OwnList(), {P::RunningUser, true, 0x0002}));
         },
         Elevation::Full, Outcome::MovedAside, journal, Trust::OthersCanWrite},
        {"Vorlisk made by another user", [&](FakeFolders& f) { f.facts[vorlisk] = Facts(P::Other, OwnList()); },
         Elevation::Default, Outcome::MovedAside, vorlisk, Trust::UntrustedOwner},
        {"Vorlisk inherited Users' write access",
         [&](FakeFolders& f) { f.facts[vorlisk] = Facts(P::Administrators, With(OwnList(), {P::Other, true, 0x0006})); },
         Elevation::Full, Outcome::MovedAside, vorlisk, Trust::OthersCanWrite},
        {"Vorlisk is a junction", [&](FakeFolders& f) { f.facts[vorlisk] = Facts(P::Administrators, OwnList(), true); },
         Elevation::Full, Outcome::MovedAside, vorlisk, Trust::ReparsePoint},
        {"Journal is a junction",
         [&](FakeFolders& f) {
             f.facts[vorlisk] = ours;
             f.facts[journal] = Facts(P::Administrators, OwnList(), true);
         },
         Elevation::Full, Outcome::MovedAside, journal, Trust::ReparsePoint},
        {"Vorlisk's security cannot be read",
         [&](FakeFolders& f) {
             f.facts[vorlisk] = ours;
             f.unreadable.insert(vorlisk);
         },
         Elevation::Full, Outcome::MovedAside, vorlisk, Trust::Unreadable},
        {"Journal planted by another user between the check and the creation",
         [&](FakeFolders& f) { f.plant[journal] = Facts(P::Other, {{P::Other, true, kFullControl}}); }, Elevation::Full,
         Outcome::MovedAside, journal, Trust::UntrustedOwner},
        // Without access lists (Wine) every folder is the running user's: it counts there.
        {"no access lists kept", [&](FakeFolders& f) { f.keepsAccessLists = false; }, Elevation::Full, Outcome::Trusted,
         {}, Trust::Trusted},
        {"no access lists kept, Vorlisk made earlier",
         [&](FakeFolders& f) {
             f.keepsAccessLists = false;
             f.facts[vorlisk] = f.facts[journal] = users;
         },
         Elevation::Full, Outcome::Trusted, {}, Trust::Trusted},
        {"no probe could be made: the lists count as kept",
         [&](FakeFolders& f) {
             f.probeFails = true;
             f.facts[vorlisk] = users;
         },
         Elevation::Full, Outcome::MovedAside, vorlisk, Trust::UntrustedOwner},
        // Where the level cannot be moved, nothing of it is used.
        {"Vorlisk cannot be moved aside",
         [&](FakeFolders& f) {
             f.facts[vorlisk] = users;
             f.cannotMove.insert(vorlisk);
         },
         Elevation::Full, Outcome::Stop, vorlisk, Trust::UntrustedOwner},
        {"a fresh Vorlisk cannot be created after the move",
         [&](FakeFolders& f) {
             f.facts[vorlisk] = users;
             f.cannotCreate.insert(vorlisk);
         },
         Elevation::Full, Outcome::Stop, vorlisk, Trust::NotCreated},
        {"Journal cannot be created", [&](FakeFolders& f) { f.cannotCreate.insert(journal); }, Elevation::Full,
         Outcome::Stop, journal, Trust::NotCreated},
        // Levels above ours are not ours to move.
        {"%ProgramData% is a junction", [&](FakeFolders& f) { f.facts[programData].reparsePoint = true; }, Elevation::Full,
         Outcome::Stop, programData, Trust::ReparsePoint},
        {"%ProgramData% cannot be opened", [](FakeFolders& f) { f.facts.clear(); }, Elevation::Full, Outcome::Stop,
         programData, Trust::Unreadable},
    };
    // Each case starts from a fresh %ProgramData% with both of our levels missing, then applies
    // its arrangement.
    for (const auto& c : cases) {
        FakeFolders folders = Machine();
        c.arrange(folders);
        const JournalFolderResult result = PrepareJournalFolder(programData, folders, Elevated(c.elevation));
        // A refused run names the level and the reason, and hands back no folder.
        if (c.outcome == Outcome::Stop) {
            EXPECT_FALSE(result.ok()) << c.name;
            EXPECT_EQ(result.refused, c.path) << c.name;
            EXPECT_EQ(result.reason, c.reason) << c.name;
            EXPECT_TRUE(result.folder.empty()) << c.name;
            continue;
        }
        ASSERT_TRUE(result.ok()) << c.name << ": " << ToUtf8(result.Message());
        EXPECT_EQ(result.folder, journal) << c.name;
        if (c.outcome == Outcome::Trusted) {
            EXPECT_TRUE(result.movedAside.empty()) << c.name;
            EXPECT_TRUE(folders.moved.empty()) << c.name;
            continue;
        }
        const std::wstring aside = c.path == vorlisk ? vorliskAside : journalAside;
        EXPECT_EQ(result.movedAside, (std::vector<MovedAside>{{c.path, aside, c.reason}})) << c.name;
        EXPECT_EQ(folders.moved, (std::vector<std::pair<std::wstring, std::wstring>>{{c.path, aside}})) << c.name;
        // Made anew, with our own list: nothing of the old level is used.
        EXPECT_EQ(folders.created.back(), c.path == vorlisk ? journal : c.path) << c.name;
        // The rules returned with the result must accept the folder that was made anew.
        EXPECT_EQ(DecideTrust(folders.facts.at(journal), result.rules), Trust::Trusted) << c.name;
    }
}

// Both of our levels are owned by another user. Only the upper one is moved, and the note names
// it, its reason and where it went.
TEST(JournalFolder, TheMessageNamesTheFolderMovedAside) {
    FakeFolders folders = Machine();
    folders.facts[L"C:\\ProgramData\\Vorlisk"] = Facts(P::Other, OwnList());
    folders.facts[L"C:\\ProgramData\\Vorlisk\\Journal"] = Facts(P::Other, OwnList());
    const JournalFolderResult result = PrepareJournalFolder(L"C:\\ProgramData", folders, Elevated());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.MovedAsideNotes(),
              std::vector<std::wstring>{L"C:\\ProgramData\\Vorlisk: is owned by another user; moved aside to "
                                        L"C:\\ProgramData\\Vorlisk.untrusted-20261215-083015-123, whose journals are not read"});
    // Its journals went with it.
    EXPECT_TRUE(folders.facts.count(L"C:\\ProgramData\\Vorlisk.untrusted-20261215-083015-123\\Journal"));
}

// In the user's own folder the running user counts, so folders they own are trusted. An untrusted
// level there is refused with its reason and never moved aside.
TEST(JournalFolder, TheUsersOwnFolderKeepsItsRulesAndIsNeverMoved) {
    FakeFolders folders;
    const std::wstring local = L"C:\\Users\\u\\AppData\\Local";
    folders.facts[L"C:\\Users"] = folders.facts[L"C:\\Users\\u"] = folders.facts[L"C:\\Users\\u\\AppData"] =
        folders.facts[local] = Facts(P::RunningUser, {{P::RunningUser, true, kFullControl}});
    // Makes folders created here read as owned by the running user.
    folders.keepsAccessLists = false;  // folders created read as the user's
    const JournalFolderRequest user{JournalPlace::User, Elevation::Limited, L"20261215-083015-123"};
    JournalFolderResult result = PrepareJournalFolder(local, folders, user);
    ASSERT_TRUE(result.ok()) << ToUtf8(result.Message());
    EXPECT_TRUE(result.rules.runningUserCounts);

    folders.facts[local + L"\\Vorlisk"] = Facts(P::Other, OwnList());
    result = PrepareJournalFolder(local, folders, user);
    EXPECT_EQ(result.reason, Trust::UntrustedOwner);
    EXPECT_TRUE(folders.moved.empty());
}

// Another user's folder above ours is accepted, but a link at any level of the given root stops
// the run. The message is the path followed by its reason.
TEST(JournalFolder, EveryLevelOfADeeperProgramDataIsChecked) {
    FakeFolders folders;
    folders.facts[L"D:\\Data"] = Facts(P::Other, {{P::Other, true, kFullControl}});  // others' folders are fine above ours
    folders.facts[L"D:\\Data\\All Users"] = Facts(P::System, OwnList(), true);
    const JournalFolderResult result = PrepareJournalFolder(L"D:\\Data\\All Users", folders, Elevated());
    EXPECT_EQ(result.refused, L"D:\\Data\\All Users");
    EXPECT_EQ(result.Message(), L"D:\\Data\\All Users: is a link or junction");
}

// The lock is taken when the wait is acquired or abandoned and the owner is the running user,
// Administrators or SYSTEM. It is busy when another run holds it, when someone else owns it, or
// when opening it is denied. It fails when it cannot be opened or the wait fails, even on a lock
// just created.
TEST(UserLock, OursAndFreeOrLeftByAKilledRunIsTaken) {
    using Open = UserLockFacts::Open;
    using Wait = UserLockFacts::Wait;
    const struct {
        const char* name;
        UserLockFacts facts;
        LockStatus status;
    } cases[] = {
        {"created now", {Open::Created, P::RunningUser, Wait::Acquired}, LockStatus::Taken},
        {"left by an elevated run of the same user", {Open::Existed, P::Administrators, Wait::Acquired}, LockStatus::Taken},
        {"made by SYSTEM", {Open::Existed, P::System, Wait::Acquired}, LockStatus::Taken},
        {"a killed run's: abandoned", {Open::Existed, P::RunningUser, Wait::Abandoned}, LockStatus::Taken},
        {"held by another run", {Open::Existed, P::Administrators, Wait::Held}, LockStatus::Busy},
        {"made by someone else", {Open::Existed, P::Other, Wait::Acquired}, LockStatus::Busy},
        {"someone else's, shutting us out", {Open::Denied, P::Other, Wait::Failed}, LockStatus::Busy},
        {"cannot be made", {Open::Failed, P::Other, Wait::Failed}, LockStatus::Failed},
        {"the wait fails", {Open::Created, P::RunningUser, Wait::Failed}, LockStatus::Failed},
    };
    for (const auto& c : cases) EXPECT_EQ(DecideUserLock(c.facts), c.status) << c.name;
}

}  // namespace
}  // namespace vorlisk
