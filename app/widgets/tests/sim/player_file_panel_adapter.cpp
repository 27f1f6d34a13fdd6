/*
 * Drives the file panel's listing, caching, exporting, deleting and batch runs through a device
 * session and its player, and logs calls and events as it goes. Single files and batch files both
 * go through startCache, which asks the device to send the file if it is not on disk and then
 * starts the player's cache task. The player reports back through queued calls to onCacheEvent,
 * which updates the progress maps and the listed files, and on a final event finishes the waiting
 * batch file. The batch page keeps no device state of its own: it reaches the player, session and
 * cache paths through the adapter.
 */
#include "player_file_panel_adapter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <chrono>

#include "core/clock.h"
#include "core/day_text.h"
#include "device/commands/card_command.h"
#include "device/p2p_device/p2p_command.h"
#include "device_player/ruv_device.h"
#include "model/providers/video/record_file_provider.h"
#include "model/records/record_file_model.h"
#include "widgets/file_panel/file_panel_names.h"

namespace file_panel_test {

namespace {

using namespace std::chrono_literals;

constexpr auto kIdleWait = 20s;
constexpr auto kIdlePoll = 50ms;

// A file that was already there counts as a good end, so it is marked cached and its batch file
// succeeds just like a fresh download.
bool endsWell(const std::string& event) {
  return event == "CacheRecordSourceFinished" || event == "CacheRecordSourceExists";
}
// Failure is matched by prefix, so an event name with something appended still ends the file;
// cancelling must match exactly.
bool endsBadly(const std::string& event) {
  return event.starts_with("CacheRecordSourceFailed") || event == "CacheRecordSourceCanceled";
}

}  // namespace

// The device argument is ignored because the adapter has a single player. With no client there is
// no player, which counts as idle.
bool PlayerBatchPage::isCacheTaskBusy(const model::DeviceModel&) {
  auto* player = adapter_.player();
  return player != nullptr && player->cacheTaskRunning(0);
}

// Polls every 50 ms and gives up with false after 20 s. Busy is tested before the deadline, so an
// idle player returns true at once without sleeping. The deadline uses the monotonic clock, which
// wall clock changes do not move.
QCoro::Task<bool> PlayerBatchPage::waitCacheIdle(FilePanelDevice device) {
  const auto until = core::Clock::instance().monotonic() + kIdleWait;
  while (isCacheTaskBusy(*device)) {
    if (core::Clock::instance().monotonic() >= until) co_return false;
    co_await core::sleepFor(kIdlePoll);
  }
  co_return true;
}

// The file on disk decides, not the isDownload flag in the list, so a stale list cannot give a
// wrong answer here.
bool PlayerBatchPage::isFileCached(const model::DeviceModel& device, const RecordFileTimeline& file) {
  return QFileInfo(QString::fromStdString(adapter_.cachePath(device.id, file.fileName))).isFile();
}

// An empty folder is how startCache tells plain caching from an export, so exportDirectory is
// dropped unless isExport is set. True means only that the task started; its end arrives later in
// onCacheEvent.
QCoro::Task<bool> PlayerBatchPage::startBatchFile(FilePanelDevice device, RecordFileTimeline file, bool isExport,
                                                  std::string exportDirectory) {
  auto starting = adapter_.startCache(device->id, file.fileName, isExport ? exportDirectory : std::string());
  co_return co_await std::move(starting);
}

// A dropped link is connected again; a file is worth a retry once it is.
QCoro::Task<bool> PlayerBatchPage::makeDeviceReady(FilePanelDevice) {
  // Counted before the attempt, so failed reconnects are included.
  ++readyCalls;
  auto& session = adapter_.session();
  (void)co_await session.disconnect();
  const auto state = co_await session.connect(true, false);
  co_return state == device::CameraConnectState::connected;
}

// Notes the file asked about, then takes the next queued answer in order. Once the queue is empty
// the answer is cancel, so a run with more failures than prepared answers does not go on retrying.
QCoro::Task<ReplayBatchFileFailureAction> PlayerBatchPage::askBatchFileFailed(RecordFileTimeline file) {
  failedAsked.push_back(file.fileName);
  ReplayBatchFileFailureAction choice = ReplayBatchFileFailureAction::cancel;
  if (!failedAnswers.empty()) {
    choice = failedAnswers.front();
    failedAnswers.pop_front();
  }
  co_return choice;
}

// The day is yyyyMMdd text, the form loadDeviceRecordings parses, and cacheRoot is the folder that
// cachePath builds under.
PlayerFilePanelAdapter::PlayerFilePanelAdapter(std::shared_ptr<device::CameraDevice> session, std::string day,
                                               std::string cacheRoot)
    : session_(std::move(session)), day_(std::move(day)), cacheRoot_(std::move(cacheRoot)) {}

PlayerFilePanelAdapter::~PlayerFilePanelAdapter() {
  *alive_ = false;
  player_.reset();  // its tasks end before the adapter goes
}

// The first eight characters of the normalized name become the day folder: a normalized name
// 20240102_030405 of device cam gives cam/20240102/20240102_030405.kq under the root. Caching,
// listing and deleting all use this path, so they must keep agreeing on it.
std::string PlayerFilePanelAdapter::cachePath(const std::string& deviceId, const std::string& fileName) const {
  const std::string name = normalizeCacheFileName(fileName);
  return QDir(QString::fromStdString(cacheRoot_))
      .filePath(QString::fromStdString(deviceId + "/" + name.substr(0, 8) + "/" + name + ".kq"))
      .toStdString();
}

// Builds the player on first use and again whenever the session's client handle differs from the
// one it was built on. Returns null without a client. Callers should ask again rather than keep
// the pointer, since a later call may replace the player.
device_player::RUVDevice* PlayerFilePanelAdapter::player() {
  const auto handle = session_->clientPtr();
  if (!handle) return nullptr;
  if (!player_ || playerHandle_ != handle) {
    // Destroys the old player before the new one is constructed; assigning alone would build the
    // new one while the old still existed.
    player_.reset();
    player_ = std::make_unique<device_player::RUVDevice>(*handle);
    player_->UpdateDeviceInfo({{"id", session_->id}});
    playerHandle_ = handle;
  }
  return player_.get();
}

// Splits an id of the form session id, underscore, number. With session id nvr, nvr_3 gives 3,
// while nvr itself, nvr_ and nvr_x give nothing and are handled as plain devices.
std::optional<int> PlayerFilePanelAdapter::nvrChannelOf(const std::string& deviceId) const {
  const std::string prefix = session_->id + "_";
  if (!deviceId.starts_with(prefix)) return std::nullopt;
  bool ok = false;
  const int channel = QString::fromStdString(deviceId.substr(prefix.size())).toInt(&ok);
  return ok ? std::optional<int>(channel) : std::nullopt;
}

QCoro::Task<void> PlayerFilePanelAdapter::loadDeviceRecordings(FilePanelDevice device) {
  calls.push_back("load");
  loading.put(device->id, true);
  model::RecordFileProvider provider;
  std::optional<model::IRecordFileProvider::Records> listed;
  if (const auto channel = nvrChannelOf(device->id)) {
    // An NVR channel's day: the NVR's segments of the channel.
    const std::string query = core::recordDayQuery(QDate::fromString(QString::fromStdString(day_), "yyyyMMdd"));
    auto listing = provider.getRecordFileDayDate(session_->id, *channel, 0, query);
    listed = co_await std::move(listing);
  } else {
    auto listing = provider.getRecordFile(device->id, false, day_, false);
    listed = co_await std::move(listing);
  }
  // A failed listing leaves this empty and it is still stored, so the device ends up with an empty
  // list and loading is cleared either way.
  RecordFileList files;
  if (listed) {
    for (const auto& record : *listed) {
      RecordFileTimeline file;
      file.fileName = record->recordName;
      const QTime time = record->recordTime.time();
      // Times are seconds since midnight: 01:02:03 becomes 3723. Without a time line the duration
      // is taken as 60, giving an end of 3783; a duration of 0 still ends one second later, at
      // 3724, so no entry has zero length.
      file.startTime = time.msecsSinceStartOfDay() / 1000;
      file.duration = record->timeLine ? static_cast<int>(record->timeLine->recordDuration) : 60;
      file.endTime = file.startTime + std::max(1, file.duration);
      file.fileType = static_cast<int>(record->recordAlarm);
      file.isDownload = QFileInfo(QString::fromStdString(cachePath(device->id, file.fileName))).isFile();
      file.downloadProgress = file.isDownload ? 1.0 : 0.0;
      // Keeps the source record with the entry; listedSize reads the file size back from it.
      file.usrData = record;
      files.push_back(std::move(file));
    }
  }
  recordings.put(device->id, files);
  loading.put(device->id, false);
}

// Gives 0 when the device has no list, the name is not in it, or the entry carries no record.
// Names are compared exactly as listed, without normalizing.
int64_t PlayerFilePanelAdapter::listedSize(const std::string& deviceId, const std::string& fileName) {
  const RecordFileList* files = recordings.find(deviceId);
  if (files == nullptr) return 0;
  for (const auto& file : *files) {
    if (file.fileName != fileName) continue;
    if (auto* record = std::get_if<std::shared_ptr<model::RecordFileModel>>(&file.usrData); record && *record)
      return (*record)->recordSize;
  }
  return 0;
}

// Returns whether the player's task started, not whether the file arrived. It gives false early if
// the device refuses the request or there is no client to play from.
QCoro::Task<bool> PlayerFilePanelAdapter::startCache(std::string deviceId, std::string fileName,
                                                     std::string folder) {
  const std::string name = normalizeCacheFileName(fileName);
  const bool cached = QFileInfo(QString::fromStdString(cachePath(deviceId, name))).isFile();
  const auto channel = nvrChannelOf(deviceId);
  // A file already on disk needs nothing from the device; the player task still runs, which is
  // what lets a cached file be exported.
  if (!cached) {
    // The camera sends the file once asked; the player reads it from the session. An
    // NVR plays the channel's day from its start on the time line channel.
    std::string request = "livestream.cgi?streamid=4&filename=" + name + "&";
    if (channel) {
      nlohmann::ordered_json control;
      control["pb_ctrl"] = {{"chns", device::nvrChannelMask(*channel)}, {"pause", 0}, {"speed", 1},
                            {"ptime", nlohmann::ordered_json::array()}, {"pindex", 0}};
      request = control.dump();
    }
    auto asking = channel ? session_->p2pCommand().writeCgiNVR(request) : session_->writeCgi(request);
    const bool asked = co_await std::move(asking);
    if (!asked) co_return false;
  }
  auto* device = player();
  if (device == nullptr) co_return false;
  std::string target;
  if (!folder.empty()) target = QDir(QString::fromStdString(folder)).filePath(QString::fromStdString(name)).toStdString();
  std::weak_ptr<bool> alive = alive_;
  const bool started = device->CacheRecordSource(
      channel ? 3 : 0, listedSize(deviceId, fileName), channel.value_or(0), name, false, target,
      [this, alive, deviceId, name](const std::string& event, const std::string& text, int32_t value, int32_t) {
        QMetaObject::invokeMethod(
            &context_,
            [this, alive, deviceId, name, event, text, value] {
              if (alive.lock()) onCacheEvent(deviceId, name, event, text, value);
            },
            Qt::QueuedConnection);
      });
  if (started) {
    // An already cached file is not shown as being cached, though its name and progress are still
    // tracked below.
    if (!cached) state.cacheInProgressFilesByDevice[deviceId].insert(name);
    downloadName[deviceId] = name;
    downloadProgress[deviceId] = std::make_shared<core::Rx<double>>(0.0);
  }
  co_return started;
}

void PlayerFilePanelAdapter::onCacheEvent(const std::string& deviceId, const std::string& fileName,
                                          const std::string& event, const std::string& text, int value) {
  // Logged before any filtering, so events that change nothing here can still be seen in the log.
  events.push_back(event + " " + text);
  if (event == "CacheRecordSourceProgress") {
    if (auto it = downloadProgress.find(deviceId); it != downloadProgress.end() && it->second)
      it->second->set(value / 100.0);
    // Multiplies before dividing to keep integer precision: 5000 bytes at 37 percent gives 1850,
    // whereas 37 / 100 first would give 0.
    downloadBytes[deviceId] = listedSize(deviceId, fileName) * value / 100;
    return;
  }
  if (!endsWell(event) && !endsBadly(event)) return;
  if (endsWell(event)) markCached(deviceId, fileName, true);
  // The per-device entries are cleared before the completer is finished, so whatever it wakes
  // finds no trace of the ended file.
  state.cacheInProgressFilesByDevice[deviceId].erase(fileName);
  downloadName.erase(deviceId);
  downloadProgress.erase(deviceId);
  downloadBytes.erase(deviceId);
  // A batch runs per main id: an NVR channel's file ends its NVR's batch file.
  auto& completers = state.batchFileCompleters;
  const std::string mainId = nvrChannelOf(deviceId) ? session_->id : deviceId;
  if (auto it = completers.find(mainId); it != completers.end() && it->second) it->second->finish(endsWell(event));
}

// Expects a name that is already normalized, since only the listed names are normalized for the
// comparison. It edits a copy and puts the whole list back, updating every entry that matches; a
// device without a list is left alone.
void PlayerFilePanelAdapter::markCached(const std::string& deviceId, const std::string& fileName, bool cached) {
  const RecordFileList* listed = recordings.find(deviceId);
  if (listed == nullptr) return;
  RecordFileList files = *listed;
  for (auto& file : files) {
    if (normalizeCacheFileName(file.fileName) != fileName) continue;
    file.isDownload = cached;
    file.downloadProgress = cached ? 1.0 : 0.0;
  }
  recordings.put(deviceId, files);
}

QCoro::Task<bool> PlayerFilePanelAdapter::cacheRecordSource(FilePanelDevice device, std::string fileName) {
  calls.push_back("cache " + fileName);
  auto starting = startCache(device->id, fileName, {});
  co_return co_await std::move(starting);
}

QCoro::Task<bool> PlayerFilePanelAdapter::exportRecordSource(FilePanelDevice device, std::string fileName,
                                                             std::string folder) {
  calls.push_back("export " + fileName + " " + folder);
  auto starting = startCache(device->id, fileName, folder);
  co_return co_await std::move(starting);
}

QCoro::Task<bool> PlayerFilePanelAdapter::deleteCachedFile(FilePanelDevice device, std::string fileName) {
  calls.push_back("delete " + fileName);
  const QString path = QString::fromStdString(cachePath(device->id, fileName));
  // A file that was not there to begin with counts as removed. If it exists but cannot be deleted,
  // the result is false and the list keeps showing it as cached.
  const bool removed = QFile::remove(path) || !QFileInfo::exists(path);
  if (removed) markCached(device->id, normalizeCacheFileName(fileName), false);
  co_return removed;
}

QCoro::Task<void> PlayerFilePanelAdapter::runDeviceCacheDownloadTask(FilePanelDevice device, RecordFileList files,
                                                                    bool isExport, std::string exportDirectory) {
  calls.push_back(isExport ? "batch export" : "batch cache");
  // Copied for the log before the list is moved into the batch below.
  batches.push_back(files);
  auto running = runFilePanelBatch(*this, page, device, std::move(files), isExport, std::move(exportDirectory));
  co_await std::move(running);
}

// The batch stops at its next step; the player's running file ends cancelled, and
// the camera is told to stop sending.
QCoro::Task<void> PlayerFilePanelAdapter::cancelDeviceCacheDownloadTask(FilePanelDevice device) {
  calls.push_back("cancel");
  // Requested before the player is stopped, so the request is already in place when the running
  // file's end event comes in.
  requestFilePanelBatchCancel(*this, *device);
  if (auto* player = this->player()) (void)player->CancelCacheRecordSource(false);
  // An NVR channel is stopped with a card command, a single camera with a CGI request. Both
  // results are ignored, so cancelling completes even if the device does not accept the stop.
  if (nvrChannelOf(device->id)) {
    auto stopping = session_->layer<device::CardCommand>()->stopDownNVR(0);
    (void)co_await std::move(stopping);
    co_return;
  }
  auto stopping = session_->writeCgi("livestream.cgi?streamid=17&");
  (void)co_await std::move(stopping);
}

}  // namespace file_panel_test
