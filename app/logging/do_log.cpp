#include "logging/do_log.h"

#include <cstdio>
#include <mutex>

#include "logging/log_file_sink.h"
#include "logging/log_mask.h"

namespace {

struct DOLogState {
  std::mutex mutex;
  LogFileSink sink;
  int64_t maxFileSize = kKQLogMaxFileSize;
};

DOLogState& doLogState() {
  static auto* instance = new DOLogState;
  return *instance;
}

}  // namespace

void DOLog::initBehaviorPrint(const std::filesystem::path& path, int64_t maxFileSize) {
  DOLogState& s = doLogState();
  std::lock_guard lock(s.mutex);
  s.maxFileSize = maxFileSize;
  // Buffered lines first, so that the new count sees them on disk.
  s.sink.flush();
  LogFileSink reopened;
  if (reopened.open(path)) s.sink = std::move(reopened);
}

void DOLog::fileByBehavior(KQLogMessage message) {
  try {
    const std::string line = maskUrlCredentials(message.text());
    DOLogState& s = doLogState();
    std::lock_guard lock(s.mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    s.sink.writeLine(line, static_cast<int64_t>(line.size()));
    s.sink.restartIfOver(s.maxFileSize);
  } catch (...) {
    // A line that cannot be written is lost; logging never fails its caller.
  }
}

int64_t DOLog::logFileSize() {
  DOLogState& s = doLogState();
  std::lock_guard lock(s.mutex);
  return s.sink.size();
}
