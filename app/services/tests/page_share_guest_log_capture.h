// The app log of one test, decoded: the log opened in a folder of its own for the test's
// life, and any log file of the same encoding read back as plain lines.
#pragma once

#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "logging/log_coder.h"

namespace services::guest_test {

// The lines of an encoded log file in plain text; an undecodable line reads empty.
inline std::string decodedLogFile(const std::string& path) {
  std::ifstream in(path);
  std::string all, line;
  while (std::getline(in, line)) all += logDecode(line).value_or("") + "\n";
  return all;
}

class LogCapture {
 public:
  LogCapture() { KQLog::init({.folder = dir_.path().toStdString(), .prefix = "KQLog-"}); }
  ~LogCapture() { KQLog::shutdown(); }
  std::string decoded() {
    KQLog::flush();
    return decodedLogFile(KQLog::logFile());
  }

 private:
  QTemporaryDir dir_;
};

}  // namespace services::guest_test
