// Whether the journal's folder is trusted: owner and access-list cases as a table, and the walk that
// finds or creates %ProgramData%\Vorlisk\Journal refusing a planted link at every level.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "engine/journal_trust.h"
#include "engine/text.h"

namespace vorlisk {
namespace {

constexpr std::uint32_t kFullControl = 0x001F01FF;  // FILE_ALL_ACCESS
constexpr std::uint32_t kReadExecute = 0x001200A9;  // FILE_GENERIC_READ | FILE_GENERIC_EXECUTE

using P = Principal;

SecurityFacts Facts(Principal owner, std::vector<AccessEntry> dacl, bool reparse = false) {
    return {reparse, owner, std::move(dacl)};
}

// What Vorlisk's own folders carry: Administrators and SYSTEM only.
std::vector<AccessEntry> OwnList() { return {{P::Administrators, true, kFullControl}, {P::System, true, kFullControl}}; }

std::vector<AccessEntry> With(std::vector<AccessEntry> list, AccessEntry entry) {
    list.push_back(entry);
    return list;
}

TEST(JournalTrust, OwnersAndAccessLists) {
    const struct {
        const char* name;
        SecurityFacts facts;
        Trust trust;
    } cases[] = {
        {"ours: Administrators own it", Facts(P::Administrators, OwnList()), Trust::Trusted},
        {"owned by SYSTEM", Facts(P::System, OwnList()), Trust::Trusted},
        // Wine's view of every file: its own user owns it.
        {"owned by the running user", Facts(P::RunningUser, {{P::RunningUser, true, kFullControl}}), Trust::Trusted},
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
    for (const auto& c : cases) EXPECT_EQ(DecideTrust(c.facts), c.trust) << c.name;
}

// A file system of paths with their facts; folders created get Vorlisk's own list, unless `plant`
// has put something else there first.
class FakeFolders : public FolderSecurity {
public:
    std::map<std::wstring, SecurityFacts> facts;
    std::set<std::wstring> unreadable;
    std::set<std::wstring> cannotCreate;
    std::map<std::wstring, SecurityFacts> plant;  // appears when its creation is attempted
    std::vector<std::wstring> created;

    std::optional<SecurityFacts> Read(const std::wstring& path) override {
        if (unreadable.count(path) || !facts.count(path)) return std::nullopt;
        return facts.at(path);
    }
    bool Exists(const std::wstring& path) override { return facts.count(path) != 0; }
    bool CreateProtectedFolder(const std::wstring& path) override {
        if (plant.count(path)) {
            facts[path] = plant.at(path);
            return false;
        }
        if (cannotCreate.count(path)) return false;
        created.push_back(path);
        facts[path] = Facts(P::Administrators, OwnList());
        return true;
    }
};

// %ProgramData% as Windows 10 ships it: SYSTEM owns it and Users may create folders in it.
FakeFolders Machine() {
    FakeFolders folders;
    folders.facts[L"C:\\ProgramData"] = Facts(P::System, With(OwnList(), {P::Other, true, 0x0006}));
    return folders;
}

TEST(JournalFolder, CreatedWhenMissingAndFoundWhenThere) {
    FakeFolders folders = Machine();
    JournalFolderResult result = PrepareJournalFolder(L"C:\\ProgramData", folders);
    ASSERT_TRUE(result.ok()) << ToUtf8(result.Message());
    EXPECT_EQ(result.folder, L"C:\\ProgramData\\Vorlisk\\Journal");
    EXPECT_EQ(folders.created, (std::vector<std::wstring>{L"C:\\ProgramData\\Vorlisk", L"C:\\ProgramData\\Vorlisk\\Journal"}));

    folders.created.clear();
    result = PrepareJournalFolder(L"C:\\ProgramData\\", folders);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.folder, L"C:\\ProgramData\\Vorlisk\\Journal");
    EXPECT_TRUE(folders.created.empty());
}

TEST(JournalFolder, RefusedWithThePathAndTheReason) {
    const std::wstring vorlisk = L"C:\\ProgramData\\Vorlisk", journal = vorlisk + L"\\Journal";
    const struct {
        const char* name;
        std::function<void(FakeFolders&)> arrange;
        std::wstring path;
        Trust reason;
    } cases[] = {
        // A planted link at each level, %ProgramData% included.
        {"%ProgramData% is a junction", [](FakeFolders& f) { f.facts[L"C:\\ProgramData"].reparsePoint = true; },
         L"C:\\ProgramData", Trust::ReparsePoint},
        {"Vorlisk is a junction", [&](FakeFolders& f) { f.facts[vorlisk] = Facts(P::Administrators, OwnList(), true); },
         vorlisk, Trust::ReparsePoint},
        {"Journal is a junction",
         [&](FakeFolders& f) {
             f.facts[vorlisk] = Facts(P::Administrators, OwnList());
             f.facts[journal] = Facts(P::Administrators, OwnList(), true);
         },
         journal, Trust::ReparsePoint},
        {"Vorlisk made by another user", [&](FakeFolders& f) { f.facts[vorlisk] = Facts(P::Other, OwnList()); }, vorlisk,
         Trust::UntrustedOwner},
        {"Vorlisk inherited Users' write access",
         [&](FakeFolders& f) { f.facts[vorlisk] = Facts(P::Administrators, With(OwnList(), {P::Other, true, 0x0006})); },
         vorlisk, Trust::OthersCanWrite},
        {"Journal planted by another user between the check and the creation",
         [&](FakeFolders& f) { f.plant[journal] = Facts(P::Other, {{P::Other, true, kFullControl}}); }, journal,
         Trust::UntrustedOwner},
        {"Journal cannot be created", [&](FakeFolders& f) { f.cannotCreate.insert(journal); }, journal, Trust::NotCreated},
        {"Vorlisk's security cannot be read",
         [&](FakeFolders& f) {
             f.facts[vorlisk] = Facts(P::Administrators, OwnList());
             f.unreadable.insert(vorlisk);
         },
         vorlisk, Trust::Unreadable},
        {"%ProgramData% cannot be opened", [](FakeFolders& f) { f.facts.clear(); }, L"C:\\ProgramData", Trust::Unreadable},
    };
    for (const auto& c : cases) {
        FakeFolders folders = Machine();
        c.arrange(folders);
        const JournalFolderResult result = PrepareJournalFolder(L"C:\\ProgramData", folders);
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.refused, c.path) << c.name;
        EXPECT_EQ(result.reason, c.reason) << c.name;
        EXPECT_TRUE(result.folder.empty()) << c.name;
    }
}

TEST(JournalFolder, EveryLevelOfADeeperProgramDataIsChecked) {
    FakeFolders folders;
    folders.facts[L"D:\\Data"] = Facts(P::Other, {{P::Other, true, kFullControl}});  // others' folders are fine above ours
    folders.facts[L"D:\\Data\\All Users"] = Facts(P::System, OwnList(), true);
    const JournalFolderResult result = PrepareJournalFolder(L"D:\\Data\\All Users", folders);
    EXPECT_EQ(result.refused, L"D:\\Data\\All Users");
    EXPECT_EQ(result.Message(), L"D:\\Data\\All Users: is a link or junction");
}

}  // namespace
}  // namespace vorlisk
