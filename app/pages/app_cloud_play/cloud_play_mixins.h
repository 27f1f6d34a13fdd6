// The two faces of the cloud playback controller that its views find by type (with
// the tag "AppCloudPlayState"): the video panel's and the device list's
// (cloud_device_list/cloud_device_list_logic.h).
#pragma once

#include "pages/app_cloud_play/cloud_device_list/cloud_device_list_logic.h"

namespace pages {

class CloudVideoPanelLogic {
 public:
  static constexpr const char* kTypeName = "CloudVideoPanelLogic";
  virtual ~CloudVideoPanelLogic() = default;
};

}  // namespace pages
