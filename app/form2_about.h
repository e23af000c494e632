// The About box (TForm2): created hidden at start, shown modally from the Help menu. Windows builds only.
#pragma once

#include <windows.h>

#include <memory>

#include "app/shell_links.h"

namespace vorlisk {

class TForm2 {
public:
    TForm2(HINSTANCE instance, HWND owner, ShellAndPower& shell);
    ~TForm2();
    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;

    HWND Handle() const { return window_; }
    bool Showing() const;

    // Centres the box over its owner and shows it modally, the owner disabled, until the box is
    // closed. Returns at once when the box is already showing.
    void ShowModal();

    void Label3Click();   // the maker's home page
    void Button1Click();  // the VPN page
    void Label4Click();   // "EULA.txt" beside the program

private:
    struct Fonts;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls(HINSTANCE instance);
    // The caption and texts in the interface language of the moment.
    void ApplyLanguage();
    void CentreOverOwner();
    void Close();

    HWND owner_;
    ShellAndPower& shell_;
    std::unique_ptr<Fonts> fonts_;
    HWND window_ = nullptr;
    HWND label3_ = nullptr;
    HWND label4_ = nullptr;
    HWND button1_ = nullptr;
};

// Creates the hidden About box owned by `form1`, with `shell` for its links; replaces an earlier one.
void CreateForm2(HINSTANCE instance, HWND form1, ShellAndPower& shell);

// Destroys the About box, if any.
void DestroyForm2();

// The About box, or null before CreateForm2.
TForm2* Form2();

}  // namespace vorlisk
