// The main window's own control and menu tables against the language files: every text the window
// shows from them is in every language, and the Chinese file holds exactly today's text.
#include <gtest/gtest.h>

#include <string>

#include "app/main_window_layout.h"
#include "engine/base/text.h"
#include "engine/settings/languages.h"

namespace vorlisk {
namespace {

std::vector<std::string> Languages() {
    std::vector<std::string> codes;
    for (const BuiltInTextFile& file : BuiltInTextFiles()) codes.emplace_back(file.language);
    return codes;
}

void ExpectText(const std::string& key, const std::wstring& chinese) {
    EXPECT_EQ(BuiltInTexts("zh").Get(key), chinese) << key;
    for (const std::string& language : Languages())
        EXPECT_NE(BuiltInTexts(language).Find(key), nullptr) << language << " lacks " << key;
}

TEST(WindowTexts, ControlsCaptionsAndHints) {
    ExpectText("Form1", kForm1Caption);
    for (const ControlEntry& control : Form1Controls()) {
        const std::string name = ToUtf8(control.name);
        // Label3 shows the maker's web address, a setting of the build and no text of a language.
        if (name != "Label3" && control.caption && *control.caption) ExpectText(name, control.caption);
        if (control.hint) ExpectText(name + ".hint", control.hint);
    }
}

TEST(WindowTexts, MenusAndTheirItems) {
    for (const MenuSpec& menu : MainMenu1()) {
        ExpectText(ToUtf8(menu.name), menu.caption);
        for (const MenuItemSpec& item : menu.items)
            if (std::wstring(item.caption) != L"-") ExpectText(ToUtf8(item.name), item.caption);
    }
}

}  // namespace
}  // namespace vorlisk
