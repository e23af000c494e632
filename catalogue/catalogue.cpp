// Assembles the six tabs into the orders that the window and the run need.
#include "catalogue/catalogue.h"

#include <algorithm>
#include <cwctype>

namespace vorlisk {

const std::vector<const CatalogueTab*>& CatalogueTabs() {
    static const std::vector<const CatalogueTab*> tabs{
        &TrackingTab(), &PrivacyTab(), &GeneralTab(), &AdvancedTab(), &BuiltInAppsTab(), &ExpertsOnlyTab()};
    return tabs;
}

const std::vector<const Tweak*>& TweaksInComponentOrder() {
    static const std::vector<const Tweak*> tweaks = [] {
        std::vector<const Tweak*> all;
        for (const CatalogueTab* tab : CatalogueTabs())
            for (const Tweak& tweak : tab->tweaks) all.push_back(&tweak);
        return all;
    }();
    return tweaks;
}

const std::vector<const Tweak*>& TweaksInRunOrder() {
    static const std::vector<const Tweak*> tweaks = [] {
        std::vector<const Tweak*> all = TweaksInComponentOrder();
        std::stable_sort(all.begin(), all.end(),
                         [](const Tweak* a, const Tweak* b) { return BoxNumber(*a) < BoxNumber(*b); });
        return all;
    }();
    return tweaks;
}

const Tweak* FindTweak(std::wstring_view control) {
    auto lower = [](wchar_t c) { return c < 128 ? static_cast<wchar_t>(std::towlower(c)) : c; };
    for (const Tweak* tweak : TweaksInRunOrder()) {
        const std::wstring& name = tweak->Control;
        if (name.size() == control.size() &&
            std::equal(name.begin(), name.end(), control.begin(),
                       [&](wchar_t a, wchar_t b) { return lower(a) == lower(b); }))
            return tweak;
    }
    return nullptr;
}

std::wstring SheetCaption(const CatalogueTab& tab, BuildVariant variant) {
    return variant == BuildVariant::X86 ? L" " + tab.caption + L" " : tab.caption;
}

std::wstring BoxCaption(const Tweak& tweak, BuildVariant variant) {
    return variant == BuildVariant::X86 && !tweak.CaptionX86.empty() ? tweak.CaptionX86 : tweak.Caption;
}

std::wstring LabelText(const WarningLabel& label, BuildVariant variant) {
    return variant == BuildVariant::X86 ? label.textX86 : label.text;
}

int LabelWidth(const WarningLabel& label, BuildVariant variant) {
    return variant == BuildVariant::X86 ? label.widthX86 : label.width;
}

}  // namespace vorlisk
