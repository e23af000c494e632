#include "engine/windows/base/pumped_work.h"

#include <windows.h>

#include <exception>
#include <thread>

#include "engine/windows/base/com_ptr.h"
#include "engine/windows/base/handle.h"
#include "engine/windows/base/message_pump.h"

namespace vorlisk {

void RunWhilePumping(const std::function<void()>& work) {
    const Handle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!done) {
        work();  // without an event to wait on, the window waits
        return;
    }
    std::exception_ptr error;
    std::thread worker([&] {
        {
            // The work's COM objects live in the multithreaded apartment for as long as it runs.
            const ComScope com;
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
        }
        SetEvent(done.Get());
    });
    const HANDLE event = done.Get();
    while (MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) PumpMessages();
    worker.join();
    if (error) std::rethrow_exception(error);
}

}  // namespace vorlisk
