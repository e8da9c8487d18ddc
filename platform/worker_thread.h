// Worker threads in place of the system's thread service: started with default
// priority and stack, detached, and living until their body returns or the
// process ends.
#pragma once

#include <functional>

// False when the system could not start the thread.
bool start_worker_thread(std::function<void()> body);
