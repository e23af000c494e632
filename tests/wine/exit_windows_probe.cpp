// Asks for a forced reboot through ExitWindows and says whether the system accepted it. Under Wine
// this ends every process of the prefix, this one too: run it only in a prefix of its own. Forced,
// unlike the program's own restart (kRebootLettingProgramsSave): under Wine that one ends nothing,
// so only the forced one shows that the request reached the system.
#include <cstdio>

#include "engine/windows/base/safe_start.h"
#include "engine/windows/system/system_actions.h"

int main() {
    vorlisk::SafeStart();  // the shutdown privilege, as at the program's start
    std::printf("calling ExitWindows(6)\n");
    std::fflush(stdout);
    const bool accepted = vorlisk::ExitWindows(EWX_REBOOT | EWX_FORCE);
    std::printf("ExitWindows returned %d\n", accepted ? 1 : 0);
    return accepted ? 0 : 1;
}
