// Click handlers of the menus, header buttons, link labels and pictures of the main window,
// and the About box. The main window routes every such click here by the control's name.
#pragma once

#include <windows.h>

#include <string_view>

namespace vorlisk {

// Creates the hidden About box (Form2); called once at start, after Form1 exists.
void CreateForm2(HINSTANCE instance, HWND form1);

// Handles a click of a menu item or link control of Form1, named as in the window's tables:
// "RebootPC1", "ShutdownComputer1", "HideIPOnline1", "OpenChangelog1", "OpenEULA1",
// "askManager1" ... "UACSettings1", "OpenHostsFile1", "Homepage1", "About1",
// "Label3", "Button5", "Button1", "Image1", "Image2". ("Exit1" is Form1's own.)
// Returns false for a name it does not handle.
bool HandleForm1Click(std::wstring_view control, HWND form1);

}  // namespace vorlisk
