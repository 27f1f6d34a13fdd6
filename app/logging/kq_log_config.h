// Where and how the app logger of this process writes: KQLog::init's argument.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "logging/kq_log.h"

namespace engine {
class BinaryMessenger;
}

struct KQLogConfig {
  // The folder of the log file; it must exist.
  std::filesystem::path folder;
  // Names the process kind: "KQLog-" for the main window.
  std::string prefix = "KQLog-";
  // The process start, stamped into the file name.
  std::chrono::system_clock::time_point start = std::chrono::system_clock::now();
  // The app logic's messenger: the native log plugin ("kq_log/method", "kq_log/event")
  // and the app information ("app_info", for the console flag). Optional.
  engine::BinaryMessenger* messenger = nullptr;
  // The file is started again empty when its size passes this.
  int64_t maxFileSize = kKQLogMaxFileSize;
};

// folder / (prefix + stamp + ".log"); empty without a folder, or when the prefix
// holds a path separator or would otherwise leave the folder.
std::filesystem::path kqLogFilePath(const std::filesystem::path& folder, std::string_view prefix,
                                    std::chrono::system_clock::time_point start);
