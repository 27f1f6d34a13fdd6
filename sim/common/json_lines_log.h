// Appends one JSON object per line to a file; safe to use from several threads. Each
// line goes to the file with one write, so a reader sees it as soon as write() returns.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace sim {

class JsonLinesLog {
 public:
  // Opens (and truncates) the file; an empty path makes a log that writes nothing.
  explicit JsonLinesLog(const std::filesystem::path& path);
  ~JsonLinesLog();
  JsonLinesLog(const JsonLinesLog&) = delete;
  JsonLinesLog& operator=(const JsonLinesLog&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // Writes the object with a "time" member (UTC, milliseconds) put first.
  void write(const nlohmann::ordered_json& entry);

 private:
  std::mutex mutex_;
  int fd_ = -1;
};

// "2024-05-01T12:00:00.123Z"
std::string utcTimestamp();

}  // namespace sim
