/*
 * Builds the full share authority in code; no text is read, whatever the method's name suggests.
 */
#include "model/view_model/device_auth_model.h"

namespace model {

DeviceAuthModel DeviceAuthModel::fromString() {
  DeviceAuthModel model;
  model._videoControlAuth = model._alarmMsgAuth = model._aCloudPlayAuth = true;
  model._tfPlayAuth = model._settingAuth = model._aCloudManageAuth = true;
  model.validityTime = kNoLimit;
  return model;
}

}  // namespace model
