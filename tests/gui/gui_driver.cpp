/*
 * Runs a copy of the built vorlisk.exe from its own folder and works it from outside through
 * window messages. Program copies the executable into C:\vorlisk-gui\<name>\, starts it, and finds
 * its main window by title and process id. Start must come before Window, Find or CheckBox, and
 * the first Find caches every control below the window. Messages whose lParam is a pointer go
 * through LentMemory, a block allocated in the target process: the request goes at offset 0 and
 * the text buffer right after it. The destructor ends a process that is still running unless
 * Detach has let it go.
 */
#include "tests/gui/gui_driver.h"

#include <commctrl.h>
#include <shellapi.h>

#include <stdexcept>
#include <thread>

#include "catalogue/catalogue.h"

namespace vorlisk::gui {

namespace {

using namespace std::chrono_literals;

void Fail(const std::string& what) { throw std::runtime_error(what); }

void RemoveTree(const std::wstring& folder) {
    std::wstring from = folder;
    // A trailing backslash is dropped so that pFrom names the folder itself. SHFileOperationW
    // needs the list ended by two nulls: c_str supplies one and the pushed L'\0' the other.
    if (!from.empty() && from.back() == L'\\') from.pop_back();
    from.push_back(L'\0');  // a double-null-terminated list
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
}

// Memory in the process that owns a window, where a message that takes a pointer can find it.
class LentMemory {
public:
    // One block holds both the request struct and its text buffer, so the text gets (8192 - sizeof
    // request) / 2 characters.
    static constexpr size_t kSize = 8192;

    explicit LentMemory(HWND window) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        // VM_OPERATION is needed for VirtualAllocEx and VirtualFreeEx, and VM_READ and VM_WRITE
        // for ReadProcessMemory and WriteProcessMemory.
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (process_) base_ = static_cast<char*>(VirtualAllocEx(process_, nullptr, kSize, MEM_COMMIT, PAGE_READWRITE));
        if (!base_) Fail("cannot lend memory in the window's process");
    }
    ~LentMemory() {
        VirtualFreeEx(process_, base_, 0, MEM_RELEASE);
        CloseHandle(process_);
    }
    LentMemory(const LentMemory&) = delete;
    LentMemory& operator=(const LentMemory&) = delete;

    char* At(size_t offset) const { return base_ + offset; }
    void Write(size_t offset, const void* data, size_t size) const {
        if (!WriteProcessMemory(process_, At(offset), data, size, nullptr)) Fail("cannot write the lent memory");
    }
    // The zero-terminated text at `offset`.
    std::wstring ReadText(size_t offset) const {
        // Reads everything from `offset` to the end of the block. Forcing the last character to
        // null keeps even an unterminated buffer inside the vector, and the returned string stops
        // at the first null.
        std::vector<wchar_t> text((kSize - offset) / sizeof(wchar_t));
        if (!ReadProcessMemory(process_, At(offset), text.data(), text.size() * sizeof(wchar_t), nullptr))
            Fail("cannot read the lent memory");
        text.back() = L'\0';
        return text.data();
    }

private:
    HANDLE process_ = nullptr;
    char* base_ = nullptr;
};

// A request of `T` at the start of the lent memory, its text buffer right after it.
template <typename T>
std::wstring AskForText(HWND list, UINT message, WPARAM index, T request, const LentMemory& memory) {
    // The pointer is valid only in the other process's address space. `request` is a copy, so the
    // caller's struct is left unchanged.
    request.pszText = reinterpret_cast<wchar_t*>(memory.At(sizeof request));
    request.cchTextMax = static_cast<int>((LentMemory::kSize - sizeof request) / sizeof(wchar_t));
    memory.Write(0, &request, sizeof request);
    // An empty string is written first so that a control which writes no text gives "" rather than
    // the text of an earlier request in the same memory.
    const wchar_t none = L'\0';
    memory.Write(sizeof request, &none, sizeof none);
    // SendMessageW returns only after the list has filled the buffer, so the read that follows
    // sees the answer.
    SendMessageW(list, message, index, reinterpret_cast<LPARAM>(memory.At(0)));
    return memory.ReadText(sizeof request);
}

}  // namespace

// WM_DPICHANGED carries the dpi in both words of wParam (x and y) and a pointer to the RECT in
// lParam. The memory has to stay until the synchronous SendMessageW returns, which the local
// object ensures.
void SendDpiChanged(HWND window, int dpi, const RECT& suggested) {
    const LentMemory memory(window);
    memory.Write(0, &suggested, sizeof suggested);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(memory.At(0)));
}

