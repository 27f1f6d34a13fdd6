// The replay file panel's page over real parts, as a playback page implements it: the
// card files of one day listed through the record provider of a connected camsim
// camera, caching, re-caching and export through the native player's device player
// (its cache events end each file), and batches run by the shared batch helper over a
// page that waits for the player, reconnects a dropped link and answers the failed-file
// question as scripted. Dialogs and toasts stay those of the scripted page.
#pragma once

#include <QObject>
#include <deque>
#include <memory>
#include <string>

#include "device/camera_device/camera_device.h"
#include "file_panel_scripted_adapter.h"

namespace device_player {
class RUVDevice;
}

namespace file_panel_test {

class PlayerFilePanelAdapter;

class PlayerBatchPage : public FilePanelBatchPage {
 public:
  explicit PlayerBatchPage(PlayerFilePanelAdapter& adapter) : adapter_(adapter) {}

  std::deque<ReplayBatchFileFailureAction> failedAnswers;
  std::vector<std::string> failedAsked;
  int readyCalls = 0;

  bool isCacheTaskBusy(const model::DeviceModel& device) override;
  QCoro::Task<bool> waitCacheIdle(FilePanelDevice device) override;
  bool isFileCached(const model::DeviceModel& device, const RecordFileTimeline& file) override;
  QCoro::Task<bool> startBatchFile(FilePanelDevice device, RecordFileTimeline file, bool isExport,
                                   std::string exportDirectory) override;
  QCoro::Task<bool> makeDeviceReady(FilePanelDevice device) override;
  int64_t downloadedBytes(const model::DeviceModel&, const RecordFileTimeline&) override { return 0; }
  bool isCellular(const model::DeviceModel&) override { return false; }
  QCoro::Task<ReplayBatchFileFailureAction> askBatchFileFailed(RecordFileTimeline file) override;
  QCoro::Task<std::optional<bool>> confirmCellularTraffic(int64_t) override { co_return true; }

 private:
  PlayerFilePanelAdapter& adapter_;
};

class PlayerFilePanelAdapter : public ScriptedAdapter {
 public:
  // One camera's or NVR's session (connected), the day listed ("yyyyMMdd") and the folder the
  // player caches into (<user dir>/RecordPlayVideos).
  PlayerFilePanelAdapter(std::shared_ptr<device::CameraDevice> session, std::string day, std::string cacheRoot);
  ~PlayerFilePanelAdapter() override;

  PlayerBatchPage page{*this};
  // Every cache event of the player, as "<event> <text>", in order.
  std::vector<std::string> events;

  // The cache file of a listed name.
  std::string cachePath(const std::string& deviceId, const std::string& fileName) const;
  // The player's device (made again after a reconnect changed the session's handle).
  device_player::RUVDevice* player();
  device::CameraDevice& session() { return *session_; }

  QCoro::Task<void> loadDeviceRecordings(FilePanelDevice device) override;
  QCoro::Task<bool> cacheRecordSource(FilePanelDevice device, std::string fileName) override;
  QCoro::Task<bool> exportRecordSource(FilePanelDevice device, std::string fileName, std::string folder) override;
  QCoro::Task<bool> deleteCachedFile(FilePanelDevice device, std::string fileName) override;
  QCoro::Task<void> runDeviceCacheDownloadTask(FilePanelDevice device, RecordFileList files, bool isExport,
                                              std::string exportDirectory) override;
  QCoro::Task<void> cancelDeviceCacheDownloadTask(FilePanelDevice device) override;

  // Starts the player's cache of one listed file (its download asked of the camera
  // first unless cached), exporting into `folder` when given; false when it did not start.
  QCoro::Task<bool> startCache(std::string deviceId, std::string fileName, std::string folder);

 private:
  void onCacheEvent(const std::string& deviceId, const std::string& fileName, const std::string& event,
                    const std::string& text, int value);
  void markCached(const std::string& deviceId, const std::string& fileName, bool cached);
  int64_t listedSize(const std::string& deviceId, const std::string& fileName);
  // The channel of an NVR channel's id ("<NVR id>_<channel>"); none for a camera.
  std::optional<int> nvrChannelOf(const std::string& deviceId) const;

  std::shared_ptr<device::CameraDevice> session_;
  std::string day_;
  std::string cacheRoot_;
  std::optional<int64_t> playerHandle_;
  std::unique_ptr<device_player::RUVDevice> player_;
  QObject context_;  // cache events reach the main thread through it
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace file_panel_test
