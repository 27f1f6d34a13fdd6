// The batch run behind the file panel's batch cache and export, the same on both
// playback pages: one batch per main id (all channels of one NVR share it), files one
// at a time, each waited for at most 360 s on core::Clock, a question on a failed file,
// the 100 MiB question on cellular devices, and the closing step also after an error.
// What differs per page comes through FilePanelBatchPage. The page outlives the run; the
// adapter too, unless the page says it is gone (pageGone), which the run checks after
// every wait.
#pragma once

#include <QCoroTask>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "widgets/file_panel/file_panel_adapter.h"

namespace widgets {

// The answer to a failed file of a batch cache or export, on both replay pages: `retry`
// the file ("重试"), `continueNext` to the next file ("继续下一个") or `cancel` the batch
// ("取消任务"; a question closed without an answer too).
enum class ReplayBatchFileFailureAction { retry, continueNext, cancel };
// "ReplayBatchFileFailureAction." and the member's name.
std::string toString(ReplayBatchFileFailureAction action);

class FilePanelBatchPage {
 public:
  virtual ~FilePanelBatchPage() = default;
  // The device's native cache task runs.
  virtual bool isCacheTaskBusy(const model::DeviceModel& device) = 0;
  // Waits until the device's native cache is idle; false when the wait gave up.
  virtual QCoro::Task<bool> waitCacheIdle(FilePanelDevice device) = 0;
  virtual bool isFileCached(const model::DeviceModel& device, const RecordFileTimeline& file) = 0;
  // Starts the native cache (or export into `exportDirectory`) of one file; true when
  // started. Its end finishes the main id's entry of batchFileCompleters.
  virtual QCoro::Task<bool> startBatchFile(FilePanelDevice device, RecordFileTimeline file, bool isExport,
                                           std::string exportDirectory) = 0;
  // Makes a sleeping or unready device ready; true when the failed file is worth a retry.
  virtual QCoro::Task<bool> makeDeviceReady(FilePanelDevice device) = 0;
  // The bytes the cache of a finished file downloaded.
  virtual int64_t downloadedBytes(const model::DeviceModel& device, const RecordFileTimeline& file) = 0;
  // The device (for an NVR channel: the channel or its NVR) has a SIM card.
  virtual bool isCellular(const model::DeviceModel& device) = 0;
  // "重试", "继续下一个" or "取消任务"; not closed by a click outside.
  virtual QCoro::Task<ReplayBatchFileFailureAction> askBatchFileFailed(RecordFileTimeline file) = 0;
  // Whether to go on after `bytes` downloaded on a cellular device.
  virtual QCoro::Task<std::optional<bool>> confirmCellularTraffic(int64_t bytes) = 0;
  // The controller behind the adapter is gone (the page was disposed during the run):
  // the run then ends at its next step without touching the adapter again.
  virtual bool pageGone() const { return false; }
};

inline constexpr std::chrono::seconds kBatchFileLimit{360};
inline constexpr int64_t kCellularTrafficStep = 104857600;  // 100 MiB

QCoro::Task<void> runFilePanelBatch(ReplayTimelineFilePanelAdapter& adapter, FilePanelBatchPage& page,
                                    FilePanelDevice device, RecordFileList files, bool isExport,
                                    std::string exportDirectory);
// Marks the running batch of the device's main id cancelled; it ends at its next step
// (the page also stops its native cache, which ends the file in progress).
void requestFilePanelBatchCancel(ReplayTimelineFilePanelAdapter& adapter, const model::DeviceModel& device);

}  // namespace widgets
