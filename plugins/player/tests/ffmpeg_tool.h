// Runs the ffmpeg command-line tool on files for cross-checks (no shell).
#pragma once

#include <QProcess>
#include <QStringList>
#include <string>

namespace playertest {

// True when ffmpeg ran and ended with 0; its error output lands in `log`.
inline bool RunFfmpeg(const QStringList& arguments, std::string* log = nullptr) {
  QProcess process;
  QStringList all{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
  all += arguments;
  process.start("ffmpeg", all);
  if (!process.waitForFinished(60000)) return false;
  if (log != nullptr) *log = process.readAllStandardError().toStdString();
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace playertest
