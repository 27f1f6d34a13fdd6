// The hosts logs may go to: HTTPS addresses of the configured main API hosts (the
// default host, or a regional one: prefix + region code + domain). A log switch that
// names any other host gets nothing uploaded.
#pragma once

#include <string>

#include "cloud_api/app_web_api/cloud_settings.h"

namespace model::services {

bool isCloudLogHost(const std::string& url, const cloud_api::CloudSettings& settings);

}  // namespace model::services
