// The About box (TForm2): created hidden at start, shown modally from the Help menu. Windows builds only.
#pragma once

#include <windows.h>

#include "app/controls.h"
#include "app/shell_links.h"

namespace vorlisk {

class TForm2 : public Window {
public:
    TForm2(HINSTANCE instance, HWND owner, ShellAndPower& shell);

    bool Showing() const;

    // Centres the box over its owner and shows it modally, the owner disabled, until the box is
    // closed. Returns at once when the box is already showing.
    void ShowModal();

    void Label3Click();   // the maker's home page
    void Button1Click();  // the VPN page
    void Label4Click();   // "EULA.txt" beside the program

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateControls(HINSTANCE instance);
    // The caption and texts in the interface language of the moment.
    void ApplyLanguage();
    void CentreOverOwner();
    // Laid out anew at `dpi`: its size, its controls' places and its fonts.
    void Rescale(int dpi);
    void Close();

    HWND owner_;
    ShellAndPower& shell_;
    int dpi_;
    FontSet fonts_;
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
