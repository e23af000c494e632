// The main window (TForm1): header panel, six pages of check boxes, progress bar, the Apply and
// Undo buttons and the main menu. Windows builds only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/controls.h"
#include "catalogue/catalogue.h"
#include "engine/system.h"

namespace vorlisk {

class TForm1 : public Window {
public:
    TForm1(HINSTANCE instance, System& system);
    ~TForm1() override;

    void Show(int showCommand);
    // Keyboard use of the window (Tab, arrows, Enter); true when the message was consumed.
    bool PreTranslate(const MSG& msg);

    // Event handlers.
    void FormCreate();
    void Button2Click();
    void Button4Click();
    void Exit1Click();

    void SaveSelection();
    void LoadSelection();
    bool AnyBoxChecked() const;

    // A control by its component name ("Button2", "CheckBox121", "ScrollBox5"); nullptr if none.
    HWND Control(std::wstring_view name) const;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Named {
        std::wstring name;
        HWND hwnd;
        int id;
    };
    struct Box {
        const Tweak* tweak;
        HWND hwnd;
    };

    void CreateControls();
    void CreatePages(HWND pageControl);
    void CreateMainMenu();
    // Every visible text in the interface language of the moment; ticks and focus stay.
    void ApplyLanguage();
    // The Language1 menu command: the other language at once, remembered in Settings.ini.
    void SwitchLanguage();
    std::wstring BoxTip(const Tweak& tweak) const;
    void Add(std::wstring name, HWND hwnd, int id);
    HFONT FontOf(int kind) const;
    void ShowPage(int index);
    void OnCommand(int id);
    void ReturnToIdle();
    bool IsTicked(const Tweak& tweak) const;
    std::vector<HWND> FocusOrder() const;
    void MoveFocus(bool forward, bool withinParent);

    System& system_;
    Font font_, bold_, header_, link_;
    std::vector<std::unique_ptr<Window>> owned_;  // panel, sheets, scroll boxes, pictures
    std::vector<Named> controls_;
    std::vector<Box> boxes_;  // component order
    std::vector<HWND> sheets_;
    HMENU menu_ = nullptr;
    HWND tips_ = nullptr;        // the tooltips of the boxes and of Button2
    HWND focus_ = nullptr;       // the control to get the focus back when the window is activated
    int handlersRunning_ = 0;    // click handlers in progress, run and message boxes included
    bool closeRequested_ = false;
};

// The one main window of the program.
extern TForm1* Form1;

// 0 means apply, any other value undo. Set by the Undo button, cleared when a run ends.
extern std::int32_t UndoMode;

}  // namespace vorlisk
