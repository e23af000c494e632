// Catalogue texts in an interface language. Chinese keeps each build's own captions from the
// catalogue (the x86 build differs in a few); every other language comes from its text file and is
// the same in both builds. Link vorlisk_texts.
#pragma once

#include <string>
#include <string_view>

#include "catalogue/catalogue.h"
#include "engine/base/text.h"
#include "engine/settings/languages.h"

namespace vorlisk {

inline std::wstring BoxCaptionIn(const Tweak& tweak, BuildVariant variant, std::string_view language) {
    if (language == kDefaultLanguage) return BoxCaption(tweak, variant);
    return BuiltInTexts(language).Get(ToUtf8(tweak.Control));
}

inline std::wstring SheetCaptionIn(const CatalogueTab& tab, BuildVariant variant, std::string_view language) {
    if (language == kDefaultLanguage) return SheetCaption(tab, variant);
    return BuiltInTexts(language).Get(ToUtf8(tab.sheet));
}

inline std::wstring LabelTextIn(const WarningLabel& label, BuildVariant variant, std::string_view language) {
    if (language == kDefaultLanguage) return LabelText(label, variant);
    return BuiltInTexts(language).Get(ToUtf8(label.name));
}

inline std::wstring ExplanationIn(const Tweak& tweak, std::string_view language) {
    return BuiltInTexts(language).Get(ExplanationKey(tweak.Control));
}

}  // namespace vorlisk
