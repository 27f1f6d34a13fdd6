// The device players of the plugin, one per client handle. An entry stays for the
// plugin's life; callers hold a shared copy while they use a player.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "plugin/player_services.h"

namespace player {

class DeviceTable {
 public:
  using Factory = std::function<std::shared_ptr<DevicePlayer>(int64_t client_handle)>;
  explicit DeviceTable(Factory factory) : factory_(std::move(factory)) {}

  std::shared_ptr<DevicePlayer> Find(int64_t client_handle) const;
  // Makes the player on first use; null when this build has no device players.
  std::shared_ptr<DevicePlayer> FindOrCreate(int64_t client_handle);
  void ForEach(const std::function<void(DevicePlayer&)>& visit) const;
  void Clear();

 private:
  Factory factory_;
  mutable std::mutex mutex_;
  std::unordered_map<int64_t, std::shared_ptr<DevicePlayer>> devices_;
};

}  // namespace player
