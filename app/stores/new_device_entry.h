// What DeviceManager::addDevice is given to build a new device-list entry.
#pragma once

#include <QDateTime>
#include <nlohmann/json.hpp>
#include <string>

namespace stores {

struct NewDeviceEntry {
  std::string id;
  std::string password;
  std::string name;
  std::string type;
  std::string model;
  std::string mode;
  QDateTime addTime;
  std::string doubleCheck;  // the owner's user id
  int connectType = 126;
  std::string did;
  nlohmann::json info = nlohmann::json::object();
  bool needEditPassword = true;
};

}  // namespace stores
