// The connections that reads keep while one piece of work runs on one thread: the service control
// manager and the Task Scheduler. Connecting costs more than a dozen reads, and a status read asks
// for a dozen services and tasks. Windows builds only.
#pragma once

#include <windows.h>
#include <taskschd.h>

#include <functional>
#include <optional>

#include "engine/windows/base/com_ptr.h"
#include "engine/windows/base/handle.h"

namespace vorlisk {

// Made on the stack of the thread's work, it becomes that thread's set until it is destroyed; the
// one it hid comes back then. Reads on a thread without a set connect for each read.
// Not a thread_local object: MinGW runs the destructors of those after it has freed their storage,
// which corrupts the heap when a worker thread ends.
class ReadConnections {
public:
    ReadConnections();
    ~ReadConnections();
    ReadConnections(const ReadConnections&) = delete;
    ReadConnections& operator=(const ReadConnections&) = delete;

    // This thread's set, or none.
    static ReadConnections* Current();

    ServiceHandle serviceManager;
    // Joined at the first task read, not before: a program initialises COM only after its safe start.
    // Declared before the scheduler, so that the apartment outlives the connection.
    std::optional<ComScope> com;
    ComPtr<ITaskService> scheduler;

private:
    ReadConnections* previous_;
};

// RunWhilePumping (engine/windows/base/pumped_work.h) with the work's connections kept on its
// thread for as long as it runs: how the window reads and restores while its messages flow.
void RunReadsWhilePumping(const std::function<void()>& work);

}  // namespace vorlisk
