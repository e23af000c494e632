// Work that may take a while, done while the window stays responsive. Windows builds only.
#pragma once

#include <functional>

namespace vorlisk {

// Runs `work` on a thread of its own (in COM's multithreaded apartment) and delivers the calling
// thread's window messages until it has ended. An exception that `work` raises is raised here.
void RunWhilePumping(const std::function<void()>& work);

}  // namespace vorlisk
