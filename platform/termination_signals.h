// Ending a program on SIGINT, SIGTERM or SIGHUP (Ctrl+C, kill, a closed
// terminal) after it has put its helpers away, instead of ending on the spot.
#pragma once

#include <functional>

// From the first of these signals on, cleanup runs on a thread of its own; when
// it returns, or after limit_ms when it hangs, the process ends as the signal
// would have ended it (the parent sees the signal). A second signal ends the
// process at once. Call once, early; false when the handlers cannot be set.
bool end_after_cleanup_on_termination(std::function<void()> cleanup, int limit_ms);
