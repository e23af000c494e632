// The main window as data: its commands, its controls in creation (and tab) order and its menu
// tree. The check boxes and pages come from the catalogue. Windows builds only.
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

// Every command of the main window, named as the control or menu item that gives it. The value is
// the id that control or item carries (WM_COMMAND's low word); the check boxes' ids lie above the
// last one.
enum class Command : int {
    None = 0,  // a control that only shows something
    // The header's buttons and link, the run's buttons, the pictures.
    Label3 = 1000,
    Button5,
    Button1,
    Button2,
    Button4,
    Image2,
    Image1,
    // File1
    RebootPC1,
    ShutdownComputer1,
    HideIPOnline1,
    OpenChangelog1,
    OpenEULA1,
    RefreshState1,  // F5
    RestoreRun1,
    Exit1,
    // SystemUtilities1
    askManager1,
    RegistryEditor1,
    DiskCleanup1,
    WindowsServices1,
    SystemConfig1,
    EventsViewer1,
    WindowsUpdates1,
    WindowsFirewall1,
    OpenHostsFile1,
    SystemDetails1,
    SystemRestore1,
    UACSettings1,
    // Help1
    Homepage1,
    About1,
    // On the bar itself, after Help. The last command.
    Language1,
};

// The window's controls that its code uses, by their designer names.
struct Form1Handles {
    HWND Panel1 = nullptr;
    HWND Button5 = nullptr;
    HWND Button1 = nullptr;
    HWND Button2 = nullptr;
    HWND PageControl1 = nullptr;
    HWND Button4 = nullptr;
    HWND ProgressBar1 = nullptr;
};

enum class ControlKind { Panel, Label, Button, Bevel, PageControl, ProgressBar, Picture };

struct ControlEntry {
    const wchar_t* name;
    ControlKind kind;
    HWND Form1Handles::*parent = nullptr;  // nullptr: the window itself
    Place place;                           // a label's zero width: as wide and high as its text
    const wchar_t* caption = L"";
    FontKind font = FontKind::Normal;
    COLORREF textColour = CLR_INVALID;  // labels on a coloured ground
    bool handCursor = false;
    bool defaultButton = false;
    const wchar_t* hint = nullptr;
    PictureSources picture{};              // a picture's PNGs
    Command command = Command::None;       // what a click does
    HWND Form1Handles::*handle = nullptr;  // where the window keeps it, if its code uses it
};

// Every control but the pages and boxes, parents before children, in tab order.
const std::vector<ControlEntry>& Form1Controls();

struct MenuItemSpec {
    Command command;  // None: a separator
    const wchar_t* name;
    const wchar_t* caption;  // "-": a separator
};

struct MenuSpec {
    const wchar_t* name;
    const wchar_t* caption;
    std::vector<MenuItemSpec> items;
};

const std::vector<MenuSpec>& MainMenu1();

// A command on the bar itself, after Help: one click speaks the other language.
inline constexpr MenuItemSpec kLanguage1{Command::Language1, L"Language1", L"English"};

}  // namespace vorlisk
