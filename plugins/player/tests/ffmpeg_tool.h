// Runs the ffmpeg command-line tool on files for cross-checks (no shell).
#pragma once

#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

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

// ffprobe's view of a file's streams, with frames and packets counted (null when
// ffprobe could not run).
inline nlohmann::json ProbeStreams(const std::filesystem::path& file) {
  QProcess process;
  process.start("ffprobe", {"-v", "error", "-count_frames", "-count_packets", "-show_streams", "-of", "json",
                            QString::fromStdString(file.string())});
  if (!process.waitForFinished(60000)) return {};
  return nlohmann::json::parse(process.readAllStandardOutput().toStdString(), nullptr, false);
}

// How many streams of that type ("video", "audio") a probe lists.
inline int CountStreams(const nlohmann::json& probe, const std::string& type) {
  int count = 0;
  if (probe.is_object() && probe.contains("streams")) {
    for (const auto& stream : probe["streams"]) count += stream.value("codec_type", "") == type ? 1 : 0;
  }
  return count;
}

}  // namespace playertest
