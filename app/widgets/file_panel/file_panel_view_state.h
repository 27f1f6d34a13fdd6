// What the replay file panel's screen and logic share while the panel shows; created
// with the panel, gone with it. Files are kept by file key
// ("<device id>|<file name>|<start>|<end>").
#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rx.h"
#include "widgets/file_panel/file_list_scroll_controller.h"
#include "widgets/file_panel/file_panel_adapter.h"

namespace widgets {

struct ReplayTimelineFilePanelViewState {
  core::Rx<bool> clickBusy{false};
  FileListScrollController fileListScrollController;
  // One entry per listed row, written by the screen; a null pointer is a row not built.
  std::map<std::string, QPointer<QWidget>> fileItemKeys;
  core::Rx<std::optional<std::string>> selectedFileKey{std::nullopt};
  core::Rx<std::optional<std::string>> batchExecutingFileKey{std::nullopt};
  std::optional<std::string> lastBatchAutoScrollKey;
  core::RxList<FilePanelDevice> singleDeviceRx;
  core::RxMap<std::string, std::shared_ptr<core::Rx<double>>> activeFileDownloadProgressRx;
  core::RxMap<std::string, std::shared_ptr<core::Rx<double>>> deviceDownloadProgress;
  core::RxMap<std::string, int> deviceFocusProgress;
  core::RxMap<std::string, int> deviceHoverProgress;
};

}  // namespace widgets
