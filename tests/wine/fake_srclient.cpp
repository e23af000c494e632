// A stand-in for SrClient.dll, loaded by full path: records every SRSetRestorePointA request and
// answers as the test told it to. Put in the place of the System folder's own, it holds a program's
// request for as long as a test needs: with VORLISK_FAKE_SR_GATE naming a folder, a BEGIN request
// creates FOLDER\reached and waits until FOLDER\open exists, then answers.
#include <windows.h>
#include <srrestoreptapi.h>

#include <string>

namespace {

constexpr int kMostRequests = 8;
RESTOREPOINTINFOA requests[kMostRequests];
int requestCount = 0;
BOOL answer = TRUE;
INT64 answerSequence = 0;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WaitAtGate() {
    wchar_t folder[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"VORLISK_FAKE_SR_GATE", folder, MAX_PATH) == 0) return;
    const std::wstring gate(folder);
    const HANDLE reached = CreateFileW((gate + L"\\reached").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (reached != INVALID_HANDLE_VALUE) CloseHandle(reached);
    // A forgotten gate does not hold a program for ever.
    for (int waited = 0; !Exists(gate + L"\\open") && waited < 10 * 60 * 1000; waited += 20) Sleep(20);
}

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI SRSetRestorePointA(PRESTOREPOINTINFOA request, PSTATEMGRSTATUS status) {
    if (requestCount < kMostRequests) requests[requestCount++] = *request;
    if (request->dwEventType == BEGIN_SYSTEM_CHANGE) WaitAtGate();
    status->nStatus = answer ? ERROR_SUCCESS : ERROR_SERVICE_DISABLED;
    status->llSequenceNumber = answer ? answerSequence : 0;
    return answer;
}

// Forgets the requests so far; the next ones get `result` and, when it is TRUE, `sequence`.
extern "C" __declspec(dllexport) void FakeSrAnswer(BOOL result, INT64 sequence) {
    answer = result;
    answerSequence = sequence;
    requestCount = 0;
}

extern "C" __declspec(dllexport) int FakeSrRequests(const RESTOREPOINTINFOA** out) {
    *out = requests;
    return requestCount;
}
