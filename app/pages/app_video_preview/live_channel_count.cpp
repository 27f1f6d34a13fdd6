/*
 * Derives the number of live channels from a device's capability values, starting at one and
 * adding one for each further picture they grant.
 */
#include "pages/app_video_preview/live_channel_count.h"

#include "model/view_model/device_model.h"

namespace pages {

int normalLiveChannelCount(const model::DeviceModel& device) {
  const int64_t m = device.supportMutilSensorStream.value();
  bool second = m == 3 || m == 4 || m == 5;
  bool third = m == 4 || m == 5;
  const int64_t split = device.splitScreen.value();
  if (split == 1 || split == 2) {
    if (m == 3) second = false;
    if (m == 4) third = false;
    if (m == 5 && device.devSensorNum.value() == 2) third = false;
  }
  // Comes after the split-screen cut: m 3 with split 1 loses `second`, yet can still gain `third`
  // here.
  if (m == 3 && device.supportBinocularMutil.value() == true && !device.supportThreeSensorBinocular.value()) third = true;
  const bool virtualWhole = m >= 1 && device.supportVirtualOne.value() != 1;
  return 1 + (virtualWhole ? 1 : 0) + (second ? 1 : 0) + (third ? 1 : 0);
}

}  // namespace pages
