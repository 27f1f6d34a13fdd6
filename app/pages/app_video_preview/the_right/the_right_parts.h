// What the device-list side of the live page controller owns: the order being edited,
// the lens step timers, the drag out of the list and the question asked before an
// edited order is left.
#pragma once

#include <QObject>
#include <memory>

#include "pages/app_video_preview/the_right/device_sort_order.h"
#include "pages/app_video_preview/the_right/live_list_drag.h"
#include "pages/app_video_preview/the_right/optical_zoom_steps.h"
#include "pages/app_video_preview/the_right/sort_prompt_dialog.h"

namespace pages {

struct TheRightParts {
  TheRightParts(core::Rx<SortModelList>& modelList, QObject* context, LiveListDrag::Sources dragSources)
      : sort(modelList), zoom(context), drag(std::move(dragSources)) {}

  DeviceSortOrder sort;
  OpticalZoomSteps zoom;
  LiveListDrag drag;
  std::shared_ptr<SortPrompt> sortPrompt = std::make_shared<SortPromptDialog>();
};

}  // namespace pages
