// Requests to the native log plugin about its P2P log file.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

class P2pLog {
 public:
  // Truncates and then flushes the native P2P log file; `done` runs after both replies.
  static void fileResetNow(std::function<void()> done = nullptr);
  // Flushes the native P2P log file, then yields the file when one is known. The app
  // never learns the native file's path, so it yields none.
  static void getLogFile(std::function<void(std::optional<std::filesystem::path>)> done);
};
