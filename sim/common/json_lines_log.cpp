#include "json_lines_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>

namespace sim {
namespace {

constexpr auto kReplaceInvalid = nlohmann::ordered_json::error_handler_t::replace;

// The entry as one line with "time" first. The entry's own text is used as it is
// (the commands' hot path builds no second object); an entry that names "time"
// itself keeps its place and value, as before.
std::string lineOf(const nlohmann::ordered_json& entry) {
  std::string text;
  if (entry.is_object() && !entry.contains("time")) {
    const std::string members = entry.dump(-1, ' ', false, kReplaceInvalid);  // "{...}"
    text.reserve(members.size() + 40);
    text += "{\"time\":\"";
    text += utcTimestamp();
    text += '"';
    if (members.size() > 2) {
      text += ',';
      text.append(members, 1, std::string::npos);
    } else {
      text += '}';
    }
  } else {
    nlohmann::ordered_json line;
    line["time"] = utcTimestamp();
    for (const auto& [key, value] : entry.items()) line[key] = value;
    text = line.dump(-1, ' ', false, kReplaceInvalid);
  }
  text += '\n';
  return text;
}

}  // namespace

JsonLinesLog::JsonLinesLog(const std::filesystem::path& path) {
  if (!path.empty()) fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
}

JsonLinesLog::~JsonLinesLog() {
  if (fd_ >= 0) ::close(fd_);
}

void JsonLinesLog::write(const nlohmann::ordered_json& entry) {
  if (fd_ < 0) return;
  const std::string text = lineOf(entry);
  std::lock_guard lock(mutex_);
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a full disk loses the line, as the stream did
    written += static_cast<size_t>(n);
  }
}

std::string utcTimestamp() {
  const auto now = std::chrono::system_clock::now();
  const auto seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  // Digits by hand: every log line has one, and a format call costs more than the rest.
  std::string text = "0000-00-00T00:00:00.000Z";
  const auto put = [&text](std::size_t at, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) text[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
  };
  put(0, tm.tm_year + 1900, 4);
  put(5, tm.tm_mon + 1, 2);
  put(8, tm.tm_mday, 2);
  put(11, tm.tm_hour, 2);
  put(14, tm.tm_min, 2);
  put(17, tm.tm_sec, 2);
  put(20, static_cast<int>(millis), 3);
  return text;
}

}  // namespace sim
