/*
 * Turns replay values into texts and yes/no answers with plain functions that keep no state, so
 * they can be called in any order. An entry's attached model and the suffix of its file name
 * decide whether it counts as AOV, and from that whether the demuxer plays it. Source keys other
 * than the local one carry an address beside the name, so the same recording under a new first
 * address gets a new key.
 */
#include "pages/app_cloud_play/cloud_replay_values.h"

#include <QString>
#include <algorithm>
#include <cstdio>

#include "model/records/cloud_video_group_model.h"
#include "model/records/message_model.h"
#include "widgets/file_panel/file_panel_names.h"

namespace pages::cloud_play {
namespace {

constexpr long long kDaySeconds = 86400;

bool endsWithMp4(const std::string& name) { return QString::fromStdString(name).endsWith(".mp4", Qt::CaseInsensitive); }

std::string joined(const std::vector<std::string>& urls) {
  std::string out;
  for (size_t i = 0; i < urls.size(); ++i) out += (i ? "|" : "") + urls[i];
  return out;
}

}  // namespace

// The modulo maps 86400 to 000000, and 3661 gives 010101. The range test comes first, so a
// negative remainder never reaches the format.
std::optional<std::string> secondsToTimeString(long long seconds) {
  if (seconds < 0 || seconds > kDaySeconds) return std::nullopt;
  const long long inDay = seconds % kDaySeconds;
  char text[16];
  std::snprintf(text, sizeof text, "%02lld%02lld%02lld", inDay / 3600, inDay / 60 % 60, inDay % 60);
  return text;
}

double cacheDisplayProgress(double value, bool done) {
  if (done) return 1.0;
  if (!(value > 0.0)) return 0.0;  // NaN as well
  return std::min(value, 0.99);
}

bool isTargetFileName(const std::string& a, const std::string& b) {
  return a == b || widgets::normalizeCacheFileName(a) == widgets::normalizeCacheFileName(b);
}

std::string cloudReplaySourceKey(SourceKind kind, const std::string& fileName, const std::vector<std::string>& urls,
                                 std::optional<int> segmentIndex) {
  switch (kind) {
    case SourceKind::local:
      return "local:" + fileName;
    case SourceKind::message:
      return "message:" + fileName + ":" + joined(urls);
    case SourceKind::aov:
      return "aov:" + fileName + ":" + joined(urls);
    case SourceKind::cloud:
      return "cloud:" + fileName + ":" + joined(urls);
    // Only the first address enters a segment key. A missing index counts as 0, so none and 0 give
    // the same key.
    case SourceKind::segment:
      return "segment:" + fileName + ":" + std::to_string(segmentIndex.value_or(0)) + ":" +
             (urls.empty() ? std::string() : urls.front());
  }
  return {};
}

// A held null pointer counts as not AOV. "CloudLocalFile" is the device id getCloudLocalFiles
// gives the models it makes for files on disk.
bool isAovTimelineEntry(const widgets::RecordFileTimeline& entry) {
  if (const auto* message = std::get_if<std::shared_ptr<model::MessageModel>>(&entry.usrData); message && *message) {
    if ((*message)->isAovFile) return true;
    return (*message)->deviceId == "CloudLocalFile" && endsWithMp4(entry.fileName);
  }
  if (const auto* group = std::get_if<std::shared_ptr<model::CloudVideoGroupModel>>(&entry.usrData); group && *group) {
    if ((*group)->isAovFile.value_or(false)) return true;
    return (*group)->deviceId == "CloudLocalFile" && endsWithMp4(entry.fileName);
  }
  return false;
}

bool usesMediaDemuxer(const widgets::RecordFileTimeline& entry) {
  return isAovTimelineEntry(entry) || endsWithMp4(entry.fileName);
}

// Case matters here, unlike in endsWithMp4: "a.kq" gives "a.mp4", while "a.MP4" gives "a.MP4.mp4".
std::string cloudExportFileName(const std::string& fileName) {
  if (fileName.ends_with(".mp4")) return fileName;
  if (fileName.ends_with(".kq")) return fileName.substr(0, fileName.size() - 3) + ".mp4";
  return fileName + ".mp4";
}

std::optional<std::string> cloudExportTargetPath(const std::string& folder, const std::string& fileName) {
  QString trimmed = QString::fromStdString(folder).trimmed();
  // The size test keeps a lone "/" from being chopped to an empty text, which the next line would
  // take as no folder.
  if (trimmed.size() > 1 && (trimmed.endsWith(QLatin1Char('/')) || trimmed.endsWith(QLatin1Char('\\')))) trimmed.chop(1);
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed.toStdString() + "/" + cloudExportFileName(fileName);
}

std::string cloudCacheSourceText(const std::string& fileName, const std::vector<std::string>& urls) {
  std::string text = fileName;
  for (const std::string& url : urls) text += "," + url;
  return text;
}

}  // namespace pages::cloud_play