namespace {

int Columns(HWND list) {
    // Counts the header control's items, or 0 when the list has no header.
    const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

}  // namespace

std::vector<std::wstring> ListViewHeadings(HWND list) {
    const LentMemory memory(list);
    std::vector<std::wstring> headings;
    for (int column = 0; column < Columns(list); ++column) {
        LVCOLUMNW request{};
        request.mask = LVCF_TEXT;
        headings.push_back(AskForText(list, LVM_GETCOLUMNW, column, request, memory));
    }
    return headings;
}

std::vector<std::vector<std::wstring>> ListViewRows(HWND list) {
    const LentMemory memory(list);
    // One empty row for each item; each row gets one cell per column below.
    std::vector<std::vector<std::wstring>> rows(static_cast<size_t>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)));
    for (size_t item = 0; item < rows.size(); ++item)
        for (int column = 0; column < Columns(list); ++column) {
            LVITEMW request{};
            request.iSubItem = column;
            rows[item].push_back(AskForText(list, LVM_GETITEMTEXTW, item, request, memory));
        }
    return rows;
}

int ListViewSelection(HWND list) {
    // Starting from -1 searches from the first item; the result is -1 when no item is selected.
    return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::wstring Text(HWND hwnd) {
    wchar_t buffer[4096] = {};
    DWORD_PTR copied = 0;
    // The 5-second timeout and SMTO_ABORTIFHUNG keep a hung target from blocking the test.
    // `copied` receives the character count without the null, and it stays 0 on failure, which
    // gives an empty string. Text longer than the buffer is cut.
    SendMessageTimeoutW(hwnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, &copied);
    return std::wstring(buffer, copied);
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

RECT RectIn(HWND hwnd, HWND parent) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    // Converting both corners moves the screen rectangle into parent's client coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> all;
    // EnumChildWindows also visits grandchildren, which is why Find and CheckBoxes reach controls
    // on every page.
    EnumChildWindows(
        parent,
        [](HWND hwnd, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return all;
}

std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\") + 1); }

std::wstring ReadFileText(const std::wstring& path) {
    // FILE_SHARE_WRITE lets a file be read while the program still holds it open for writing. A
    // missing file gives an empty string.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char chunk[4096];
    DWORD n = 0;
    while (ReadFile(file, chunk, sizeof chunk, &n, nullptr) && n > 0) bytes.append(chunk, n);
    CloseHandle(file);
    return std::wstring(bytes.begin(), bytes.end());
}

size_t CheckBoxes(HWND window) {
    size_t count = 0;
    for (HWND hwnd : Children(window))
        if (ClassOf(hwnd) == L"Button" && (GetWindowLongPtrW(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX)
            ++count;
    return count;
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring BuiltProgramPath() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder = Folder(self);                 // ...\tests\gui\ (as built)
    folder = Folder(folder.substr(0, folder.size() - 1));  // ...\tests\ (as built)
    folder = Folder(folder.substr(0, folder.size() - 1));  // the build tree
    return folder + L"vorlisk.exe";
}

Program::Program(const std::wstring& folderName, const std::optional<std::string>& settings) {
    // The root may already exist; failure here is not checked.
    CreateDirectoryW(L"C:\\vorlisk-gui", nullptr);
    folder_ = L"C:\\vorlisk-gui\\" + folderName + L"\\";
    // Clears what an earlier run left behind. The CreateDirectoryW that follows fails if anything
    // remains.
    RemoveTree(folder_);
    if (!CreateDirectoryW(folder_.c_str(), nullptr)) Fail("cannot create the program's folder");
    if (!CopyFileW(BuiltProgramPath().c_str(), (folder_ + L"vorlisk.exe").c_str(), FALSE))
        Fail("cannot copy vorlisk.exe");
    if (settings) {
        // CREATE_ALWAYS replaces any file, and the bytes are written as given, with no change of
        // encoding.
        HANDLE file = CreateFileW(SettingsPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, settings->data(), static_cast<DWORD>(settings->size()), &written, nullptr);
        CloseHandle(file);
    }
}

Program::~Program() {
    if (info_.hProcess) {
        if (Running()) {
            // Only the process this test started, by its handle.
            TerminateProcess(info_.hProcess, 1);
            // Waits at most 5 seconds for the ended process.
            WaitForSingleObject(info_.hProcess, 5000);
        }
        CloseHandle(info_.hProcess);
        CloseHandle(info_.hThread);
    }
}

void Program::Start(const std::wstring& workingFolder, bool waitForEveryBox) {
    // Quoted so that a path with spaces stays one argument. CreateProcessW needs a writable
    // buffer, hence data().
    std::wstring command = L"\"" + folder_ + L"vorlisk.exe\"";
    STARTUPINFOW startup{sizeof startup};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingFolder.empty() ? folder_.c_str() : workingFolder.c_str(), &startup, &info_))
        Fail("cannot start vorlisk.exe");
    WaitForInputIdle(info_.hProcess, 20000);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        // Matching the process id skips windows of the same title that belong to other copies.
        // When several visible windows match, the last one found wins.
        for (HWND w = FindWindowExW(nullptr, nullptr, nullptr, L"Vorlisk V1.5"); w;
             w = FindWindowExW(nullptr, w, nullptr, L"Vorlisk V1.5")) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == info_.dwProcessId && IsWindowVisible(w)) window_ = w;
        }
        // The pages not shown are built after the window shows: the window is complete, and its
        // controls can be read once, when every box exists.
        if (window_ && (!waitForEveryBox || CheckBoxes(window_) == TweaksInComponentOrder().size())) return;
        if (!Running()) Fail("vorlisk.exe ended before showing its window");
        std::this_thread::sleep_for(20ms);
    }
    Fail(window_ ? "vorlisk.exe did not make all its boxes" : "vorlisk.exe showed no window");
}

