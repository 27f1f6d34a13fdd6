/*
 * Chooses what a cloud replay plays: the video key for a message, the list of addresses, and the
 * expected number of video streams. For AOV playback, prepareAovPlaybackUrls first asks whether
 * the local playlists belong together, then joins them into one file and returns that single path.
 * When joining does not apply the given paths are returned, while a read or write error is passed
 * on as a failure. Apart from that joined playlist nothing is stored, and results depend on the
 * arguments and the files read.
 */
#include "pages/app_cloud_play/cloud_replay_sources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>

#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/cloud_message_detail.h"

namespace pages::cloud_play {
namespace {

// A playlist larger than this is not one the cloud writes.
constexpr qint64 kMaxPlaylistBytes = 8 * 1024 * 1024;

// A missing field and one without a readable value both give an empty text, which the key search
// treats as no key.
std::string segmentText(const nlohmann::ordered_json& segment, const char* name) {
  const auto found = segment.find(name);
  if (found == segment.end()) return {};
  return messageDetailStringValue(*found).value_or("");
}

std::optional<int64_t> segmentNumber(const nlohmann::ordered_json& segment, const char* name) {
  const auto found = segment.find(name);
  if (found == segment.end()) return std::nullopt;
  return readPositiveInt(*found);
}

std::string trimmedText(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

}  // namespace

std::optional<std::string> findMessageCloudVideoKey(const TextList& ids, const nlohmann::ordered_json& index,
                                                    int64_t secondOfDay) {
  // Points into the index, which must stay unchanged while the search runs. Entries of the wrong
  // shape are skipped, and the order of the index decides which match wins.
  std::vector<const nlohmann::ordered_json*> segments;
  if (index.is_array()) {
    for (const auto& item : index) {
      if (!item.is_object()) continue;
      const auto original = item.find("original");
      if (original == item.end() || !original->is_array()) continue;
      for (const auto& segment : *original)
        if (segment.is_object()) segments.push_back(&segment);
    }
  }
  for (const auto* segment : segments) {
    const std::string mark = segmentText(*segment, "eventMark");
    for (const auto& id : ids) {
      // An empty id would be found in every mark, so it is skipped.
      if (id.empty() || mark.find(id) == std::string::npos) continue;
      const std::string key = segmentText(*segment, "key");
      if (!key.empty()) return key;
      // Another id would lead to the same empty key, so the search moves on to the next segment.
      break;
    }
  }
  // No mark gave a key, so the time decides; both ends of a segment belong to it.
  for (const auto* segment : segments) {
    const auto start = segmentNumber(*segment, "start_index");
    const auto end = segmentNumber(*segment, "end_index");
    const std::string key = segmentText(*segment, "key");
    if (start && end && *start <= secondOfDay && secondOfDay <= *end && !key.empty()) return key;
  }
  // Last resort is the first listed segment that starts at or after the time. For second 100 with
  // segments 0 to 50 and 120 to 180, the pass above finds none and this one takes the second.
  for (const auto* segment : segments) {
    const auto start = segmentNumber(*segment, "start_index");
    const std::string key = segmentText(*segment, "key");
    if (start && *start >= secondOfDay && !key.empty()) return key;
  }
  return std::nullopt;
}

// Takes just the first address of each list, trimmed. With urls {a} and lists {" b ", c} and {a}
// the result is {a, b}; entries already in urls are not trimmed or compared with each other.
TextList appendChannelUrls(TextList urls, const std::vector<std::optional<TextList>>& channelLists) {
  for (const auto& list : channelLists) {
    if (!list || list->empty()) continue;
    const std::string first = trimmedText(list->front());
    if (!first.empty() && std::find(urls.begin(), urls.end(), first) == urls.end()) urls.push_back(first);
  }
  return urls;
}

TextList selectCloudReplayUrlsForDesktop(TextList urls, bool isAov, bool useFfmpeg) {
  if (useFfmpeg && !isAov && urls.size() >= 2) return {urls.front()};
  return urls;
}

// These lines are left out of the joined body because the merge writes its own. An end mark kept
// from the first part would end the playlist before the later parts.
bool isMergedHlsHeaderLine(const std::string& line) {
  if (line == "#EXTM3U" || line == "#EXT-X-ENDLIST") return true;
  for (const char* prefix : {"#EXT-X-VERSION", "#EXT-X-PLAYLIST-TYPE", "#EXT-X-INDEPENDENT-SEGMENTS",
                             "#EXT-X-TARGETDURATION", "#EXT-X-MEDIA-SEQUENCE"})
    if (line.starts_with(prefix)) return true;
  return false;
}

// Each path must be an existing local file whose name gives the same channel as the first, so
// playlists of different channels are never joined.
bool shouldMergeSequentialAovM3u8(const TextList& paths) {
  if (paths.size() <= 1) return false;
  const auto channel = uniteM3u8Channel(paths.front());
  if (!channel) return false;
  return std::all_of(paths.begin(), paths.end(), [&](const std::string& path) {
    return QString::fromStdString(path).toLower().endsWith(".m3u8") && QFileInfo(QString::fromStdString(path)).isFile() &&
           uniteM3u8Channel(path) == channel;
  });
}

core::Result<std::optional<std::string>> mergeSequentialAovM3u8(const TextList& paths) {
  using Merged = core::Result<std::optional<std::string>>;
  if (paths.empty()) return Merged::success(std::nullopt);
  const QFileInfo first(QString::fromStdString(paths.front()));
  QString name = first.fileName();
  if (name.endsWith(".m3u8", Qt::CaseInsensitive)) name.chop(5);
  // The file lands beside the first playlist. Three parts turn "rec_2_1700000000.m3u8" into
  // "rec_2_1700000000_merged_3.m3u8", a name from which uniteM3u8Channel still reads channel 2.
  const QString target = first.dir().filePath(QString("%1_merged_%2.m3u8").arg(name).arg(paths.size()));

  // Ends as the largest value found, but not below 5, since HLS needs a target duration that
  // covers the segments of every part.
  int targetDuration = 5;
  QStringList body;
  for (const auto& path : paths) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return Merged::failure("read", "cannot read " + path);
    if (file.size() > kMaxPlaylistBytes) return Merged::failure("read", "playlist too large: " + path);
    // Asks for one byte over the limit, so a file that grew after the size check is still noticed.
    const QByteArray bytes = file.read(kMaxPlaylistBytes + 1);
    if (bytes.size() > kMaxPlaylistBytes || file.error() != QFileDevice::NoError)
      return Merged::failure("read", "cannot read " + path);
    for (const QString& raw : QString::fromUtf8(bytes).split('\n')) {
      const QString line = raw.trimmed();
      if (line.isEmpty()) continue;
      if (line.startsWith("#EXT-X-TARGETDURATION")) {
        bool ok = false;
        const int value = line.split(':').last().trimmed().toInt(&ok);
        if (ok) targetDuration = std::max(targetDuration, value);
      }
      if (!isMergedHlsHeaderLine(line.toStdString())) body.push_back(line);
    }
  }
  const bool remote = std::any_of(body.begin(), body.end(), [](const QString& line) {
    return line.startsWith("http://") || line.startsWith("https://");
  });
  // Without a remote segment line nothing is written, and the empty success tells the caller to
  // keep the given paths.
  if (!remote) return Merged::success(std::nullopt);

