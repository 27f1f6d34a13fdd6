// The app logger: one dated file per process start, every line composed in one
// shape, optionally echoed to standard output, and appended to the file encoded
// with the line coder. Static state, one set per process; usable from any thread.
//
// Every logging call records its call site (file, line, function) through the
// defaulted source-location argument:  KQLog::info("started");  KQLog::warn(msg, "P2P");
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "logging/kq_log_level.h"
#include "logging/log_call_site.h"
#include "logging/kq_log_message.h"

struct KQLogStackTraceInfo;

inline constexpr int64_t kKQLogMaxFileSize = 31457280;  // 30 MiB
inline constexpr std::string_view kKQLogDefaultTag = "APP";

struct KQLogConfig;  // logging/kq_log_config.h

class KQLog {
 public:
  using Where = LogCallSite;

  // Opens this process's log file: folder / (prefix + "yyyy-MM-dd_HH-mm-ss" + ".log"),
  // appending. A later init keeps the open file. A file that cannot be opened leaves
  // the logger without a file for the rest of the process; lines still reach the console.
  static void init(const KQLogConfig& config);

  static void info(KQLogMessage message, Where where = Where::current());
  // Never written to the file; on the console when the console flag is on.
  static void debug(KQLogMessage message, std::string_view tag = kKQLogDefaultTag, Where where = Where::current());
  static void warn(KQLogMessage message, std::string_view tag = kKQLogDefaultTag, Where where = Where::current());
  // Flushed to disk before it returns.
  static void error(KQLogMessage message, std::string_view tag = kKQLogDefaultTag, Where where = Where::current());
  // Not written to the file when isNowUpload is true.
  static void file(KQLogMessage message, std::string_view tag = kKQLogDefaultTag, bool isNowUpload = false,
                   Where where = Where::current());

  // One line from the native log plugin's event channel, filed as it is; none is ignored.
  static void nativeLog(const std::string* line);

  // The console flag ("vlog" of the app information).
  static void setVlog(bool on);
  static bool vlog();

  // The file chosen by init (empty before), and its size as counted.
  static std::string logFile();
  static int64_t logFileSize();

  // Hands buffered lines to the file.
  static void flush();
  // Flushes and closes the file and leaves the native channels; a later init opens
  // a new file. For the app's orderly end.
  static void shutdown();

 private:
  static void log(const std::string& message, KQLogLevel level, const KQLogStackTraceInfo& position,
                  std::string_view tag, bool toFile, bool isNowUpload);
};
