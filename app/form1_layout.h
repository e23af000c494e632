// The main window as data: its controls in creation (and tab) order and its menu tree.
// The check boxes and pages come from the catalogue. Windows builds only.
#pragma once

#include <windows.h>

#include <vector>

#include "app/controls.h"

namespace vorlisk {

inline constexpr const wchar_t* kForm1Caption = L"Vorlisk V1.5";
inline constexpr const wchar_t* kApplicationTitle = L"Vorlisk";
inline constexpr int kForm1ClientWidth = 751;
inline constexpr int kForm1ClientHeight = 573;
inline constexpr COLORREF kPanel1Colour = 12615680;  // red 0, green 128, blue 192
inline constexpr int kTabHeight = 23;

enum class ControlKind { Panel, Label, Button, Bevel, PageControl, ProgressBar, Picture };
enum class FontKind { Normal, Bold, Header, Link };

struct ControlEntry {
    const wchar_t* name;
    ControlKind kind;
    const wchar_t* parent;  // nullptr: the window itself
    Place place;            // a label's zero width: as wide and high as its text
    const wchar_t* caption = L"";
    FontKind font = FontKind::Normal;
    COLORREF textColour = CLR_INVALID;  // labels on a coloured ground
    bool handCursor = false;
    bool defaultButton = false;
    const wchar_t* hint = nullptr;
    int pngResource = 0;
};

// Every control but the pages and boxes, parents before children, in tab order.
const std::vector<ControlEntry>& Form1Controls();

struct MenuItemSpec {
    const wchar_t* name;
    const wchar_t* caption;  // "-": a separator
};

struct MenuSpec {
    const wchar_t* name;
    const wchar_t* caption;
    std::vector<MenuItemSpec> items;
};

const std::vector<MenuSpec>& MainMenu1();

// The command of Language1, the bar's last item: a fixed number, below the numbered menu items.
inline constexpr int kLanguage1CommandId = 900;

}  // namespace vorlisk
