// The "deviceList" refresh reply: each entry's disabled flag, share permissions (taken
// from the entry only in the RUVO editions, full rights elsewhere) and P2P id map,
// applied to the stores (one transaction for the whole list, one log line with its
// counts), the device-list entries and the device models; a device added for the first
// time is connected once its P2P ids arrive.
#pragma once

#include <QCoroTask>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "model/providers/push/push_services.h"

namespace model::push {

// The most devices one account holds (its list in the cloud is far shorter); a pushed
// list with more entries is refused whole.
inline constexpr size_t kMaxAccountDevices = 1024;

class DeviceListPush {
 public:
  explicit DeviceListPush(PushChannelServices& services) : services_(services) {}
  void setUser(std::string uid) { uid_ = std::move(uid); }

  // Keeps the data as the user's last pushed device list, then applies it. False (with
  // the "自研p2p数据解析异常" line) when the data is not a list of entries; false, and
  // nothing kept, for a list of more than kMaxAccountDevices entries.
  QCoro::Task<bool> apply(std::string data);

 private:
  // The entry's P2P id map into the store; true when it is the device's first map
  // (the device is to be connected).
  bool applyP2p(const std::string& did, const nlohmann::json& entry);
  QCoro::Task<void> connectFirstAdd(std::string did);

  PushChannelServices& services_;
  std::string uid_;
};

}  // namespace model::push
