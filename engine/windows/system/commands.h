// Hidden console commands and pauses that keep the window alive. Windows builds only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "engine/model/tweak.h"
#include "engine/windows/base/handle.h"

namespace vorlisk {

// Starts `commandLine` (trimmed of blanks and control characters at both ends) with a hidden
// window in a new console, inheriting no handle of ours, and waits for it to end, pumping messages
// every 50 ms. An empty line starts nothing. False only when a non-empty line could not be started.
// DesktopUser starts it with the signed-in user's unelevated token where the system keeps one, else
// as the program.
bool RunHiddenCommand(const std::wstring& commandLine, RunAs runAs);

// The full path of cmd.exe in the System folder when `commandLine` starts with it, else empty.
std::wstring InterpreterPathFor(const std::wstring& commandLine);

// Waits until `milliseconds` have passed on the performance counter, delivering messages at least
// once and whenever one arrives (engine/windows/system/pause_clock.h).
void PauseMilliseconds(std::uint32_t milliseconds);

}  // namespace vorlisk
