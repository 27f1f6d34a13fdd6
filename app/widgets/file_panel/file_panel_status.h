// What the replay file panel reads of its page at the moment it asks: the listed files
// and their keys, the checked files, whether a file caches, whether an operation runs,
// and what blocks caching. Reads only; part of ReplayTimelineFilePanelLogic.
#pragma once

#include <QString>
#include <map>
#include <optional>
#include <string>

#include "widgets/file_panel/file_panel_adapter.h"

namespace widgets {

class FilePanelStatus {
 public:
  explicit FilePanelStatus(ReplayTimelineFilePanelAdapter& adapter) : adapter_(adapter) {}

  ReplayTimelineFilePanelAdapter& adapter() const { return adapter_; }

  // The device's listed files without picture-only ones, by start.
  RecordFileList filesForDevice(const model::DeviceModel& device) const;
  // Every device's files without picture-only ones, in stored order.
  std::map<std::string, RecordFileList> timelineRecordingsForFilePanel() const;
  // "<device id>|<file name>|<start>|<end>".
  std::string fileKey(const model::DeviceModel& device, const RecordFileTimeline& file) const;
  int checkedFileCount(const model::DeviceModel& device, const RecordFileList& files) const;
  RecordFileList selectedFilesForBatch(const model::DeviceModel& device, const RecordFileList& files) const;

  bool isCurrentPlayingFile(const model::DeviceModel& device, const RecordFileTimeline& file) const;
  bool isFileCaching(const model::DeviceModel& device, const RecordFileTimeline& file) const;
  bool hasOperationInProgress(const model::DeviceModel& device) const;
  QString operationMessage(const model::DeviceModel& device) const;
  bool isCacheDownloadBlockedByPlayingNonLocal(const model::DeviceModel& device) const;
  std::optional<QString> firstCacheBlockedReasonWhenPlaying(const model::DeviceModel& device,
                                                            const RecordFileList& files) const;
  bool isBatchRunning() const;

  // 1 for a cached file; else 0..1, divided by a total scale above 1 and held to 0..0.99.
  double normalizeCacheProgressByTotalScale(const RecordFileTimeline& file, double progress) const;
  // 1 for a cached file; else 0..1, at most 0.99 while the file caches.
  double displayCacheProgress(const model::DeviceModel& device, const RecordFileTimeline& file,
                              double progress) const;

  // Any of the SIM card values is not empty.
  static bool hasSimCard(const model::DeviceModel& device);

  // The adapter's toast titled "提示".
  void toast(const QString& message) const;

 private:
  ReplayTimelineFilePanelAdapter& adapter_;
};

}  // namespace widgets
