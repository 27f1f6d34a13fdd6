/*
 * Turns log calls from any thread into masked lines, echoes them when the console flag is on, and
 * appends them encoded to one file. The public level methods differ mainly in the flags they pass
 * to log, which composes the line and then writes under a single mutex. Lines from the native side
 * skip composing and the echo but share the same masking and file writing. The process-wide state
 * is created on first use, so logging before init works without a file.
 */
#include "logging/kq_log.h"

#include "logging/kq_log_config.h"

#include <QString>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "logging/kq_log_native.h"
#include "logging/log_coder.h"
#include "logging/log_file_sink.h"
#include "logging/log_line.h"
#include "logging/log_mask.h"
#include "logging/log_time.h"

KQLogMessage::KQLogMessage(const QString& text) : text_(text.toStdString()) {}

namespace {

struct KQLogState {
  // Guards the path, the sink and the size limit. The two atomics below can be read and set
  // without it.
  std::mutex mutex;
  std::filesystem::path logFile;
  LogFileSink sink;
  int64_t maxFileSize = kKQLogMaxFileSize;
  std::atomic<KQLogLevel> logLevel{KQLogLevel::INFO};
  std::atomic<bool> vlog{false};
};

// Lives to the end of the process, so that code running at exit can still log.
KQLogState& state() {
  static auto* instance = new KQLogState;
  return *instance;
}

void echo(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Encodes and appends one line; caller holds the mutex.
void writeFile(KQLogState& s, std::string_view line, bool isNowUpload, bool writeImmediately) {
  // Without an open file the line is dropped silently, before any encoding is done.
  if (!s.sink.isOpen() || isNowUpload) return;
  try {
    const std::string encoded = logEncode(line);
    s.sink.writeLine(encoded, static_cast<int64_t>(encoded.size()));
    // Error lines take this path, so they leave the buffer before the call returns; other lines
    // may wait in it.
    if (writeImmediately) s.sink.flush();
    s.sink.restartIfOver(s.maxFileSize);
  } catch (...) {
    // A line that cannot be written is lost; logging never fails its caller.
  }
}

// The name must be a single path component: "KQLog-" passes, while a prefix such as "a/b" is
// refused because of its slash.
bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

std::filesystem::path kqLogFilePath(const std::filesystem::path& folder, std::string_view prefix,
                                    std::chrono::system_clock::time_point start) {
  if (folder.empty()) return {};
  std::string name(prefix);
  name += formatLogFileStamp(localDateTime(start));
  name += ".log";
  // The check covers the finished name, so whatever the prefix contributes is judged together with
  // the stamp.
  if (!isPlainFileName(name)) return {};
  return folder / name;
}

void KQLog::init(const KQLogConfig& config) {
  KQLogState& s = state();
  {
    std::lock_guard lock(s.mutex);
    // A repeated init still applies the new size limit, though the open file and its path stay.
    s.maxFileSize = config.maxFileSize;
    s.logLevel = KQLogLevel::INFO;
    if (!s.sink.isOpen()) {
      s.logFile = kqLogFilePath(config.folder, config.prefix, config.start);
      // A log file that cannot be opened leaves the console lines only.
      if (!s.logFile.empty()) (void)s.sink.open(s.logFile);
    }
  }
  // Attached after the lock is released: nativeLog takes the same mutex, which is not recursive,
  // so a line arriving during attach would otherwise block forever.
  kqlog_native::attach(config.messenger, KQLogLevel::INFO);
}

void KQLog::log(const std::string& message, KQLogLevel level, const KQLogStackTraceInfo& position, std::string_view tag,
                bool toFile, bool isNowUpload) {
  try {
    KQLogState& s = state();
    // With the threshold at INFO no line is ever dropped here.
    if (levelIndex(level) < levelIndex(s.logLevel.load()) && !toFile) return;
    const auto now = std::chrono::system_clock::now();
    // Composing and masking happen before the lock, so threads wait only for the output itself.
    // Two threads may therefore write in a different order than their timestamps.
    const std::string line = maskUrlCredentials(composeLogLine(localDateTime(now), level, position, tag, message));
    std::lock_guard lock(s.mutex);
    if (s.vlog) echo(line);
    // Only the ERROR level asks for an immediate flush.
    if (toFile) writeFile(s, line, isNowUpload, level == KQLogLevel::ERROR);
  } catch (...) {
    // Logging never fails its caller.
  }
}

void KQLog::info(KQLogMessage message, Where where) {
  log(message.text(), KQLogLevel::INFO, KQLogStackTraceInfo::fromLocation(where), kKQLogDefaultTag, true, false);
}

void KQLog::debug(KQLogMessage message, std::string_view tag, Where where) {
  log(message.text(), KQLogLevel::DEBUG, KQLogStackTraceInfo::fromLocation(where), tag, false, false);
}

void KQLog::warn(KQLogMessage message, std::string_view tag, Where where) {
  log(message.text(), KQLogLevel::WARN, KQLogStackTraceInfo::fromLocation(where), tag, true, false);
}

void KQLog::error(KQLogMessage message, std::string_view tag, Where where) {
  log(message.text(), KQLogLevel::ERROR, KQLogStackTraceInfo::fromLocation(where), tag, true, false);
}

void KQLog::file(KQLogMessage message, std::string_view tag, bool isNowUpload, Where where) {
  log(message.text(), KQLogLevel::FILE, KQLogStackTraceInfo::fromLocation(where), tag, true, isNowUpload);
}

// A null line is ignored. The level filter does not apply here, as the text arrives already
// composed.
void KQLog::nativeLog(const std::string* line) {
  if (!line) return;
  try {
    const std::string masked = maskUrlCredentials(*line);
    KQLogState& s = state();
    std::lock_guard lock(s.mutex);
    writeFile(s, masked, false, false);
  } catch (...) {
  }
}

void KQLog::setVlog(bool on) { state().vlog = on; }

bool KQLog::vlog() { return state().vlog; }

// The path is stored before the file is opened, so it is returned even when opening failed.
std::string KQLog::logFile() {
  KQLogState& s = state();
  std::lock_guard lock(s.mutex);
  return s.logFile.string();
}

int64_t KQLog::logFileSize() {
  KQLogState& s = state();
  std::lock_guard lock(s.mutex);
  return s.sink.size();
}

void KQLog::flush() {
  KQLogState& s = state();
  std::lock_guard lock(s.mutex);
  s.sink.flush();
}

void KQLog::shutdown() {
  // Detached before the mutex is taken, for the same reason that init attaches outside it.
  kqlog_native::detach();
  KQLogState& s = state();
  std::lock_guard lock(s.mutex);
  s.sink.close();
  // With the sink closed and the path cleared, a later init passes its isOpen check and chooses a
  // new file.
  s.logFile.clear();
}
