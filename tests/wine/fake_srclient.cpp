// A stand-in for SrClient.dll, loaded by full path: records every SRSetRestorePointA request and
// answers as the test told it to.
#include <windows.h>
#include <srrestoreptapi.h>

namespace {

constexpr int kMostRequests = 8;
RESTOREPOINTINFOA requests[kMostRequests];
int requestCount = 0;
BOOL answer = TRUE;
INT64 answerSequence = 0;

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI SRSetRestorePointA(PRESTOREPOINTINFOA request, PSTATEMGRSTATUS status) {
    if (requestCount < kMostRequests) requests[requestCount++] = *request;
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
