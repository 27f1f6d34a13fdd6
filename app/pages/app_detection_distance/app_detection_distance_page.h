// The detection-distance page: "侦测距离" with a close button that closes the whole
// dialog, the reach picture, the hint and the slider (three steps, or ten when the
// device reports a PIR level scale). The slider sends when it is released.
#pragma once

#include "core/page_view.h"
#include "pages/app_detection_distance/app_detection_distance_logic.h"

namespace pages {

class AppDetectionDistancePage : public core::GetPageView<AppDetectionDistanceLogic> {
  Q_OBJECT

 protected:
  QWidget* buildLayout() override;
};

// The reach picture shown for a distance (the near one for none and for 4 to 10).
const char* distancePicture(std::optional<int64_t> distance);

}  // namespace pages
