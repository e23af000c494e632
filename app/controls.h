// A small control layer over Win32: the fonts, one base for the program's own windows (with `this`
// bound at WM_NCCREATE) and one Create function per kind of control. Windows builds only.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/gdi.h"
#include "app/picture_pixels.h"

namespace vorlisk {

// Tahoma-style font of the given pixel height (negative: character height), GB2312 character set.
Font MakeFont(const wchar_t* face, int height, bool bold = false, bool underline = false);

// The fonts of the program's windows, all Tahoma of 11 pixels at 96 dpi but the header and the title.
enum class FontKind {
    Normal,
    Bold,
    Header,    // 19 pixels
    Link,      // underlined
    Title,     // 13 pixels, bold
    BoldLink,  // bold, underlined
};

// One window's fonts at its dpi, each made when first asked for and deleted with the set. A window
// that moves to another dpi makes a new set, gives it to its controls, and only then lets the old go.
class FontSet {
public:
    explicit FontSet(int dpi = 96) : dpi_(dpi) {}
    int Dpi() const { return dpi_; }
    HFONT Get(FontKind kind);

private:
    int dpi_;
    Font fonts_[6];
};

// The extent of `text` in `font` as drawn in `window`; nothing when it cannot be measured.
std::optional<SIZE> TextSize(HWND window, HFONT font, std::wstring_view text);

// A window class of the program's own windows, registered at its first use.
struct WindowClass {
    const wchar_t* name = L"VorliskWindow";
    UINT style = CS_DBLCLKS;
    HICON icon = nullptr;
    HBRUSH background = nullptr;  // nullptr: the window paints its own background
};

// Base of the program's own windows: the window procedure finds the object through the pointer
// given at creation. An exception escaping a handler is shown in the program's error box and the
// message counts as handled.
class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND Handle() const { return hwnd_; }

protected:
    // Creates the window of this object.
    void CreateOwnWindow(DWORD exStyle, DWORD style, const wchar_t* text, int x, int y, int width,
                         int height, HWND parent, HMENU menuOrId, const WindowClass& windowClass = {});
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
    // Shows this window modal over `owner`: the owner disabled, this window in front with the focus
    // on `focus`, the messages delivered (the dialog keys Tab, arrows, Enter and Esc through
    // IsDialogMessageW) while `open` holds. When the program is ending (WM_QUIT) or the queue fails,
    // `close` closes the window; the quit is posted again for the main loop.
    void RunModal(HWND owner, HWND focus, const std::function<bool()>& open, const std::function<void()>& close);
    // The end of the modal window: the owner comes back first, so that it, not some other program, is
    // activated; then this window is hidden.
    void EndModal(HWND owner);

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND hwnd_ = nullptr;
};

// The error box of an exception that escaped an event handler: no owner, caption "Vorlisk".
void ShowErrorBox(const std::wstring& text);

// Where a control stands, in its parent's client coordinates.
struct Place {
    int x = 0, y = 0, width = 0, height = 0;
};

HWND CreateButton(HWND parent, int id, const wchar_t* caption, Place place, HFONT font, bool isDefault);
HWND CreateCheckBox(HWND parent, int id, const std::wstring& caption, Place place, HFONT font, bool checked);
// A static text; `notify` makes it clickable (STN_CLICKED to the parent).
HWND CreateLabel(HWND parent, int id, const std::wstring& text, Place place, HFONT font, bool notify);
HWND CreateTabControl(HWND parent, int id, Place place, HFONT font, int tabHeight);
HWND CreateProgressBar(HWND parent, int id, Place place);
// A list of rows in columns: one row selected at a time, the whole row, and a tooltip per row that
// the parent gives through LVN_GETINFOTIPW.
HWND CreateListView(HWND parent, int id, Place place, HFONT font);
// One tooltip window for many tools of `owner`; texts longer than `maxWidth` pixels wrap.
HWND CreateToolTipWindow(HWND owner, int maxWidth);
void AddToolTip(HWND tip, HWND owner, HWND tool, const std::wstring& text);
// A tool's text, changed in place (the tooltip keeps a copy).
void SetToolTipText(HWND tip, HWND owner, HWND tool, const std::wstring& text);

// The bar's two looks: an empty normal bar, or the marquee that moves while a run lasts.
void SetMarquee(HWND progressBar, bool on);

}  // namespace vorlisk

namespace vorlisk {

// A plain child window that paints its own background and hands its children's commands and
// notifications up to its parent, so that the main window sees every click.
class Container : public Window {
public:
    // `visible` false: made hidden, so that nothing of it is painted while its children are made.
    Container(HWND parent, int id, Place place, COLORREF background, DWORD style = 0, DWORD exStyle = 0,
              bool visible = true);

    COLORREF Background() const { return background_; }
    // Both take effect at the next painting.
    void SetBackground(COLORREF colour);
    void SetTextColour(HWND child, COLORREF colour);
    void SetHandCursor(HWND child);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    COLORREF background_;
    Brush brush_;
    std::vector<std::pair<HWND, COLORREF>> textColours_;
    std::vector<HWND> handChildren_;
};

// A white box whose children scroll vertically: by scroll bar, mouse wheel, and into view when one
// of them gets the keyboard focus.
class ScrollBox : public Container {
public:
    // `dpi`: the window's, which its scrolling steps are scaled to.
    ScrollBox(HWND parent, int id, Place place, int dpi = 96);
    // Sets the scroll range from the lowest child; call once the children exist or have moved.
    void UpdateRange();
    // How far it is scrolled, in pixels.
    int Position() const { return position_; }
    // For a window now at `dpi`: scrolled as far in proportion as before. Its owner then moves the
    // children to their places at that dpi, less Position(), and calls UpdateRange.
    void Rescale(int dpi);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ScrollTo(int position);
    void ScrollIntoView(HWND child);
    int dpi_;
    int position_ = 0;
    int range_ = 0;
};

// A picture's PNG resources: as the window shows it at 96 dpi, and the same drawing at twice the size.
struct PictureSources {
    int png = 0;
    int png2x = 0;
};

// A PNG picture with transparency, drawn from its top left corner over its parent's background; a
// click reaches the parent as STN_CLICKED. It shows the hand-point cursor. Whenever its size changes
// (made, or moved to another dpi) it makes its bitmap for the new size, in the proportion its 96-dpi
// PNG has to its 96-dpi size: that PNG as it is at 96 dpi, the large one as it is at twice the size,
// else the large one scaled down, never a small one stretched up into a blur.
class Picture : public Window {
public:
    // `size96`: the picture's size at 96 dpi, which its 96-dpi PNG was drawn for.
    Picture(HWND parent, int id, Place place, SIZE size96, PictureSources sources, COLORREF background);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Fit(int width, int height);
    void Paint(HDC dc);

    PictureSources sources_;
    SIZE size96_;
    std::optional<Pixels> small_, large_;  // decoded when first needed
    Bitmap bitmap_;                        // 32-bit premultiplied BGRA
    int width_ = 0, height_ = 0;
    Brush background_;
    bool pressed_ = false;
};

}  // namespace vorlisk
