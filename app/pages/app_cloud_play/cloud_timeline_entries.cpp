/*
 * Builds a day's timeline from cloud index groups, messages and files on disk, each reduced to an
 * entry with seconds of the day, a type, a category and a file name. For recordings the file name
 * links the steps: it is made from start and type, looked up in the cache for a measured length,
 * used as the key of a merge, and parsed back when a folder is scanned. getCloudLocalFiles adds
 * just the files that the entries given to it do not name, so those have to be built first. The
 * filter functions work on finished entries and a set of visible categories that the caller holds.
 */
#include "pages/app_cloud_play/cloud_timeline_entries.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <map>

#include "logging/kq_log.h"
#include "model/records/aov_time_line_model.h"
#include "model/records/cloud_video_group_model.h"
#include "model/records/message_model.h"
#include "pages/app_cloud_play/cloud_message_detail.h"
#include "pages/app_cloud_play/cloud_replay_values.h"
#include "pages/common/replay_device_palette.h"
#include "translations/tr.h"

namespace pages::cloud_play {
namespace {

constexpr int64_t kSecondsOfDay = 86400;
// Seconds of a day up to the end of the next: a recording that runs past midnight ends
// after 86400. Epoch seconds are far larger.
constexpr int64_t kSecondsPastEnd = 2 * kSecondsOfDay;
// Types 2 and 4 are single bits of the three-digit code, "010" and "100". Type 8 lies outside
// those bits, so picture names carry no code.
constexpr int kFileTypeEvent = 2;
constexpr int kFileTypePlain = 4;
constexpr int kFileTypeImage = 8;
// isAovTimelineEntry compares device ids with the same literal; changing it here alone would make
// local .mp4 files stop counting as AOV.
constexpr char kLocalDeviceId[] = "CloudLocalFile";

int secondOfDayOf(const QTime& time) { return time.hour() * 3600 + time.minute() * 60 + time.second(); }

// Any stable non-negative hash does: the names are only compared within the app.
uint32_t stableHash(const std::string& text) {
  // FNV-1a over the bytes. They are read as unsigned char because a signed char would sign-extend
  // bytes above 0x7f and make the result depend on the platform.
  uint32_t hash = 2166136261u;
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash & 0x7fffffffu;
}

// None means there is no attribute and leaves the caller's end time alone, while 0 is an answer
// and puts the end at the start. "12.5" gives 0, as it is not a whole number.
std::optional<int64_t> attributeSeconds(const std::optional<std::string>& attribute) {
  if (!attribute) return std::nullopt;
  bool ok = false;
  const qlonglong value = QString::fromStdString(*attribute).trimmed().toLongLong(&ok);
  return ok ? value : 0;  // present but not a number counts as 0
}

// The references are held across the co_awaits, so the name, the cache and the flag must stay
// alive until the task ends. The callers here await it in place.
QCoro::Task<std::optional<int64_t>> cachedDuration(const CachedCopies& cache, const std::string& fileName,
                                                   bool* found) {
  *found = false;
  if (!cache.cachedPath) co_return std::nullopt;
  const auto path = co_await cache.cachedPath(fileName);
  if (!path) co_return std::nullopt;
  *found = true;
  // The flag is already set at this point, so a copy without a duration still counts as
  // downloaded.
  if (!cache.durationAttribute) co_return std::nullopt;
  co_return attributeSeconds(co_await cache.durationAttribute(*path));
}

std::string dayFolder(const QDate& day) { return day.toString("yyyyMMdd").toStdString(); }

}  // namespace

// For epoch values, 23:50 on the evening before gives -600 and 00:10 on the next day gives 87000
// (86400 + 600). Within the day the wall clock is read, not the time elapsed since midnight, so
// the second agrees with the hhmmss of file names even on a day when the clocks change.
int64_t secondOfDayFrom(int64_t value, const QDate& day) {
  if (value <= kSecondsPastEnd) return value;
  const QDateTime moment = QDateTime::fromSecsSinceEpoch(value);
  if (moment.date() == day) return secondOfDayOf(moment.time());
  if (moment.date() < day) return -moment.secsTo(day.startOfDay());
  return kSecondsOfDay + day.addDays(1).startOfDay().secsTo(moment);
}

std::string fileTypeCode(int fileType) {
  std::string code;
  // Highest bit first, so that getCloudLocalFiles can read the text back as a base-2 number: 2
  // gives "010", 5 gives "101".
  for (int bit = 2; bit >= 0; --bit) code += ((fileType >> bit) & 1) ? '1' : '0';
  return code;
}

std::optional<std::string> groupTimelineFileName(const QDate& day, int64_t secondOfDay, int fileType, bool isAov) {
  // A recording that began the day before is named by its own start.
  const bool dayBefore = secondOfDay < 0;
  // A start of -600 becomes 85800, so the name gets the date of the day before and 235000. A start
  // below -86400 is still negative after the shift and gives none.
  const auto time = secondsToTimeString(dayBefore ? secondOfDay + kSecondsOfDay : secondOfDay);
  if (!time) return std::nullopt;
  return dayFolder(dayBefore ? day.addDays(-1) : day) + *time + "_" + fileTypeCode(fileType) + (isAov ? ".mp4" : ".kq");
}

// The lists and the cache come by value because the coroutine can be suspended after the caller's
// own arguments are gone.
QCoro::Task<Timeline> groupTimelineEntries(std::vector<std::shared_ptr<model::CloudVideoGroupModel>> groups, QDate day,
                                           CachedCopies cache, std::vector<std::shared_ptr<model::CloudVideoGroupModel>> dayBefore) {
  Timeline entries;
  for (const bool ofDayBefore : {true, false}) {
    for (const auto& group : ofDayBefore ? dayBefore : groups) {
      if (!group) continue;
      const auto& segments = group->original.value();
      // The first segment alone decides the type: a mark on a later one leaves the group plain.
      const bool marked = !segments.empty() && segments.front() && !segments.front()->eventMark.value().empty();
      const int fileType = marked ? kFileTypeEvent : kFileTypePlain;
      const bool isAov = group->isAovFile.value_or(false);
      // Seconds of the day before count from its midnight: a day earlier on this day's clock.
      const auto secondOf = [&](int64_t value) {
        // In the day before's list, 85800 to 87000 becomes -600 to 600, a recording across
        // midnight. Epoch values need no shift, since secondOfDayFrom already measures them
        // against this day.
        return ofDayBefore && value <= kSecondsPastEnd ? value - kSecondsOfDay : secondOfDayFrom(value, day);
      };
      const int64_t start = secondOf(group->startTime.value());
      const int64_t end = secondOf(group->endTime.value());
      // A group that began the day before shows the part inside the day; one that lies
      // wholly outside it is skipped.
      const bool inDay = start < kSecondsOfDay && (start >= 0 || end > 0);
      // A group from -600 to 600 passes, one that ends at 0, exactly midnight, does not. The test
      // stands before the log call because lying outside is normal for recordings of the day
      // before and worth a line only for the day's own.
      if (ofDayBefore && !inDay) continue;  // the day before's own recordings
      auto name = inDay ? groupTimelineFileName(day, start, fileType, isAov) : std::nullopt;
      if (!name) {
        KQLog::file("云回放跳过时间无效的录像组: device=" + group->deviceId + " start=" + std::to_string(start), "cloudPLAY");
        continue;
      }
      widgets::RecordFileTimeline entry;
      entry.startTime = static_cast<int>(start);
      entry.endTime = static_cast<int>(end);
      bool cached = false;
      // The cached copy's length replaces the end taken from the index, while duration keeps the
      // index's value. The lookup needs the name, so it is moved into the entry only afterwards.
      if (const auto seconds = co_await cachedDuration(cache, *name, &cached))
        entry.endTime = static_cast<int>(start + *seconds);
      entry.fileType = fileType;
      entry.recordCategory = isAov ? kCategoryAov : (fileType == kFileTypePlain ? 0 : kCategoryOther);
      entry.duration = static_cast<int>(group->duration.value());
      entry.fileName = std::move(*name);
      entry.isDownload = cached;
      entry.usrData = group;
      entries.push_back(std::move(entry));
    }
  }
  co_return entries;
}

QCoro::Task<Timeline> messageTimelineEntries(std::vector<std::shared_ptr<model::MessageModel>> messages, QDate day,
                                             CachedCopies cache) {
  Timeline entries;
  int previews = 0;
  std::string deviceId;
  for (const auto& message : messages) {
    if (!message) continue;
    // Picture-only is tested first, so such a message is kept even when it cannot be played.
    const bool imageOnly = isPreviewOnlyTimelineMessage(*message);
    if (!imageOnly && !messageCanAttemptVideoPlayback(*message)) continue;
    deviceId = message->deviceId;
    // The AOV record's own start goes before the message time. Both are brought to local time,
    // since the name and the second of the day are read off the clock.
    const QDateTime time = message->aovTimeLineModel ? QDateTime::fromSecsSinceEpoch(message->aovTimeLineModel->startTime)
                                                     : message->dateTime.toLocalTime();
    const int start = secondOfDayOf(time.time());
    const int fileType = imageOnly ? kFileTypeImage : (message->aovTimeLineModel ? kFileTypeEvent : kFileTypePlain);
    const std::string stamp = time.toString("yyyyMMddHHmmss").toStdString();
    widgets::RecordFileTimeline entry;
    // Pictures of the same second share a stamp; the hash of the message key tells them apart, as
    // merging by name would otherwise drop one.
    entry.fileName = imageOnly ? stamp + "_" + std::to_string(stableHash(message->key)) + ".jpg"
                               : stamp + "_" + fileTypeCode(fileType) + ".mp4";
    const int64_t d = messageTimelineDuration(*message);
    entry.startTime = start;
    // A picture is given one second of width. A video starting at 86000 with 600 seconds ends at
    // 86400 here, not at 86600.
    entry.endTime = imageOnly ? start + 1 : static_cast<int>(std::min<int64_t>(start + d, kSecondsOfDay));
    entry.fileType = fileType;
    entry.recordCategory = cloudReplayCategoryForMessage(*message);
    entry.duration = imageOnly ? 1 : static_cast<int>(d);
    entry.previewOnly = imageOnly;
    if (imageOnly) {
      entry.isDownload = true;
      ++previews;
    } else {
      bool cached = false;
      if (const auto seconds = co_await cachedDuration(cache, entry.fileName, &cached))
        entry.endTime = static_cast<int>(start + *seconds);
      entry.isDownload = cached;
    }
    entry.usrData = message;
    entries.push_back(std::move(entry));
  }
  (void)day;
  KQLog::file("AOV云存生成时间轴: " + deviceId + " " + day.toString(Qt::ISODate).toStdString() +
                  " files:" + std::to_string(entries.size()) + " previewOnly:" + std::to_string(previews),
              "Cloud");
  co_return entries;
}

Timeline mergeTimelineFiles(const Timeline& first, const Timeline& second) {
  std::vector<std::string> order;
  std::map<std::string, widgets::RecordFileTimeline> byKey;
  for (const auto* list : {&first, &second}) {
    for (const auto& entry : *list) {
      // The suffix lets a picture and a playable entry of the same name both survive the merge.
      const std::string key = entry.fileName + (entry.previewOnly ? "#preview" : "#play");
      if (!byKey.count(key)) order.push_back(key);
      byKey[key] = entry;
    }
  }
  Timeline merged;
  for (const auto& key : order) merged.push_back(byKey[key]);
  // The sort is stable, so entries with equal starts keep the order in which their keys were first
  // seen.
  std::stable_sort(merged.begin(), merged.end(), [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
  return merged;
}

QCoro::Task<Timeline> getCloudLocalFiles(QString folder, Timeline entries, bool lowPower, bool dayHasMessages,
                                         CachedCopies cache) {
  const QDir dir(folder);
  if (!dir.exists()) co_return entries;
  static const QRegularExpression mp4Pattern(R"(^(\d{14})_(\d{3})\.mp4$)");
  static const QRegularExpression kqPattern(R"(^(\d{14})_(\d{3})\.kq$)");
  std::vector<std::string> order;
  std::map<std::string, widgets::RecordFileTimeline> byName;
  // The given entries go in first, so a file they already name is passed over below and their own
  // model and times are kept.
  for (auto& entry : entries) {
    if (!byName.count(entry.fileName)) order.push_back(entry.fileName);
    byName[entry.fileName] = std::move(entry);
  }
  for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString name = info.fileName();
    // A low-power device tests each file against the .mp4 pattern, which passes over its .kq
    // files. Other devices choose by file suffix, and .mp4 counts only on days with messages.
    const bool mp4 = lowPower || (dayHasMessages && name.toLower().endsWith(".mp4"));
    const auto match = (mp4 ? mp4Pattern : kqPattern).match(name);
    if (!match.hasMatch() || byName.count(name.toStdString())) continue;
    const QString code = match.captured(2);
    // The pattern admits any digit, so "120" gets this far; toInt would fail on it and return type
    // 0.
    if (code.contains(QRegularExpression("[^01]"))) continue;  // not a base-2 type code
    const int fileType = code.toInt(nullptr, 2);
    const QDateTime time = QDateTime::fromString(match.captured(1), "yyyyMMddHHmmss");
    // Fourteen digits need not form a date: a month of 13 matches the pattern and is dropped here.
    if (!time.isValid()) continue;
    widgets::RecordFileTimeline entry;
    entry.startTime = secondOfDayOf(time.time());
    if (cache.durationAttribute) {
      if (const auto seconds = attributeSeconds(co_await cache.durationAttribute(info.filePath().toStdString()))) {
        entry.duration = static_cast<int>(*seconds);
        entry.endTime = static_cast<int>(entry.startTime + *seconds);
      }
    }
    entry.fileType = fileType;
    entry.fileName = name.toStdString();
    entry.isDownload = true;
    if (mp4) {
      // The timeline needs a model behind each entry, so one is made for the file. Its local
      // device id and the .mp4 name together make isAovTimelineEntry answer true.
      auto model = std::make_shared<model::MessageModel>(std::string(), time, model::MessageType(2), kLocalDeviceId, false,
                                                         true, nullptr, std::to_string(fileType), std::string(), std::string());
      entry.usrData = model;
      entry.recordCategory = fileType == kFileTypePlain ? kCategoryAov : kCategoryOther;
    } else {
      entry.usrData = std::make_shared<model::CloudVideoGroupModel>(kLocalDeviceId, nlohmann::ordered_json::object());
      entry.recordCategory = fileType == kFileTypePlain ? 0 : kCategoryOther;
    }
    order.push_back(entry.fileName);
    byName[entry.fileName] = std::move(entry);
  }
  Timeline result;
  // A name enters the order list only when the map lacks it, so no entry is moved out twice.
  for (const auto& name : order) result.push_back(std::move(byName[name]));
  std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
  co_return result;
}

int filterCategoryOf(const widgets::RecordFileTimeline& entry) {
  return entry.previewOnly ? kCategoryImageOnly : entry.recordCategory;
}

bool isCategoryVisible(const std::set<int>& visible, bool showImageMessages, int category) {
  // Pictures need both the flag and their category in the set; the set alone is not enough.
  if (category == kCategoryImageOnly && !showImageMessages) return false;
  return visible.count(category) != 0;
}

Timeline filterTimeline(const Timeline& entries, const std::set<int>& visible, bool showImageMessages) {
  Timeline shown;
  for (const auto& entry : entries)
    if (isCategoryVisible(visible, showImageMessages, filterCategoryOf(entry))) shown.push_back(entry);
  return shown;
}

std::set<int> toggledCategories(std::set<int> visible, bool showImageMessages, int category) {
  // erase returns 0 when the category was absent, which turns this line into a toggle. A tap on 1
  // with only {1} visible empties the set and so brings back 0 to 3.
  if (!visible.erase(category)) visible.insert(category);
  if (visible.empty()) {
    visible = {0, 1, 2, 3};
    if (showImageMessages) visible.insert(kCategoryImageOnly);
  }
  return visible;
}

std::set<int> categoriesWithImageMessages(std::set<int> visible, bool show) {
  if (show) {
    visible.insert(kCategoryImageOnly);
  } else {
    visible.erase(kCategoryImageOnly);
    // Hiding pictures while {4} was the whole set would leave nothing to show, so the four
    // recording categories return.
    if (visible.empty()) visible = {0, 1, 2, 3};
  }
  return visible;
}

QRgb fileTypeColor(int fileType) {
  if (fileType == kFileTypeImage) return 0xFF4AD1A6;
  // Bits 0, 1 and 2 drive red, green and blue: type 4 gives (60, 60, 160) and type 2 gives (60,
  // 160, 60). Type 8 has none of these bits and would come out grey, hence the test above.
  const auto part = [&](int bit) { return ((fileType >> bit) & 1) ? 160 : 60; };
  return qRgba(part(0), part(1), part(2), 255);
}

QRgb cloudReplayCategoryColor(int category) {
  switch (category) {
    case kCategoryAov:
      return 0xFF3DA5D9;
    case kCategoryOther:
      return 0xFFFF9F43;
    case kCategoryAi:
      return 0xFF9B5DE5;
    case kCategoryImageOnly:
      return 0xFF4AD1A6;
    default:
      // Category 0 and unknown values share the plain type's colour, just as
      // cloudReplayCategoryName falls back to the plain name for them.
      return fileTypeColor(kFileTypePlain);
  }
}

QString cloudReplayCategoryName(int category) {
  switch (category) {
    case kCategoryAov:
      return shell::trKey("AOV录像");
    case kCategoryOther:
      return shell::trKey("侦测录像");
    case kCategoryAi:
      return "AI " + shell::trKey("侦测") + " " + shell::trKey("消息");
    case kCategoryImageOnly:
      return shell::trKey("图文");
    default:
      return shell::trKey("普通");
  }
}

QRgb deviceColorForIndex(int index) { return replayDeviceColor(index); }

}  // namespace pages::cloud_play
