// The catalogue's invariants: the shape every tweak, tab and box must have, whatever its steps.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "engine/run/recording_system.h"
#include "engine/run/run.h"
#include "engine/run/state.h"

namespace vorlisk {
namespace {

// Both ends are included. When first > last the result is empty.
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

std::string BoxName(int number) { return "CheckBox" + std::to_string(number); }

// Each box whose value differs between `actual` and `expected`, one a line: the failure names them.
template <typename Value>
std::string Differences(const std::map<int, Value>& actual, const std::map<int, Value>& expected) {
    // The union of keys, so a box in only one map is still reported, as "none" on the other side.
    std::set<int> boxes;
    for (const auto& [box, value] : actual) boxes.insert(box);
    for (const auto& [box, value] : expected) boxes.insert(box);
    std::ostringstream out;
    for (int box : boxes) {
        const auto a = actual.find(box), e = expected.find(box);
        if (a != actual.end() && e != expected.end() && a->second == e->second) continue;
        out << BoxName(box) << ": " << (a == actual.end() ? "none" : testing::PrintToString(a->second))
            << ", expected " << (e == expected.end() ? "none" : testing::PrintToString(e->second)) << "\n";
    }
    // The result is empty when the maps agree. EXPECT_EQ against "" therefore prints every
    // differing box.
    return out.str();
}

// `value` for each of `boxes`.
template <typename Value>
void Put(std::map<int, Value>& table, const std::vector<int>& boxes, const Value& value) {
    // A later Put overwrites an earlier one. The tail table relies on this to raise four boxes to
    // 100.
    for (int box : boxes) table[box] = value;
}

// Counts Guarded nodes at every depth, in both the steps and the otherwise branch.
int CountGuarded(const ActionList& list) {
    int count = 0;
    for (const TweakAction& a : list)
        count += (a.kind == ActionKind::Guarded) + CountGuarded(a.steps) + CountGuarded(a.otherwise);
    return count;
}

TEST(Catalogue, Holds144TweaksWithUniqueBoxesInRunOrder) {
    const auto& all = TweaksInRunOrder();
    ASSERT_EQ(all.size(), 144u);
    // Run order must follow box number: element i is CheckBox(i+1).
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->Control, L"CheckBox" + std::to_wstring(i + 1));
    EXPECT_EQ(TweaksInComponentOrder().size(), 144u);
}

// Which boxes each tab holds, in which order, is pinned by the focus-order test below.
TEST(Catalogue, TabsHoldTheirBoxesAndOnlyTrackingIsTickedByDefault) {
    const auto& tabs = CatalogueTabs();
    ASSERT_EQ(tabs.size(), 6u);
    for (std::size_t page = 0; page < tabs.size(); ++page) {
        // A tab's page value must equal its position in CatalogueTabs.
        EXPECT_EQ(static_cast<std::size_t>(tabs[page]->page), page);
        for (const Tweak& t : tabs[page]->tweaks) {
            EXPECT_EQ(static_cast<std::size_t>(t.Tab), page);
            // A box is ticked by default only on page 0.
            EXPECT_EQ(t.DefaultChecked, page == 0) << testing::PrintToString(t.Control);
        }
    }
}

TEST(Catalogue, UndoListsTailsAndGuardedGroupsAreAsDesigned) {
    std::set<std::wstring> sameInBothModes;
    std::map<int, int> tailMs, guarded;
    for (const Tweak* t : TweaksInRunOrder()) {
        EXPECT_FALSE(t->ApplyList.empty()) << testing::PrintToString(t->Control);
        // A tweak that is the same in both modes must have no undo list and no tail.
        if (t->SameInBothModes) {
            sameInBothModes.insert(t->Control);
            EXPECT_TRUE(t->UndoList.empty());
            EXPECT_TRUE(t->TailList.empty()) << "a tweak without undo list has no tail";
        } else {
            EXPECT_FALSE(t->UndoList.empty()) << testing::PrintToString(t->Control);
        }
        if (!t->TailList.empty()) {
            // A tail is one pause.
            ASSERT_EQ(t->TailList.size(), 1u);
            ASSERT_EQ(t->TailList[0].kind, ActionKind::Pause);
            // The single pause's length is stored per box.
            tailMs[BoxNumber(*t)] = static_cast<int>(t->TailList[0].milliseconds);
        }
        // The if-initializer skips boxes with no Guarded nodes, so only counts of 1 or more are
        // stored.
        if (int n = CountGuarded(t->ApplyList) + CountGuarded(t->UndoList) + CountGuarded(t->TailList))
            guarded[BoxNumber(*t)] = n;
    }
    std::set<std::wstring> expectedSame{L"CheckBox112"};
    // Boxes 71 to 93 plus 112: 24 in all.
    for (int n = 71; n <= 93; ++n) expectedSame.insert(L"CheckBox" + std::to_wstring(n));
    EXPECT_EQ(sameInBothModes, expectedSame);

    // 25 ms after every box but those without a tail, and four that wait 100 ms.
    std::map<int, int> expectedTails;
    // Every box starts at 25 ms. The boxes without a tail are then erased, and four are raised to
    // 100.
    Put(expectedTails, Range(1, 144), 25);
    for (int box : Join({{2, 3, 7, 8, 10, 11, 12, 14, 16, 23, 24, 33, 38, 39, 40, 42, 47}, Range(71, 95), {112, 114},
                         Range(121, 143)}))
        expectedTails.erase(box);
    // Boxes 1, 4, 5 and 6 are not in the erased list, so these entries overwrite 25.
    Put(expectedTails, {1, 4, 5, 6}, 100);
    EXPECT_EQ(Differences(tailMs, expectedTails), "");

    std::map<int, int> expectedGuarded;
    Put(expectedGuarded, Join({Range(71, 93), {8, 112}}), 1);
    Put(expectedGuarded, {10, 11, 14, 16, 23, 24, 33, 38, 39, 42, 47, 94, 95, 114, 121, 122, 123}, 2);
    EXPECT_EQ(Differences(guarded, expectedGuarded), "");
}

// The registry steps of a list, groups opened (both branches of a condition), in list order.
void CollectRegistrySteps(const ActionList& list, std::vector<const TweakAction*>& out) {
    for (const TweakAction& a : list) {
        if (a.kind == ActionKind::SetDword || a.kind == ActionKind::SetString || a.kind == ActionKind::DeleteValue)
            out.push_back(&a);
        CollectRegistrySteps(a.steps, out);
        CollectRegistrySteps(a.otherwise, out);
    }
}

// Undo puts every registry value that apply changes, in the same order, into another state than
// apply's: a slip in a hand-written undo list would leave a value as apply set it. CheckBox143 by
// design leaves the hibernation time-out at never and the power scheme as apply chose it.
TEST(Catalogue, UndoPutsBackTheRegistryValuesApplyChanges) {
    std::vector<std::wstring> notPutBack;
    for (const Tweak* t : TweaksInRunOrder()) {
        std::vector<const TweakAction*> apply, undo;
        CollectRegistrySteps(t->ApplyList, apply);
        CollectRegistrySteps(t->UndoList, undo);
        // Lists with different numbers of registry steps fail at once.
        bool putBack = apply.size() == undo.size();
        for (std::size_t i = 0; putBack && i < apply.size(); ++i) {
            // Each registry step's change is worked out with StepChange: the target it touches and
            // the state it wants.
            const TargetChange set = *StepChange(*apply[i], apply[i]->text.before);
            const TargetChange back = *StepChange(*undo[i], undo[i]->text.before);
            // The undo step at the same position must touch the same target and want a different
            // state.
            putBack = SameTarget(set.target, back.target) && !(set.wanted == back.wanted);
        }
        if (!putBack) notPutBack.push_back(t->Control);
    }
    EXPECT_EQ(notPutBack, std::vector<std::wstring>{L"CheckBox143"});
}

// A box's or label's rectangle in its scroll box.
struct Rect {
    std::string name;
    int left = 0, top = 0, right = 0, bottom = 0;
};

bool Overlap(const Rect& a, const Rect& b) {
    // The comparisons are strict, so rectangles that only touch at an edge do not overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// What a user sees of the layout: each tab's boxes in rows 1..N, one box a row, row order top to
// bottom, every box (and the warning label, in both builds) inside its scroll box's width and below
// its top edge (the scroll box scrolls down), none overlapping another.
TEST(Catalogue, EachTabsBoxesStandInTheirOwnRowsInsideTheirScrollBox) {
    for (const CatalogueTab* tab : CatalogueTabs()) {
        const std::string page = "page " + std::to_string(static_cast<int>(tab->page));
        // Keyed by row, so the loop below walks rows in ascending order.
        std::map<int, const Tweak*> byRow;
        std::vector<Rect> rects;
        for (const Tweak& t : tab->tweaks) {
            const std::string name = BoxName(BoxNumber(t));
            // emplace fails when a second box claims a row already taken.
            EXPECT_TRUE(byRow.emplace(t.Layout.row, &t).second) << name << " shares row " << t.Layout.row;
            rects.push_back({name, kBoxX, t.Layout.y, kBoxX + t.Layout.width, t.Layout.y + kBoxHeight});
        }
        if (tab->label) {
            // The label is added once per build, each with that build's width. Both entries share
            // a name, so they are not tested against each other.
            for (BuildVariant variant : {BuildVariant::X64, BuildVariant::X86}) {
                const WarningLabel& l = *tab->label;
                rects.push_back({testing::PrintToString(l.name), l.x, l.y, l.x + LabelWidth(l, variant), l.y + l.height});
            }
        }
        int expectedRow = 1;
        const Tweak* above = nullptr;
        for (const auto& [row, t] : byRow) {
            // Rows must run 1, 2, 3 and so on with no gap, so the last row equals the tab's box
            // count.
            EXPECT_EQ(row, expectedRow++) << page << ": rows are not 1.." << tab->tweaks.size();
            if (above) {
                EXPECT_GT(t->Layout.y, above->Layout.y) << BoxName(BoxNumber(*t)) << " stands above the row before";
            }
            above = t;
        }
        for (const Rect& r : rects) {
            EXPECT_GE(r.left, 0) << r.name;
            EXPECT_GE(r.top, 0) << r.name;
            EXPECT_LT(r.left, r.right) << r.name;
            // No bottom limit is checked, because the scroll box scrolls down.
            EXPECT_LE(r.right, kScrollBox.width) << r.name;
        }
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                if (rects[i].name != rects[j].name) {
                    EXPECT_FALSE(Overlap(rects[i], rects[j])) << rects[i].name << " overlaps " << rects[j].name;
                }
    }
}

// Each tab's keyboard focus order (= creation order, = Settings.ini order), as designed.
TEST(Catalogue, EachTabKeepsItsFocusOrder) {
    // Each list is the expected creation order of the tab's boxes.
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
        // .at throws if a tab's page has no entry in `expected`, which fails the test.
        EXPECT_EQ(actual, expected.at(tab->page)) << "page " << static_cast<int>(tab->page);
    }
}

void CollectCommands(const ActionList& list, std::vector<std::wstring>& out) {
    for (const TweakAction& a : list) {
        // A command's full text is its before part followed by its after part.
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
            // Only sc config commands that carry " start= " are checked.
            if (command.find(L"sc config ") == std::wstring::npos || at == std::wstring::npos) continue;
            // The word runs to the next space, or to the end when there is none. "sc config X
            // start= disabled" gives "disabled".
            const std::wstring word = command.substr(at + marker.size(), command.find(L' ', at + marker.size()) - at - marker.size());
            EXPECT_TRUE(known.count(word)) << testing::PrintToString(t->Control) << ": " << testing::PrintToString(command);
            ++seen;
        }
    }
    // Ensures the scan found at least one start type, so an empty match cannot pass.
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
    // When `to` is not found, npos minus start is huge and substr stops at the end of the text.
    // From "/TN \"A\\B\" /Disable", the arguments "/TN \"" and "\"" give A\B.
    const std::size_t at = text.find(from);
    if (at == std::wstring::npos) return {};
    const std::size_t start = at + from.size();
    return text.substr(start, text.find(to, start) - start);
}

