// The GUI tests' entry: gtest, or, for the screenshot of the test script, --show (start the program
// and leave it on screen; --show-english: in the English interface) and --close (close it and wait for its end).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "catalogue/catalogue.h"
#include "tests/gui/gui_driver.h"

namespace {

HWND FindForm1() { return FindWindowW(nullptr, L"Vorlisk V1.5"); }

int Show(bool english) {
    vorlisk::gui::Program program(L"screenshot", english ? std::optional<std::string>("[Options]\r\nLanguage=en\r\n")
                                                         : std::nullopt);
    program.Start();
    // The marks drawn: every box has been read (within a minute, however loaded). Only boxes
    // answer the message, each once its state is known.
    const UINT markMessage = RegisterWindowMessageW(L"Vorlisk.BoxMark");
    for (int waited = 0; waited < 60000; waited += 50) {
        std::size_t read = 0;
        for (HWND child : vorlisk::gui::Children(program.Window()))
            if (SendMessageW(child, markMessage, 0, 0) != 0) ++read;
        if (read == vorlisk::TweaksInComponentOrder().size()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Left running for the screenshot: the handle goes, the process stays.
    program.Detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return 0;
}

int Close() {
    HWND form = FindForm1();
    if (!form) return 1;
    DWORD pid = 0;
    GetWindowThreadProcessId(form, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    PostMessageW(form, WM_CLOSE, 0, 0);
    const bool ended = process && WaitForSingleObject(process, 20000) == WAIT_OBJECT_0;
    if (process) CloseHandle(process);
    return ended ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 2 && std::strcmp(argv[1], "--show") == 0) return Show(false);
        if (argc == 2 && std::strcmp(argv[1], "--show-english") == 0) return Show(true);
        if (argc == 2 && std::strcmp(argv[1], "--close") == 0) return Close();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
