// Runs the ffmpeg command-line tool (no shell): clips for the tests, made once per suite
// where their inputs are generated, and cross-checks of the files we write.
#pragma once

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace playertest {

// Where a clip made from generated inputs only is kept: a file of the folder that
// CORVANE_TEST_CLIP_CACHE names (scripts/test sets it), named by the arguments; none when
// the folder is not set, an input is a file (which a test may have changed) or the output
// is not one file (the last argument). The same arguments make the same clip, so the
// suite's cases make each once.
inline std::optional<std::filesystem::path> CachedClipPath(const QStringList& arguments) {
  const QString folder = qEnvironmentVariable("CORVANE_TEST_CLIP_CACHE");
  if (folder.isEmpty() || arguments.size() < 3) return std::nullopt;
  const QString& output = arguments.back();
  if (output.startsWith('-')) return std::nullopt;
  QString format;
  bool input = false;
  for (int i = 0; i + 1 < arguments.size() - 1; ++i) {
    if (arguments[i] == "-f") {
      format = arguments[i + 1];
    } else if (arguments[i] == "-i") {
      if (format != "lavfi") return std::nullopt;
      input = true;
      format.clear();
    }
  }
  if (!input) return std::nullopt;
  const QByteArray key = QCryptographicHash::hash(arguments.mid(0, arguments.size() - 1).join('\n').toUtf8(),
                                                  QCryptographicHash::Sha256).toHex();
  const std::filesystem::path made(output.toStdString());
  return std::filesystem::path(folder.toStdString()) / (key.toStdString() + made.extension().string());
}

inline bool RunFfmpegProcess(const QStringList& arguments, std::string* log) {
  QProcess process;
  QStringList all{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
  all += arguments;
  process.start("ffmpeg", all);
  if (!process.waitForFinished(60000)) return false;
  if (log != nullptr) *log = process.readAllStandardError().toStdString();
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// True when ffmpeg ran and ended with 0 (or its kept clip was copied, CachedClipPath); its
// error output lands in `log`.
inline bool RunFfmpeg(const QStringList& arguments, std::string* log = nullptr) {
  const std::optional<std::filesystem::path> kept = CachedClipPath(arguments);
  if (!kept) return RunFfmpegProcess(arguments, log);
  namespace fs = std::filesystem;
  const fs::path output(arguments.back().toStdString());
  std::error_code error;
  if (!fs::exists(*kept, error)) {
    // Made under a name of this process and renamed into place: a case beside it never
    // copies a clip half written.
    fs::create_directories(kept->parent_path(), error);
    const fs::path making = kept->parent_path() / (kept->stem().string() + ".making-" +
                                                   std::to_string(QCoreApplication::applicationPid()) +
                                                   kept->extension().string());
    QStringList toCache = arguments;
    toCache.back() = QString::fromStdString(making.string());
    if (!RunFfmpegProcess(toCache, log)) {
      fs::remove(making, error);
      return false;
    }
    fs::rename(making, *kept, error);
    if (error) {
      fs::remove(making, error);
      return false;
    }
  } else if (log != nullptr) {
    log->clear();
  }
  return fs::copy_file(*kept, output, fs::copy_options::overwrite_existing, error) && !error;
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
