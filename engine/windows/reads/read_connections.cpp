#include "engine/windows/reads/read_connections.h"

#include "engine/windows/base/pumped_work.h"

namespace vorlisk {

namespace {

// A plain pointer: nothing for the thread's end to destroy.
thread_local ReadConnections* current = nullptr;

}  // namespace

ReadConnections::ReadConnections() : previous_(current) { current = this; }

ReadConnections::~ReadConnections() { current = previous_; }

ReadConnections* ReadConnections::Current() { return current; }

void RunReadsWhilePumping(const std::function<void()>& work) {
    RunWhilePumping([&] {
        const ReadConnections connections;
        work();
    });
}

}  // namespace vorlisk
