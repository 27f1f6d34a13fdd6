#include "pages/app_loca_play/local_record_entries.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <map>

#include "logging/kq_log.h"
#include "model/records/record_file_model.h"

namespace pages::local_play {
namespace {

constexpr int kDaySeconds = 86400;
// How long a file without its own length is taken to last, at most.
constexpr int kFallbackSeconds = 300;

int secondOfDayOf(const QTime& time) { return time.hour() * 3600 + time.minute() * 60 + time.second(); }

int secondOfDayOfEpoch(int64_t epochSeconds) {
  return secondOfDayOf(QDateTime::fromSecsSinceEpoch(epochSeconds).time());
}

// The attribute's whole seconds; 0 for one that is not a number.
int64_t attributeSeconds(const std::string& attribute) {
  bool ok = false;
  const qlonglong value = QString::fromStdString(attribute).trimmed().toLongLong(&ok);
  return ok ? value : 0;
}

bool isLiveRecordingName(const std::string& recordName) {
  const QString lower = QString::fromStdString(recordName).toLower();
  return lower.endsWith("_000.mp4") || lower.endsWith("_000.mp4.kq");
}

}  // namespace

RecordFiles getRecordFilesFromDirectory(const QString& folder, RecordFiles list,
                                        const std::function<bool(const QString& path)>& inUse) {
  const QDir dir(folder);
  if (!dir.exists()) return list;
  static const QRegularExpression pattern(R"(^(\d{14})_(\d{3})\.mp4\.kq$)");
  std::map<std::string, size_t> byName;
  RecordFiles merged;
  for (auto& file : list) {
    if (!file) continue;
    if (const auto at = byName.find(file->recordName); at != byName.end()) {
      merged[at->second] = std::move(file);
      continue;
    }
    byName.emplace(file->recordName, merged.size());
    merged.push_back(std::move(file));
  }
  for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
    const auto match = pattern.match(info.fileName());
    if (!match.hasMatch()) continue;
    const QString path = info.filePath();
    if (info.size() == 0) {
      if (inUse && inUse(path)) continue;
      QFile empty(path);
      if (empty.remove()) {
        KQLog::file("已清理空本地缓存文件: " + path.toStdString(), "localPLAY");
      } else {
        KQLog::file("清理空本地缓存文件失败(可能被占用): " + path.toStdString() + ", err=" + empty.errorString().toStdString(),
                    "localPLAY");
      }
      continue;
    }
    const std::string recordName = info.fileName().chopped(3).toStdString();  // without ".kq"
    if (byName.contains(recordName)) continue;
    const QDateTime time = QDateTime::fromString(match.captured(1), "yyyyMMddHHmmss");
    if (!time.isValid()) continue;
    byName.emplace(recordName, merged.size());
    merged.push_back(std::make_shared<model::RecordFileModel>(
        recordName, recordAlarmFromLocalCacheCode(match.captured(2).toStdString()), time, info.size(), nullptr));
  }
  std::stable_sort(merged.begin(), merged.end(),
                   [](const auto& a, const auto& b) { return a->recordTime < b->recordTime; });
  return merged;
}

RecordFiles dayFilesOf(const RecordFiles& files, const QDate& day) {
  RecordFiles onDay;
  std::copy_if(files.begin(), files.end(), std::back_inserter(onDay),
               [&](const auto& file) { return file && file->recordTime.date() == day; });
  return onDay;
}

int localFileStartSecond(const model::RecordFileModel& file) {
  if (file.timeLine) return secondOfDayOfEpoch(file.timeLine->startTime);
  return secondOfDayOf(file.recordTime.time());
}

QCoro::Task<Timeline> localTimelineEntries(RecordFiles dayFiles, LocalCopies copies) {
  std::vector<int> starts;
  starts.reserve(dayFiles.size());
  for (const auto& file : dayFiles) starts.push_back(localFileStartSecond(*file));
  Timeline entries;
  for (size_t i = 0; i < dayFiles.size(); ++i) {
    const auto file = dayFiles[i];
    widgets::RecordFileTimeline entry;
    entry.startTime = starts[i];
    std::optional<std::string> copy;
    if (copies.cachedPath) copy = co_await copies.cachedPath(file->recordName);
    if (file->timeLine) {
      entry.endTime = secondOfDayOfEpoch(file->timeLine->endTime);
      entry.duration = static_cast<int>(file->timeLine->recordDuration);
    } else {
      int64_t length = 0;
      if (copy && copies.durationAttribute) {
        const std::optional<std::string> attribute = co_await copies.durationAttribute(*copy);
        if (attribute) length = attributeSeconds(*attribute);
      }
      if (length > 0) {
        entry.endTime = static_cast<int>(entry.startTime + length);
      } else {
        const int latest = entry.startTime + kFallbackSeconds;
        const int end = i + 1 < dayFiles.size() ? std::min(starts[i + 1], latest) : latest;
        entry.endTime = std::min(end, kDaySeconds);
      }
      entry.duration = kFallbackSeconds;
    }
    if (isLiveRecordingName(file->recordName)) {
      entry.fileType = kLiveRecordingType;
    } else {
      entry.fileType = static_cast<int>(file->timeLine ? file->timeLine->recordAlarm : file->recordAlarm);
    }
    entry.fileName = file->recordName;
    entry.isDownload = copy.has_value();
    entry.usrData = file;
    entries.push_back(std::move(entry));
  }
  co_return entries;
}

std::optional<widgets::RecordFileTimeline> findLocalReplayTimelineFileAt(const Timeline& entries, int second) {
  std::vector<const widgets::RecordFileTimeline*> playable;
  for (const auto& entry : entries) {
    if (!entry.previewOnly) playable.push_back(&entry);
  }
  std::stable_sort(playable.begin(), playable.end(), [](auto a, auto b) { return a->startTime < b->startTime; });
  for (const auto* entry : playable) {
    const int start = std::clamp(entry->startTime, 0, kDaySeconds);
    int length = entry->endTime - entry->startTime;
    if (length < 1) length = entry->duration;
    if (length < 1) length = 0;
    const int end = std::clamp(start + length, start, kDaySeconds);
    if (second >= start && second < end) return *entry;
  }
  return std::nullopt;
}

std::optional<std::string> calculateDateTime(const std::string& text, int days, int64_t seconds) {
  const QDateTime time = QDateTime::fromString(QString::fromStdString(text), "yyyy-M-d H:m:s");
  if (!time.isValid()) return std::nullopt;
  // Calendar days (the same clock time, whatever the day's length), then seconds.
  const QDateTime result = time.addDays(days).addSecs(seconds);
  const QDate date = result.date();
  const QTime clock = result.time();
  return std::to_string(date.year()) + "," + std::to_string(date.month()) + "," + std::to_string(date.day()) + "," +
         std::to_string(clock.hour()) + "," + std::to_string(clock.minute()) + "," + std::to_string(clock.second());
}

}  // namespace pages::local_play