// What the command's own words say it leaves, for the commands that leave something lasting.
std::optional<TargetChange> ChangeTheCommandNames(const std::wstring& command) {
    // The checks run in order and the first match wins. The spaces around "sc config" keep it from
    // matching inside a longer word.
    if (command.find(L" sc config ") != std::wstring::npos)
        return ServiceStart(Between(command, L" sc config ", L" "), Between(command, L" start= ", L" "));
    // A task counts as enabled only when the command ends with " /Enable"; otherwise it is
    // disabled.
    if (command.find(L" schtasks ") != std::wstring::npos)
        return TaskEnabled(Between(command, L"/TN \"", L"\""), command.ends_with(L" /Enable"));
    if (command.find(L"Remove-AppxPackage") != std::wstring::npos)
        return PackageRemoved(Between(command, L"Get-AppxPackage *", L"*"));
    if (command.find(L" firewall add rule ") != std::wstring::npos)
        return RuleExists(Between(command, L"name=\"", L"\""), true);
    if (command.find(L" firewall delete rule ") != std::wstring::npos)
        return RuleExists(Between(command, L"name=\"", L"\""), false);
    // Hibernation counts as on only when the command ends with " on".
    if (command.find(L" powercfg /hibernate ") != std::wstring::npos) return HibernationOn(command.ends_with(L" on"));
    return std::nullopt;
}

