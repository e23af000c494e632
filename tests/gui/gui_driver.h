// Drives the real vorlisk.exe from outside, as a user would: finds its windows, reads their text
// and places, clicks with posted messages and answers its message boxes. Runs in the program's
// Wine prefix, on the test's own display.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vorlisk::gui {

std::wstring Text(HWND hwnd);         // WM_GETTEXT: works across processes
std::wstring ClassOf(HWND hwnd);
RECT RectIn(HWND hwnd, HWND parent);  // hwnd's rectangle in parent's client coordinates
std::vector<HWND> Children(HWND parent);
std::wstring Folder(const std::wstring& path);  // up to and including the last backslash
std::wstring ReadFileText(const std::wstring& path);  // bytes as Latin-1
bool FileExists(const std::wstring& path);
size_t CheckBoxes(HWND window);  // anywhere below it, on pages not shown too

// A list view of another process (its texts are read through memory lent in that process): the
// column headings, every row's cells from the first column on, and the selected row (-1: none).
std::vector<std::wstring> ListViewHeadings(HWND list);
std::vector<std::vector<std::wstring>> ListViewRows(HWND list);
int ListViewSelection(HWND list);

// WM_DPICHANGED as the system sends it when a window moves to a monitor of another dpi (Wine never
// sends it): the new dpi, and the suggested window rectangle, lent in the window's process.
void SendDpiChanged(HWND window, int dpi, const RECT& suggested);

// One copy of the program in a folder of its own, started and watched.
class Program {
public:
    // Copies vorlisk.exe into C:\vorlisk-gui\<folderName>\ (emptied first) and, optionally,
    // writes Settings.ini there.
    explicit Program(const std::wstring& folderName, const std::optional<std::string>& settings = std::nullopt);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    const std::wstring& FolderPath() const { return folder_; }
    std::wstring SettingsPath() const { return folder_ + L"Settings.ini"; }

    // Starts it (in `workingFolder` when given) and waits for its main window, shown and, unless
    // told otherwise, with every box made (the pages not shown are made after it shows).
    void Start(const std::wstring& workingFolder = L"", bool waitForEveryBox = true);
    HWND Window() const { return window_; }
    DWORD ProcessId() const { return info_.dwProcessId; }
    bool Running() const;
    // Lets the process outlive this object.
    void Detach();
    // Ends the process at once, as Task Manager's End task does, and waits until it is gone.
    void Kill();
    // Waits for the end of the process; its exit code, or nothing on timeout.
    std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout);

    HWND Find(const std::wstring& className, const std::wstring& text) const;  // a child, anywhere below
    HWND Button(const std::wstring& caption) const { return Find(L"Button", caption); }
    HWND CheckBox(const std::wstring& control) const;  // by the catalogue's caption of the box
    bool Checked(HWND box) const;
    void Click(HWND control) const;  // posted BM_CLICK
    void SelectPage(int index) const;

    // The next message box of this process with caption "Vorlisk" (or none before the timeout).
    HWND WaitForMessageBox(std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
    static std::wstring MessageText(HWND box);
    static void Answer(HWND box, int buttonId);  // IDOK, IDYES, IDNO
    bool WaitUntilGone(HWND box, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    struct Child {
        HWND hwnd;
        std::wstring cls, text;
    };
    mutable std::vector<Child> children_;  // read once: the window's controls never change

    std::wstring folder_;
    PROCESS_INFORMATION info_{};
    HWND window_ = nullptr;
};

// The copy of vorlisk.exe that the build made: two folders up from this driver.
std::wstring BuiltProgramPath();

}  // namespace vorlisk::gui
