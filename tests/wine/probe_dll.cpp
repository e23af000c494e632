// A DLL beside the test program that must not be found by its bare name after the safe start.
extern "C" __declspec(dllexport) int VorliskProbe() { return 42; }
