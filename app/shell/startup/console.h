// Lines for the console (standard output), as the start-up prints its progress before
// and beside the log file.
#pragma once

#include <QString>

namespace shell {

// One UTF-8 line on standard output, flushed at once.
void consolePrint(const QString& line);
// One UTF-8 line on standard error, flushed at once.
void consoleError(const QString& line);

}  // namespace shell
