// The catalogue's invariants: the shape every tweak, tab and box must have, whatever its steps.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "catalogue/catalogue.h"

namespace vorlisk {
namespace {

int CountGuarded(const ActionList& list) {
    int count = 0;
    for (const TweakAction& a : list)
        count += (a.kind == ActionKind::Guarded) + CountGuarded(a.steps) + CountGuarded(a.otherwise);
    return count;
}

TEST(Catalogue, Holds144TweaksWithUniqueBoxesInRunOrder) {
    const auto& all = TweaksInRunOrder();
    ASSERT_EQ(all.size(), 144u);
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->Control, L"CheckBox" + std::to_wstring(i + 1));
    EXPECT_EQ(TweaksInComponentOrder().size(), 144u);
}

TEST(Catalogue, TabsHoldTheirBoxesAndOnlyTrackingIsTickedByDefault) {
    const std::size_t sizes[] = {17, 42, 30, 25, 23, 7};
    const auto& tabs = CatalogueTabs();
    ASSERT_EQ(tabs.size(), 6u);
    for (std::size_t page = 0; page < tabs.size(); ++page) {
        EXPECT_EQ(static_cast<std::size_t>(tabs[page]->page), page);
        EXPECT_EQ(tabs[page]->tweaks.size(), sizes[page]) << "page " << page;
        for (const Tweak& t : tabs[page]->tweaks) {
            EXPECT_EQ(static_cast<std::size_t>(t.Tab), page);
            EXPECT_EQ(t.DefaultChecked, page == 0) << testing::PrintToString(t.Control);
        }
    }
}

TEST(Catalogue, UndoListsTailsAndGuardedGroupsAreAsDesigned) {
    int withUndo = 0, tails = 0, tails25 = 0, guarded = 0;
    std::set<std::wstring> sameInBothModes, tails100;
    for (const Tweak* t : TweaksInRunOrder()) {
        EXPECT_FALSE(t->ApplyList.empty()) << testing::PrintToString(t->Control);
        if (t->SameInBothModes) {
            sameInBothModes.insert(t->Control);
            EXPECT_TRUE(t->UndoList.empty());
            EXPECT_TRUE(t->TailList.empty()) << "a tweak without undo list has no tail";
        } else {
            ++withUndo;
            EXPECT_FALSE(t->UndoList.empty()) << testing::PrintToString(t->Control);
        }
        if (!t->TailList.empty()) {
            ++tails;
            ASSERT_EQ(t->TailList.size(), 1u);
            ASSERT_EQ(t->TailList[0].kind, ActionKind::Pause);
            if (t->TailList[0].milliseconds == 25) ++tails25;
            if (t->TailList[0].milliseconds == 100) tails100.insert(t->Control);
        }
        guarded += CountGuarded(t->ApplyList) + CountGuarded(t->UndoList) + CountGuarded(t->TailList);
    }
    std::set<std::wstring> expectedSame{L"CheckBox112"};
    for (int n = 71; n <= 93; ++n) expectedSame.insert(L"CheckBox" + std::to_wstring(n));
    EXPECT_EQ(withUndo, 120);
    EXPECT_EQ(sameInBothModes, expectedSame);
    EXPECT_EQ(tails, 77);
    EXPECT_EQ(tails25, 73);
    EXPECT_EQ(tails100, (std::set<std::wstring>{L"CheckBox1", L"CheckBox4", L"CheckBox5", L"CheckBox6"}));
    EXPECT_EQ(guarded, 59);
}

// The y of each display row, per page.
int ExpectedY(TabPage page, int row) {
    static const std::map<int, int> advanced{
        {1, 16},   {2, 40},   {3, 63},   {4, 86},   {5, 109},  {6, 132},  {7, 155},  {8, 178},  {9, 201},
        {10, 224}, {11, 247}, {12, 270}, {13, 293}, {14, 316}, {15, 339}, {16, 362}, {17, 385}, {18, 409},
        {19, 432}, {20, 455}, {21, 478}, {22, 501}, {23, 524}, {24, 547}, {25, 570}};
    static const std::map<int, int> experts{{1, 17}, {2, 40}, {3, 63}, {4, 86}, {5, 108}, {6, 131}, {7, 154}};
    switch (page) {
    case TabPage::Tracking: return 16 + 23 * (row - 1);
    case TabPage::Privacy: return 15 + 23 * (row - 1);
    case TabPage::General: return (row <= 6 ? 17 : 18) + 23 * (row - 1);
    case TabPage::Advanced: return advanced.at(row);
    case TabPage::BuiltInApps: return 49 + 23 * (row - 1);
    case TabPage::ExpertsOnly: return experts.at(row);
    }
    return -1;
}

TEST(Catalogue, BoxesStandWhereTheLayoutPutsThem) {
    const std::map<std::wstring, int> wideBoxes{{L"CheckBox3", 397}, {L"CheckBox140", 358}, {L"CheckBox2", 437}};
    const std::map<TabPage, int> lowestEnd{{TabPage::Tracking, 401}, {TabPage::Privacy, 975},
                                           {TabPage::General, 702},  {TabPage::Advanced, 587},
                                           {TabPage::BuiltInApps, 572}, {TabPage::ExpertsOnly, 171}};
    for (const CatalogueTab* tab : CatalogueTabs()) {
        std::set<int> rows;
        int lowest = 0;
        for (const Tweak& t : tab->tweaks) {
            const int n = BoxNumber(t);
            const std::string name = testing::PrintToString(t.Control);
            EXPECT_TRUE(rows.insert(t.Layout.row).second) << name << " shares its row";
            EXPECT_EQ(t.Layout.y, ExpectedY(tab->page, t.Layout.row)) << name;
            int width = 300;
            if (n >= 124 && n <= 131) width = 333;
            if (auto wide = wideBoxes.find(t.Control); wide != wideBoxes.end()) width = wide->second;
            EXPECT_EQ(t.Layout.width, width) << name;
            EXPECT_LE(kBoxX + t.Layout.width, kScrollBox.width) << name;
            lowest = std::max(lowest, t.Layout.y + kBoxHeight);
        }
        EXPECT_EQ(*rows.begin(), 1);
        EXPECT_EQ(*rows.rbegin(), static_cast<int>(tab->tweaks.size()));
        EXPECT_EQ(lowest, lowestEnd.at(tab->page));
    }
}

std::vector<int> Range(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n) numbers.push_back(n);
    return numbers;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Each tab's keyboard focus order (= creation order, = Settings.ini order), as designed.
TEST(Catalogue, EachTabKeepsItsFocusOrder) {
    const std::map<TabPage, std::vector<int>> expected{
        {TabPage::Tracking, Join({Range(121, 131), {10, 12, 29, 50, 48, 6}})},
        {TabPage::Privacy, Join({{19, 18, 11, 26, 28, 27, 30, 34, 35}, Range(51, 56), {59, 64}, Range(102, 112),
                                 {40, 114, 14, 3, 66, 68, 69}, Range(137, 140), {113, 22, 25}})},
        {TabPage::General, Join({{5, 33, 37, 43, 44, 45, 46, 47, 49, 60, 61, 62, 67, 115, 58}, Range(116, 120),
                                 {8, 32, 31, 70}, Range(132, 136), {143}})},
        {TabPage::Advanced, Join({{4, 41, 16, 20, 36, 57, 63}, Range(96, 101),
                                  {42, 15, 21, 13, 9, 94, 95, 39, 17, 141, 142, 144}})},
        {TabPage::BuiltInApps, Range(71, 93)},
        {TabPage::ExpertsOnly, {7, 65, 1, 23, 24, 38, 2}},
    };
    for (const CatalogueTab* tab : CatalogueTabs()) {
        std::vector<int> actual;
        for (const Tweak& t : tab->tweaks) actual.push_back(BoxNumber(t));
        EXPECT_EQ(actual, expected.at(tab->page)) << "page " << static_cast<int>(tab->page);
    }
}

void CollectCommands(const ActionList& list, std::vector<std::wstring>& out) {
    for (const TweakAction& a : list) {
        if (a.kind == ActionKind::RunHidden) out.push_back(a.text.before + a.text.after);
        CollectCommands(a.steps, out);
        CollectCommands(a.otherwise, out);
    }
}

// sc refuses any other start type (e.g. "manual") and leaves the service as it was.
TEST(Catalogue, ServiceStartTypesAreOnesScKnows) {
    const std::set<std::wstring> known = {L"boot", L"system", L"auto", L"demand", L"disabled", L"delayed-auto"};
    const std::wstring marker = L" start= ";
    int seen = 0;
    for (const Tweak* t : TweaksInRunOrder()) {
        std::vector<std::wstring> commands;
        for (const ActionList* list : {&t->ApplyList, &t->UndoList, &t->TailList}) CollectCommands(*list, commands);
        for (const std::wstring& command : commands) {
            const std::size_t at = command.find(marker);
            if (command.find(L"sc config ") == std::wstring::npos || at == std::wstring::npos) continue;
            const std::wstring word = command.substr(at + marker.size(), command.find(L' ', at + marker.size()) - at - marker.size());
            EXPECT_TRUE(known.count(word)) << testing::PrintToString(t->Control) << ": " << testing::PrintToString(command);
            ++seen;
        }
    }
    EXPECT_GT(seen, 0);
}

void CollectCommandSteps(const ActionList& list, std::vector<const TweakAction*>& out) {
    for (const TweakAction& a : list) {
        if (a.kind == ActionKind::RunHidden) out.push_back(&a);
        CollectCommandSteps(a.steps, out);
        CollectCommandSteps(a.otherwise, out);
    }
}

// The text between `from` and the next `to` after it; empty when `from` is not there.
std::wstring Between(const std::wstring& text, const std::wstring& from, const std::wstring& to) {
    const std::size_t at = text.find(from);
    if (at == std::wstring::npos) return {};
    const std::size_t start = at + from.size();
    return text.substr(start, text.find(to, start) - start);
}

// What the command's own words say it leaves, for the commands that leave something lasting.
std::optional<TargetChange> ChangeTheCommandNames(const std::wstring& command) {
    if (command.find(L" sc config ") != std::wstring::npos)
        return ServiceStart(Between(command, L" sc config ", L" "), Between(command, L" start= ", L" "));
    if (command.find(L" schtasks ") != std::wstring::npos)
        return TaskEnabled(Between(command, L"/TN \"", L"\""), command.ends_with(L" /Enable"));
    if (command.find(L"Remove-AppxPackage") != std::wstring::npos)
        return PackageRemoved(Between(command, L"Get-AppxPackage *", L"*"));
    if (command.find(L" firewall add rule ") != std::wstring::npos)
        return RuleExists(Between(command, L"name=\"", L"\""), true);
    if (command.find(L" firewall delete rule ") != std::wstring::npos)
        return RuleExists(Between(command, L"name=\"", L"\""), false);
    if (command.find(L" powercfg /hibernate ") != std::wstring::npos) return HibernationOn(command.ends_with(L" on"));
    return std::nullopt;
}

// Every command that leaves a lasting state declares it, as its own words say; no other does.
TEST(Catalogue, CommandsDeclareTheTargetTheyChange) {
    std::map<TargetKind, int> declared;
    for (const Tweak* t : TweaksInRunOrder()) {
        std::vector<const TweakAction*> steps;
        for (const ActionList* list : {&t->ApplyList, &t->UndoList, &t->TailList}) CollectCommandSteps(*list, steps);
        for (const TweakAction* step : steps) {
            const std::wstring command = step->text.before + step->text.after;
            const std::optional<TargetChange> expected = ChangeTheCommandNames(command);
            const std::string where = testing::PrintToString(t->Control) + ": " + testing::PrintToString(command);
            ASSERT_EQ(step->changes.has_value(), expected.has_value()) << where;
            if (!expected) continue;
            EXPECT_FALSE(expected->target.path.empty() && expected->target.kind != TargetKind::Hibernation) << where;
            EXPECT_TRUE(step->changes->target == expected->target) << where;
            EXPECT_TRUE(step->changes->wanted == expected->wanted) << where;
            ++declared[expected->target.kind];
        }
    }
    EXPECT_EQ(declared[TargetKind::Service], 32);
    EXPECT_EQ(declared[TargetKind::Task], 20);
    EXPECT_EQ(declared[TargetKind::Package], 23);
    EXPECT_EQ(declared[TargetKind::Rule], 6);
    EXPECT_EQ(declared[TargetKind::Hibernation], 2);
}

TEST(Catalogue, X86BuildChangesOnlyTheDesignedCaptions) {
    for (const CatalogueTab* tab : CatalogueTabs()) {
        EXPECT_EQ(SheetCaption(*tab, BuildVariant::X86), L" " + tab->caption + L" ");
        EXPECT_EQ(SheetCaption(*tab, BuildVariant::X64), tab->caption);
        for (const Tweak& t : tab->tweaks) {
            EXPECT_EQ(BoxCaption(t, BuildVariant::X64), t.Caption);
            if (t.Control == L"CheckBox128")
                EXPECT_EQ(BoxCaption(t, BuildVariant::X86), L"禁用应用程序清单收集器 ");
            else
                EXPECT_EQ(BoxCaption(t, BuildVariant::X86), t.Caption) << testing::PrintToString(t.Control);
        }
    }
    const auto& label = BuiltInAppsTab().label;
    ASSERT_TRUE(label.has_value());
    EXPECT_EQ(LabelText(*label, BuildVariant::X64), L"这些行动无法撤销！");
    EXPECT_EQ(LabelText(*label, BuildVariant::X86), L"这些行动无法撤销！!");
    EXPECT_EQ(LabelWidth(*label, BuildVariant::X64), 108);
    EXPECT_EQ(LabelWidth(*label, BuildVariant::X86), 112);
    EXPECT_EQ(SheetCaption(TrackingTab(), BuildVariant::X86), L" 禁用跟踪 ");
}

}  // namespace
}  // namespace vorlisk