// Every command that leaves a lasting state declares it, as its own words say; no other does.
TEST(Catalogue, CommandsDeclareTheTargetTheyChange) {
    // Per box, how many commands declare a target of each kind.
    std::map<int, std::map<std::string, int>> declared;
    const std::map<TargetKind, std::string> kindName{{TargetKind::Service, "service"}, {TargetKind::Task, "task"},
                                                     {TargetKind::Package, "package"}, {TargetKind::Rule, "rule"},
                                                     {TargetKind::Hibernation, "hibernation"}};
    for (const Tweak* t : TweaksInRunOrder()) {
        std::vector<const TweakAction*> steps;
        for (const ActionList* list : {&t->ApplyList, &t->UndoList, &t->TailList}) CollectCommandSteps(*list, steps);
        for (const TweakAction* step : steps) {
            const std::wstring command = step->text.before + step->text.after;
            const std::optional<TargetChange> expected = ChangeTheCommandNames(command);
            const std::string where = testing::PrintToString(t->Control) + ": " + testing::PrintToString(command);
            // A step must declare a change exactly when its words name one. The ASSERT stops this
            // box's checks on a mismatch.
            ASSERT_EQ(step->changes.has_value(), expected.has_value()) << where;
            if (!expected) continue;
            // Every target needs a name except hibernation, which has none.
            EXPECT_FALSE(expected->target.path.empty() && expected->target.kind != TargetKind::Hibernation) << where;
            EXPECT_TRUE(step->changes->target == expected->target) << where;
            EXPECT_TRUE(step->changes->wanted == expected->wanted) << where;
            ASSERT_TRUE(kindName.count(expected->target.kind)) << where;
            // Counts one declaration per box per kind; the table below must match it exactly.
            ++declared[BoxNumber(*t)][kindName.at(expected->target.kind)];
        }
    }
    std::map<int, std::map<std::string, int>> expected;
    Put(expected, {11, 14, 16, 23, 24, 39, 94, 95, 121, 122, 123}, {{"service", 2}});
    Put(expected, {33}, {{"service", 6}});
    Put(expected, {38}, {{"service", 4}, {"task", 8}});
    Put(expected, {10}, {{"task", 12}});
    Put(expected, Range(71, 93), {{"package", 1}});
    Put(expected, {42}, {{"rule", 2}});
    Put(expected, {114}, {{"rule", 4}});
    Put(expected, {47}, {{"hibernation", 2}});
    EXPECT_EQ(Differences(declared, expected), "");
}

