// The 144 tweaks, one source per tab. Each tab lists its boxes in keyboard focus order,
// which is also the order in which the window creates them and Settings.ini stores them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/tweak.h"

namespace vorlisk {

// A static text inside a tab's scroll box (the Built-in apps tab's warning).
struct WarningLabel {
    std::wstring name;     // "Label1"
    int x = 0, y = 0, width = 0, height = 0;
    std::wstring text;
    std::wstring textX86;
    int widthX86 = 0;
    unsigned colour = 0;   // COLORREF-style 0x00BBGGRR
};

struct CatalogueTab {
    TabPage page;
    std::wstring sheet;      // "TabSheet6"
    std::wstring caption;    // the x86-64 build's caption
    std::wstring scrollBox;  // "ScrollBox5"
    std::vector<Tweak> tweaks;  // in keyboard focus order
    std::optional<WarningLabel> label;
};

// The scroll box that holds a tab's boxes: the same on every page.
struct ScrollBoxPlace { int x = 24, y = 24, width = 481, height = 280; };
inline constexpr ScrollBoxPlace kScrollBox{};
inline constexpr int kBoxX = 20;
inline constexpr int kBoxHeight = 17;

const CatalogueTab& TrackingTab();
const CatalogueTab& PrivacyTab();
const CatalogueTab& GeneralTab();
const CatalogueTab& AdvancedTab();
const CatalogueTab& BuiltInAppsTab();
const CatalogueTab& ExpertsOnlyTab();

// The six tabs in page order.
const std::vector<const CatalogueTab*>& CatalogueTabs();

// Every tweak in box-number order: the order of a run.
const std::vector<const Tweak*>& TweaksInRunOrder();

// Every tweak in component order: page after page, each in focus order.
const std::vector<const Tweak*>& TweaksInComponentOrder();

// The tweak of a box name, letter case ignored; nullptr when there is none.
const Tweak* FindTweak(std::wstring_view control);

std::wstring SheetCaption(const CatalogueTab& tab, BuildVariant variant);
std::wstring BoxCaption(const Tweak& tweak, BuildVariant variant);
std::wstring LabelText(const WarningLabel& label, BuildVariant variant);
int LabelWidth(const WarningLabel& label, BuildVariant variant);

}  // namespace vorlisk
