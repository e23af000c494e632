// Stands in for a console program that a run starts (copied over netsh.exe): while a test holds the
// gate, it tells the test that the run has reached it and waits until the test opens the gate, so
// the run waits as long as the test needs. With no gate held it ends at once, as Wine's stub does.
#include <windows.h>

int main() {
    // Both handles close with the process.
    HANDLE reached = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"Local\\vorlisk-gui-gate-reached");
    HANDLE open = OpenEventW(SYNCHRONIZE, FALSE, L"Local\\vorlisk-gui-gate-open");
    if (!reached || !open) return 0;
    SetEvent(reached);
    WaitForSingleObject(open, 10 * 60 * 1000);  // a forgotten gate does not hold a run for ever
    return 0;
}
