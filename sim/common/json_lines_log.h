// Appends one JSON object per line to a file; safe to use from several threads.
#pragma once

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace sim {

class JsonLinesLog {
 public:
  // Opens (and truncates) the file; an empty path makes a log that writes nothing.
  explicit JsonLinesLog(const std::filesystem::path& path);
  bool isOpen() const { return out_.is_open(); }
  // Writes the object with a "time" member (UTC, milliseconds) put first.
  void write(const nlohmann::ordered_json& entry);

 private:
  std::mutex mutex_;
  std::ofstream out_;
};

// "2024-05-01T12:00:00.123Z"
std::string utcTimestamp();

}  // namespace sim
