// Work done on a thread of its own while the calling thread's window keeps answering.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <stdexcept>

#include "engine/windows/base/pumped_work.h"

namespace vorlisk {
namespace {

std::atomic<int> handled{0};

LRESULT CALLBACK Count(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_APP) {
        ++handled;
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

TEST(RunWhilePumping, TheWindowAnswersWhileTheWorkRunsAndItsErrorComesBack) {
    WNDCLASSW type = {};
    type.lpfnWndProc = Count;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"VorliskPumpedWorkTest";
    RegisterClassW(&type);
    const HWND window = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        type.hInstance, nullptr);
    ASSERT_NE(window, nullptr);

    // The work sends to the window and waits for its answer, which only a pumping thread gives.
    handled = 0;
    DWORD workThread = 0;
    RunWhilePumping([&] {
        workThread = GetCurrentThreadId();
        // A thread that did not pump would leave these unanswered until they time out.
        for (int i = 0; i < 3; ++i) SendMessageTimeoutW(window, WM_APP, 0, 0, SMTO_NORMAL, 5000, nullptr);
    });
    EXPECT_EQ(handled, 3);
    EXPECT_NE(workThread, GetCurrentThreadId());

    EXPECT_THROW(RunWhilePumping([] { throw std::runtime_error("read failed"); }), std::runtime_error);
    DestroyWindow(window);
}

}  // namespace
}  // namespace vorlisk
