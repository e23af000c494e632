// Where a piece of a run's work is carried out: the window hands its reads and the restore point's
// creation to a worker thread while its messages flow; the command line runs them in place.
#pragma once

#include <functional>

namespace vorlisk {

// Runs `work` somewhere and returns when it has ended; an exception of the work is raised here.
using WorkRunner = std::function<void(const std::function<void()>& work)>;

// `work` through `runner`, or in place when there is none.
inline void RunThrough(const WorkRunner& runner, const std::function<void()>& work) {
    if (runner) {
        runner(work);
    } else {
        work();
    }
}

}  // namespace vorlisk
