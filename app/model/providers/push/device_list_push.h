// The "deviceList" refresh reply: each entry's disabled flag, share permissions (taken
// from the entry only in the RUVO editions, full rights elsewhere) and P2P id map,
// applied to the stores, the device-list entries and the device models; a device
// added for the first time is connected once its P2P ids arrive.
#pragma once

#include <QCoroTask>
#include <string>

#include "model/providers/push/push_services.h"

namespace model::push {

class DeviceListPush {
 public:
  explicit DeviceListPush(PushChannelServices& services) : services_(services) {}
  void setUser(std::string uid) { uid_ = std::move(uid); }

  // False (with the "自研p2p数据解析异常" line) when the data is not a list of entries.
  QCoro::Task<bool> apply(std::string data);

 private:
  QCoro::Task<void> applyP2p(const std::string& did, const nlohmann::json& entry);
  QCoro::Task<void> connectFirstAdd(std::string did);

  PushChannelServices& services_;
  std::string uid_;
};

}  // namespace model::push
