// The behaviour log of the event-tracking code: plain text lines in a file of its
// own, each also printed to standard output.
#pragma once

#include <cstdint>
#include <filesystem>

#include "logging/kq_log.h"

class DOLog {
 public:
  // Opens (again, on every call) the behaviour file for appending, creating it when
  // missing. A file that cannot be opened leaves the previous one in use.
  static void initBehaviorPrint(const std::filesystem::path& path, int64_t maxFileSize = kKQLogMaxFileSize);
  // Prints the message and appends it, as it is, to the behaviour file.
  static void fileByBehavior(KQLogMessage message);
  static int64_t logFileSize();
};
