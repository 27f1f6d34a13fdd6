/*
 * Decides whether a device's live play is limited and counts its seconds down in maps owned by the
 * caller.
 */
#include "pages/app_video_preview/live_time_limit.h"

#include "model/view_model/device_model.h"

namespace pages {
namespace live_time_limit {

bool hasText(const std::optional<std::string>& value) { return value && !value->empty(); }

}  // namespace live_time_limit

bool shouldLimitLivePreviewTime(const model::DeviceModel& model) {
  using live_time_limit::hasText;
  if (hasText(model.simCardCcid.value()) || hasText(model.simCardVsim.value()) || hasText(model.simCardImei.value())) {
    return true;
  }
  // An empty optional equals neither true nor false, so a device of unknown low-power support is
  // not limited here.
  return model.isSupportLowPower.value() == std::optional<bool>(true) &&
         model.isCharge.value() == std::optional<bool>(false);
}

int countLivePreviewSecond(std::map<std::string, int>& limits, std::map<std::string, int>& secondsLeft,
                           const std::string& deviceId) {
  // try_emplace leaves existing entries alone: the first call for a new device returns 599, and a
  // limit changed later does not alter a running counter.
  auto limit = limits.try_emplace(deviceId, kLivePreviewTimeLimitSeconds).first->second;
  int& left = secondsLeft.try_emplace(deviceId, limit).first->second;
  if (left > 0) --left;
  return left;
}

}  // namespace pages
