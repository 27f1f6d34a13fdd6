// The two faces of the cloud playback controller that its views find by type (with
// the tag "AppCloudPlayState"): the video panel's
// (cloud_video_panel/cloud_video_panel_logic.h) and the device list's
// (cloud_device_list/cloud_device_list_logic.h).
#pragma once

#include "pages/app_cloud_play/cloud_device_list/cloud_device_list_logic.h"
#include "pages/app_cloud_play/cloud_video_panel/cloud_video_panel_logic.h"
