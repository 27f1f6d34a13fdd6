// The five buttons of the replay file panel's header (batch cache, batch export,
// terminate, stop playback, locate) as one table: each row gives the button's icon,
// tooltip and enabled rule for the moment asked, and what a press starts.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "widgets/file_panel/replay_timeline_file_panel_logic.h"

namespace widgets {

enum class FilePanelHeaderIcon { stopCircle, download, sendToDevice, cancelCircle, target };

struct FilePanelHeaderButton {
  const char* name;  // for tests and object names
  FilePanelHeaderIcon icon;
  QString tooltip;
  bool enabled;
  // Reads the batch flags again when pressed; starts the logic's operation unawaited.
  std::function<void()> press;
};

std::vector<FilePanelHeaderButton> filePanelHeaderButtons(ReplayTimelineFilePanelLogic& logic,
                                                          const FilePanelDevice& device, const RecordFileList& files);

}  // namespace widgets
