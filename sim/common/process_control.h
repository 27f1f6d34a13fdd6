// How a simulator process runs: stopped by SIGINT or SIGTERM, steered by lines on
// standard input.
#pragma once

#include <signal.h>

#include <functional>
#include <string>

namespace sim {

// Blocks SIGINT and SIGTERM in this thread and every thread started after it, so that
// only waitForStopSignal() sees them, and ignores SIGPIPE. Call first in main().
sigset_t blockStopSignals();

// Waits until one of the blocked stop signals arrives.
void waitForStopSignal(const sigset_t& stopSignals);

// Reads standard input on a detached thread until its end, handing on each line that
// is not blank. The process may end while the thread still waits for input.
void readControlLinesInBackground(std::function<void(const std::string& line)> handle);

}  // namespace sim