// Every branch's steps, conditions aside, in list order.
void Flatten(const ActionList& list, ActionList& out) {
    // If and Guarded nodes are dropped, but both of their branches are kept, so every path a
    // machine could take is checked.
    for (const TweakAction& a : list) {
        if (a.kind == ActionKind::If || a.kind == ActionKind::Guarded) {
            Flatten(a.steps, out);
            Flatten(a.otherwise, out);
        } else {
            out.push_back(a);
        }
    }
}

// The desktop shell must come back unelevated: exactly these steps run as the desktop user, whatever
// branch a machine takes, and no other command starts explorer.exe. Lines as a plan prints them.
TEST(Catalogue, OnlyTheExplorerRestartsRunAsTheDesktopUser) {
    std::vector<std::wstring> asUser;
    for (const Tweak* t : TweaksInRunOrder()) {
        const std::pair<std::wstring, const ActionList*> lists[] = {
            {L"apply", &t->ApplyList}, {L"undo", &t->UndoList}, {L"tail", &t->TailList}};
        for (const auto& [listName, list] : lists) {
            ActionList steps;
            Flatten(*list, steps);
            // A fresh recording machine for each list supplies the reads that BuildText needs to
            // fill a command's text.
            RecordingSystem machine;
            for (const TweakAction& step : steps) {
                if (step.kind != ActionKind::RunHidden) continue;
                const std::wstring command = BuildText(step.text, machine);
                // A command mentioning explorer.exe without taskkill starts it. taskkill lines
                // only stop it and must run elevated.
                const bool startsExplorer =
                    command.find(L"explorer.exe") != std::wstring::npos && command.find(L"taskkill") == std::wstring::npos;
                EXPECT_EQ(step.runAs == RunAs::DesktopUser, startsExplorer) << testing::PrintToString(command);
                if (step.runAs == RunAs::DesktopUser)
                    asUser.push_back(listName + (L": " + RecordedCall{t->Control, L"RunHidden", {command}}.Line()));
            }
        }
    }
    // The lines are as RecordedCall::Line prints them: box, call and argument separated by tabs.
    EXPECT_EQ(asUser, (std::vector<std::wstring>{L"apply: CheckBox8\tRunHidden\tcmd.exe /c explorer.exe",
                                                  L"apply: CheckBox112\tRunHidden\tcmd.exe /c start explorer.exe"}));
}