  QStringList lines = {"#EXTM3U", "#EXT-X-VERSION:7", "#EXT-X-PLAYLIST-TYPE:VOD", "#EXT-X-INDEPENDENT-SEGMENTS",
                       QString("#EXT-X-TARGETDURATION:%1").arg(targetDuration), "#EXT-X-MEDIA-SEQUENCE:0"};
  lines += body;
  lines.push_back("#EXT-X-ENDLIST");
  // QSaveFile replaces the target only on commit, so a failed write leaves an earlier merged file
  // as it was.
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return Merged::failure("write", "cannot write " + target.toStdString());
  const QByteArray text = (lines.join('\n') + '\n').toUtf8();
  if (out.write(text) != text.size() || !out.commit()) return Merged::failure("write", "cannot write " + target.toStdString());
  return Merged::success(target.toStdString());
}

core::Result<TextList> prepareAovPlaybackUrls(const TextList& paths) {
  if (!shouldMergeSequentialAovM3u8(paths)) return core::Result<TextList>::success(paths);
  auto merged = mergeSequentialAovM3u8(paths);
  if (!merged) return core::Result<TextList>::failure(merged.errorCode, merged.errorMessage);
  // Two optionals are nested here: the outer one belongs to the result, the inner one is empty
  // when no merge was made.
  if (!*merged.value || merged.value->value().empty()) return core::Result<TextList>::success(paths);
  return core::Result<TextList>::success(TextList{merged.value->value()});
}

StreamShape streamShapeOf(const model::DeviceModel& device) {
  return StreamShape{device.supportMutilSensorStream.value(), device.splitScreen.value(),
                     device.devSensorNum.value(),             device.supportBinocularMutil.value(),
                     device.supportThreeSensorBinocular.value(), device.supportVirtualOne.value()};
}

// Counts one base stream plus up to three extras, and never fewer than devSensorNum. With
// supportMutilSensorStream 4, no split screen, one sensor and supportVirtualOne 0, it is 1 + 1 + 1
// + 1 = 4; split screen 1 removes the second extra and gives 3. Without interleaving the answer is
// 1 whatever the sensor number.
int cloudInterleavedVideoStreamCount(const StreamShape& shape, bool interleaved) {
  if (!interleaved) return 1;
  const int64_t m = shape.supportMutilSensorStream;
  bool first = m == 3 || m == 4 || m == 5;
  bool second = m == 4 || m == 5;
  if (shape.splitScreen == 1 || shape.splitScreen == 2) {
    if (m == 3) first = false;
    if (m == 4) second = false;
  }
  if (m == 5 && shape.devSensorNum == 2) second = false;
  // Must follow the split screen rules, as it can add the second extra for value 3 even when split
  // screen has just removed the first.
  if (m == 3 && shape.supportBinocularMutil.value_or(false) && !shape.supportThreeSensorBinocular) second = true;
  const bool virtualStream = shape.supportVirtualOne != 1 && m >= 1;
  const int count = 1 + int(first) + int(second) + int(virtualStream);
  return static_cast<int>(std::max<int64_t>(count, shape.devSensorNum));
}

}  // namespace pages::cloud_play