void Program::Detach() {
    // With info_ zeroed, the destructor, Running and Kill see no process, and ProcessId returns 0.
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
    info_ = {};
}

void Program::Kill() {
    if (!Running()) return;
    TerminateProcess(info_.hProcess, 1);
    WaitForSingleObject(info_.hProcess, 20000);
}

bool Program::Running() const { return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

std::optional<DWORD> Program::WaitForExit(std::chrono::milliseconds timeout) {
    // A timeout or a failed wait both give nullopt.
    if (WaitForSingleObject(info_.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

HWND Program::Find(const std::wstring& className, const std::wstring& text) const {
    // Class and text are read once, on the first call. A control whose caption changes later is
    // still found only by the caption it had then. Class names match without regard to case, texts
    // match exactly.
    if (children_.empty())
        for (HWND hwnd : Children(window_)) children_.push_back({hwnd, ClassOf(hwnd), Text(hwnd)});
    for (const Child& child : children_)
        if (lstrcmpiW(child.cls.c_str(), className.c_str()) == 0 && child.text == text) return child.hwnd;
    return nullptr;
}

HWND Program::CheckBox(const std::wstring& control) const {
    const Tweak* tweak = FindTweak(control);
    if (!tweak) Fail("no such box");
    // The caption comes from the catalogue for kThisBuild. Throws when the control is not in the
    // catalogue or no button has that caption.
    HWND box = Find(L"Button", BoxCaption(*tweak, kThisBuild));
    if (!box) Fail("box not found by its caption");
    return box;
}

bool Program::Checked(HWND box) const { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Posted, so this returns before the click is handled; callers poll for its effect.
void Program::Click(HWND control) const { PostMessageW(control, BM_CLICK, 0, 0); }

void Program::SelectPage(int index) const {
    HWND tabs = FindWindowExW(window_, nullptr, L"SysTabControl32", nullptr);
    // Unlike TCM_SETCURSEL, moving the focus on a tab control without TCS_BUTTONS also selects the
    // tab and sends TCN_SELCHANGING and TCN_SELCHANGE, so the page changes as it would for a user.
    SendMessageW(tabs, TCM_SETCURFOCUS, index, 0);
}

HWND Program::WaitForMessageBox(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // #32770 is the dialog class that message boxes use. The process id keeps boxes of other
        // programs out.
        for (HWND w = FindWindowExW(nullptr, nullptr, L"#32770", L"Vorlisk"); w;
             w = FindWindowExW(nullptr, w, L"#32770", L"Vorlisk")) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == info_.dwProcessId && IsWindowVisible(w)) return w;
        }
        if (std::chrono::steady_clock::now() >= deadline) return nullptr;
        std::this_thread::sleep_for(10ms);
    }
}

// The message box's text is in its static control with id 0xFFFF.
std::wstring Program::MessageText(HWND box) { return Text(GetDlgItem(box, 0xFFFF)); }

// Acts as a press of the button with that id. The message is posted, so WaitUntilGone confirms the
// box closed.
void Program::Answer(HWND box, int buttonId) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), 0); }

bool Program::WaitUntilGone(HWND box, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // A box that is destroyed or only hidden counts as gone.
        if (!IsWindow(box) || !IsWindowVisible(box)) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

}  // namespace vorlisk::gui
