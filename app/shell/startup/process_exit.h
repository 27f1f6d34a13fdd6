// Ending the process from the app logic with an exit code: 0 for every orderly end,
// -1 when a child window kind fails to start. The log is flushed and closed first.
#pragma once

#include <functional>

namespace shell {

using ExitHandler = std::function<void(int code)>;

// Flushes and closes the app log and standard streams, then ends the process at once
// with `code` (no further event loop turn, no static destructors). Code that calls it
// must not rely on it returning: with a test handler installed it does return.
void endProcess(int code);

// Replaces what endProcess does (tests); returns the previous handler. An empty handler
// restores the real end.
ExitHandler setExitHandler(ExitHandler handler);

}  // namespace shell
