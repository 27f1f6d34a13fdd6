#include "model/providers/video/record_file_provider.h"

#include <QTimeZone>
#include <filesystem>
#include <system_error>

#include "device/camera_device/camera_device.h"
#include "device/commands/card_command.h"
#include "logging/kq_log.h"
#include "model/providers/video/video_index_common.h"
#include "model/records/record_file_model.h"
#include "model/view_model/device_info.h"
#include "platform/app_info.h"
#include "stores/key_parts.h"

namespace model {

namespace record_file_provider {

namespace fs = std::filesystem;

std::optional<int64_t> leadingNumber(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

QDateTime localOf(const device::CivilTime& time) {
  return QDateTime(QDate(static_cast<int>(time.year), time.month, time.day), QTime(time.hour, time.minute, time.second));
}

// Device clock seconds: calendar fields as written by the device.
QDateTime deviceClock(int64_t seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

std::optional<fs::path> cacheFolder(const std::shared_ptr<device::CameraDevice>& session) {
  const auto folder = session ? session->getDeviceDirectory() : std::nullopt;
  if (!folder) return std::nullopt;
  return *folder / "tf_cache";
}

std::shared_ptr<RecordTimeLineModel> timelineOf(const device::RecordTimeLineFile& line) {
  auto timeline = std::make_shared<RecordTimeLineModel>(
      line.record_name, line.record_time, line.record_alarm, deviceClock(line.record_start.value_or(line.record_time)),
      deviceClock(line.record_end), line.record_duration, line.frame_len, line.frame_interval);
  for (const auto& frame : line.frames)
    timeline->frames.emplace_back(deviceClock(frame.timestamp), frame.frame_no, frame.frame_gop);
  return timeline;
}

}  // namespace record_file_provider

using namespace record_file_provider;

std::string RecordFileProvider::twoDigits(int64_t value) {
  return value >= 0 && value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

int64_t RecordFileProvider::recordTypeOfEventMask(int64_t mask) {
  if (mask > 16) return 4;
  if (mask >= 9) return 16;
  if (mask >= 5) return 2;
  if (mask >= 3) return 1;
  if (mask == 2) return 2;
  return 0;
}

std::shared_ptr<RecordFileModel> RecordFileProvider::segmentRecord(const std::vector<int64_t>& s) {
  if (s.size() != 14) return nullptr;
  const auto at = [&s](size_t from) {
    for (size_t i = from; i < from + 6; ++i)
      if (s[i] < 0 || s[i] > 9999) return QDateTime();
    return QDateTime(QDate(static_cast<int>(s[from]), static_cast<int>(s[from + 1]), static_cast<int>(s[from + 2])),
                     QTime(static_cast<int>(s[from + 3]), static_cast<int>(s[from + 4]), static_cast<int>(s[from + 5])));
  };
  const QDateTime start = at(2);
  const QDateTime end = at(8);
  if (!start.isValid() || !end.isValid()) return nullptr;
  const std::string name = std::to_string(s[2]) + twoDigits(s[3]) + twoDigits(s[4]) + twoDigits(s[5]) +
                           twoDigits(s[6]) + twoDigits(s[7]) + ".mp4";
  const int64_t type = recordTypeOfEventMask(s[1]);
  auto timeline = std::make_shared<RecordTimeLineModel>(name, 0, type, start, end, start.secsTo(end), 0, 0);
  auto record = std::make_shared<RecordFileModel>(name, type, start, 0, nlohmann::json(false), -1, timeline);
  record->emask = s[1];
  return record;
}

QCoro::Task<DateList> RecordFileProvider::getRecordMonthDate(std::string deviceId, int channelIndex, int eventMask,
                                                             std::string qtime) {
  DateList days;
  const auto entry = video_index::deviceEntry(deviceId);
  if (!entry) co_return days;
  cameraDevice = entry->device();
  auto* card = cameraDevice ? cameraDevice->layer<device::CardCommand>() : nullptr;
  if (!card) co_return days;
  const int64_t bitmap = co_await card->getRecordMonthDate(channelIndex, eventMask, qtime);
  if (bitmap == -1 || bitmap == 0) co_return days;
  const auto year = leadingNumber(qtime);
  const auto comma = qtime.rfind(',');
  const auto month = comma == std::string::npos ? std::nullopt : leadingNumber(std::string_view(qtime).substr(comma + 1));
  if (!year || !month) co_return days;
  for (int bit = 0; bit < 31; ++bit) {
    if (!(bitmap & (int64_t{1} << bit))) continue;
    const QDate date(static_cast<int>(*year), static_cast<int>(*month), bit + 1);
    if (date.isValid()) days.emplace_back(date, QTime(0, 0));
  }
  co_return days;
}

QCoro::Task<IRecordFileProvider::Records> RecordFileProvider::getRecordFileDayDate(std::string deviceId,
                                                                                   int channelIndex, int eventMask,
                                                                                   std::string qtime) {
  Records records;
  const auto entry = video_index::deviceEntry(deviceId);
  if (!entry) co_return records;
  cameraDevice = entry->device();
  auto* card = cameraDevice ? cameraDevice->layer<device::CardCommand>() : nullptr;
  if (!card) co_return records;
  const auto segments = co_await card->getRecordFileDayDate(channelIndex, eventMask, qtime);
  for (const auto& segment : segments)
    if (auto record = segmentRecord(segment)) records.push_back(std::move(record));
  co_return records;
}

QCoro::Task<std::optional<IRecordFileProvider::Records>> RecordFileProvider::getRecordFile(std::string deviceId,
                                                                                           bool unused,
                                                                                           std::string dayName,
                                                                                           bool typeSearch) {
  (void)unused;
  const auto entry = video_index::deviceEntry(deviceId);
  if (!entry) co_return std::nullopt;
  const auto session = entry->device();
  cameraDevice = session;
  auto* card = session ? session->layer<device::CardCommand>() : nullptr;
  if (!card) co_return std::nullopt;
  std::vector<device::RecordFile> files;
  if (typeSearch) {
    device::RecordFileQuery query;
    query.dateName = dayName;
    query.supportRecordTypeSeach = true;
    files = co_await card->getRecordFile(query);
  } else {
    const int page = static_cast<int>(card->recordFileList.size() / kCardPageSize);
    for (int index : {page, page + 1}) {
      device::RecordFileQuery query;
      query.pageIndex = index;
      query.pageSize = kCardPageSize;
      (void)co_await card->getRecordFile(query);
    }
    if (const auto folder = cacheFolder(session)) {
      std::error_code error;
      if (fs::is_directory(*folder, error)) {
        for (auto& file : card->recordFileList) {
          if (!stores::isValidKeyPart(file.record_name)) continue;
          const auto size = fs::file_size(*folder / file.record_name, error);
          if (!error) file.record_cache_size = std::min<int64_t>(static_cast<int64_t>(size), file.record_size);
        }
      }
    }
    files = card->recordFileList;
  }

  const auto info = co_await platform::AppInfo::getAppInfo();
  const bool noTimelines = info.ok() && info.value->oemID == "DRUVEN";
  Records records;
  for (const auto& file : files) {
    std::shared_ptr<RecordTimeLineModel> timeline;
    if (file.lineFile) {
      const int64_t duration = file.lineFile->record_duration;
      const int64_t longest = file.record_alarm == RecordFileModel::kAovAlarm ? kMaxAovTimelineSeconds
                                                                              : kMaxTimelineSeconds;
      if (duration < kMinTimelineSeconds || duration > longest) {
        KQLog::file("tf file error: record_name:" + file.record_name + ", record_duration:" + std::to_string(duration),
                    "API");
        continue;
      }
      timeline = timelineOf(*file.lineFile);
    }
    records.push_back(std::make_shared<RecordFileModel>(file.record_name, file.record_alarm, localOf(file.record_time),
                                                        file.record_size, nlohmann::json(file.record_head),
                                                        file.recordEvent, noTimelines ? nullptr : timeline));
  }
  co_return records;
}

QCoro::Task<bool> RecordFileProvider::clearCache(std::string deviceId) {
  KQLog::file(" 清除所有tf文件缓存", "API");
  const auto entry = video_index::deviceEntry(deviceId);
  if (!entry) co_return false;
  const auto session = entry->device();
  cameraDevice = session;
  if (auto* card = session ? session->layer<device::CardCommand>() : nullptr) {
    card->recordFileList.clear();
    card->keyMap.clear();
    card->recordDate.clear();
  }
  const auto folder = cacheFolder(session);
  std::error_code error;
  if (!folder || fs::symlink_status(*folder, error).type() != fs::file_type::directory) co_return true;
  for (const auto& item : fs::directory_iterator(*folder, error)) {
    fs::remove_all(item.path(), error);  // a link goes, not what it points at
    if (error) {
      KQLog::file(" tf cache entry not removed: " + error.message(), "API");
      co_return false;
    }
  }
  fs::remove(*folder, error);
  co_return !error;
}

}  // namespace model
