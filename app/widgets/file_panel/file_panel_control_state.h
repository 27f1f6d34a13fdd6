// What a playback page's cache and export machinery and its file panel share: the
// progress of the single and batch operations, kept per main id (all channels of one
// NVR share one batch) and, for caches in progress, per device id. The page owns one
// for the life of its controller and empties it when the page closes.
#pragma once

#include <QString>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/rx.h"
#include "widgets/file_panel/one_shot_completion.h"

namespace widgets {

// An export the native player writes to a temporary path first; the page moves the
// file to the target when the export ends, or deletes it when the export did not start,
// failed or was cancelled.
struct PendingNativeExportMove {
  std::string fileName;        // as listed
  std::string nativeFilePath;  // where the native player writes
  std::string targetFilePath;  // in the user's chosen folder
};

struct ReplayTimelineFilePanelControlState {
  std::map<std::string, bool> deviceBatchCancelFlags;
  std::map<std::string, std::shared_ptr<OneShotCompletion>> batchFileCompleters;
  std::map<std::string, std::string> batchCurrentFileNameByMainId;
  std::map<std::string, bool> batchCurrentIsExportByMainId;
  std::map<std::string, PendingNativeExportMove> pendingNativeExportMovesByMainId;
  std::map<std::string, std::set<std::string>> cacheInProgressFilesByDevice;
  std::map<std::string, std::set<std::string>> cacheCompletedFilesByDevice;
  std::map<std::string, bool> operationIsExportByMainId;
  core::RxMap<std::string, QString> operationMessagesByMainId;
  core::RxMap<std::string, bool> operationBusyByMainId;

  void clear();
};

}  // namespace widgets
