// The main window (TForm1): header panel, six pages of check boxes, progress bar, the Apply and
// Undo buttons and the main menu. Windows builds only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/box_annotations.h"
#include "app/box_marks.h"
#include "app/commands.h"
#include "app/controls.h"
#include "app/main_window_layout.h"
#include "app/state_reader.h"
#include "catalogue/catalogue.h"
#include "engine/model/system.h"
#include "engine/run/state.h"

namespace vorlisk {

class TForm1 : public Window, public Form1Events {
public:
    TForm1(HINSTANCE instance, System& system);
    ~TForm1() override;

    void Show(int showCommand);
    // Where the boxes' states go for screen readers (each box's accessible description); none
    // until given. The boxes made so far are described through the new one at once.
    void SetBoxAnnotations(std::unique_ptr<BoxAnnotations> annotations);
    // Keyboard use of the window (Tab, arrows, Enter); true when the message was consumed.
    bool PreTranslate(const MSG& msg);

    // Event handlers.
    void FormCreate();
    void Button2Click() override;
    void Button4Click() override;
    void Exit1Click() override;
    void RefreshState1Click() override;
    // The dialog of the runs journalled on this PC; the chosen one is put back.
    void RestoreRun1Click() override;
    // The other language at once, remembered in Settings.ini.
    void Language1Click() override;

    void SaveSelection();
    void LoadSelection();
    bool AnyBoxChecked() const;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Box {
        const Tweak* tweak;
        HWND hwnd = nullptr;  // none until its page is built
        bool tickedAtStart = false;  // Settings.ini's tick, or the default: what the box is made with
        std::optional<TweakState> state;      // none until first read
        std::vector<TargetReading> targets;  // as last read, for the tooltip
        std::wstring description;            // as last given to the annotations: given again only when it changes
    };
    // What a box's mark shows: nothing, or the mark and how much of it fits.
    struct ShownMark {
        std::optional<StateMark> mark;
        MarkFit fit = MarkFit::Nothing;
    };
    // The boxes' subclass, and the timer that builds the hidden pages.
    static constexpr UINT_PTR kBoxSubclass = 1;
    static constexpr UINT_PTR kBuildTimer = 1;

    struct AcceleratorsDeleter {
        void operator()(HACCEL table) const { DestroyAcceleratorTable(table); }
    };
    struct Created {
        const ControlEntry* entry;
        HWND hwnd;
    };
    struct Warning {
        const WarningLabel* label;
        HWND hwnd;
    };

    void CreateControls();
    // The header panel's ground and the texts on it: fixed, or the system's with a high-contrast
    // theme on; again whenever the theme changes.
    void ApplyColours();
    // The program's own container window of that handle (the panel, a sheet, a scroll box), if any.
    Container* ContainerOf(HWND hwnd) const;
    // The client area is what the layout is drawn for, whatever the frame and the menu bar take.
    void FitClientArea();
    // Where a control of the layout, a box and a page's warning stand at the window's dpi: at
    // creation and after a change of dpi alike.
    Place PlaceOf(const ControlEntry& entry, HWND parent);
    Place BoxPlace(const Tweak& tweak) const;
    Place WarningPlace(const Warning& warning);
    // The window laid out anew at `dpi` in the rectangle the system suggests (WM_DPICHANGED): fonts
    // made anew, every control placed from its 96-dpi figures, scroll positions kept in proportion.
    void Rescale(int dpi, const RECT& suggested);
    // The sheets' place inside the tab control, as it is now.
    Place SheetPlace() const;
    void CreatePages(HWND pageControl);
    // The pages are built piece by piece: the first before the window shows, the others in slices
    // on a timer, so that the window answers meanwhile. False once every page is complete.
    bool BuildNextPiece();
    void BuildSlice();
    // Whatever is left, at once: before anything that needs every box (a run, a tab, a language).
    void FinishPages();
    // The states' first reading, asked once the window has been painted and is idle.
    void AskFirstStates();
    void CreateBox(Box& box, HWND scrollBox);
    void ShowWarningText(const Warning& warning);
    void CreateMainMenu();
    // Every visible text in the interface language of the moment; ticks and focus stay.
    void ApplyLanguage();
    std::wstring BoxTip(const Tweak& tweak) const;
    void ShowPage(int index);
    void OnCommand(int id);
    void ReturnToIdle();
    bool IsTicked(const Tweak& tweak) const;
    // The box's tick; for a box not made yet, the one it will be made with.
    static bool Ticked(const Box& box);
    std::vector<HWND> FocusOrder() const;
    void MoveFocus(bool forward, bool withinParent);
    // The states: read on the reader's thread, taken here when it says they are ready.
    void RefreshStates();
    void TakeStates();
    void SetRefreshEnabled(bool enabled);
    ShownMark MarkOfBox(const Box& box) const;
    void DrawMark(HWND box) const;
    // The box's accessible description: its mark's word in the language of the moment.
    void DescribeBox(Box& box);
    // Every box's description withdrawn, as the window goes.
    void ClearDescriptions();
    const Box* BoxOf(HWND hwnd) const;
    static LRESULT CALLBACK BoxProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR form);

    System& system_;
    int dpi_ = 96;  // the window's, which every place and font is made for
    FontSet fonts_;
    std::vector<std::unique_ptr<Window>> owned_;  // panel, sheets, scroll boxes, pictures
    Form1Handles controls_;
    std::vector<Created> created_;  // every control of the layout
    std::vector<Warning> warnings_;  // the pages' warning labels
    std::vector<Box> boxes_;  // component order
    std::vector<HWND> sheets_;
    std::vector<ScrollBox*> scrollBoxes_;  // one per page built, in page order
    Place sheetPlace_;
    std::size_t pagesBuilt_ = 0;     // complete pages, from the first
    ScrollBox* building_ = nullptr;  // the scroll box of the page being built
    std::size_t nextBox_ = 0;        // in boxes_: the next box to create
    std::size_t pageEnd_ = 0;        // in boxes_: one past the last box of the page being built
    bool firstStatesAsked_ = false;
    HMENU menu_ = nullptr;
    HWND tips_ = nullptr;        // the tooltips of the boxes and of Button2
    HWND focus_ = nullptr;       // the control to get the focus back when the window is activated
    int handlersRunning_ = 0;    // click handlers in progress, run and message boxes included
    bool closeRequested_ = false;
    std::unique_ptr<std::remove_pointer_t<HACCEL>, AcceleratorsDeleter> accelerators_;  // F5
    std::unique_ptr<StateReader> reader_;
    std::unique_ptr<BoxAnnotations> annotations_;
};

// Sent to a box: what its mark shows, for tests. The low four bits are its TweakState plus one (0
// while nothing has been read yet), bit 4 is set when the word shows beside the glyph.
UINT BoxMarkMessage();
// Sent to the main window with a command id: GetMenuState of that item, for tests (another
// process cannot read this process's menus under every system).
UINT MenuStateMessage();

// The one main window of the program.
extern TForm1* Form1;

// 0 means apply, any other value undo. Set by the Undo button; back to 0 when no box is ticked and
// whenever the window returns to idle (a run ended, or stopped before any change).
extern std::int32_t UndoMode;

}  // namespace vorlisk