TEST(Catalogue, X86BuildChangesOnlyTheDesignedCaptions) {
    for (const CatalogueTab* tab : CatalogueTabs()) {
        // The x86 build pads each sheet caption with one space on each side. The x64 build leaves
        // it as it is.
        EXPECT_EQ(SheetCaption(*tab, BuildVariant::X86), L" " + tab->caption + L" ");
        EXPECT_EQ(SheetCaption(*tab, BuildVariant::X64), tab->caption);
        for (const Tweak& t : tab->tweaks) {
            EXPECT_EQ(BoxCaption(t, BuildVariant::X64), t.Caption);
            // In the x86 build, CheckBox128 alone differs: its caption gains a trailing space.
            if (t.Control == L"CheckBox128")
                EXPECT_EQ(BoxCaption(t, BuildVariant::X86), L"禁用应用程序清单收集器 ");
            else
                EXPECT_EQ(BoxCaption(t, BuildVariant::X86), t.Caption) << testing::PrintToString(t.Control);
        }
    }
    const auto& label = BuiltInAppsTab().label;
    ASSERT_TRUE(label.has_value());
    EXPECT_EQ(LabelText(*label, BuildVariant::X64), L"这些行动无法撤销！");
    // The x86 label adds one '!' and is 4 wider: 108 against 112.
    EXPECT_EQ(LabelText(*label, BuildVariant::X86), L"这些行动无法撤销！!");
    EXPECT_EQ(LabelWidth(*label, BuildVariant::X64), 108);
    EXPECT_EQ(LabelWidth(*label, BuildVariant::X86), 112);
    EXPECT_EQ(SheetCaption(TrackingTab(), BuildVariant::X86), L" 禁用跟踪 ");
}

}  // namespace
}  // namespace vorlisk
