/*
 * Keeps one player per client handle behind a mutex and hands out shared pointers, so a player
 * dropped by Clear lives on while a caller holds it.
 */
#include "plugin/device_table.h"

namespace player {

std::shared_ptr<DevicePlayer> DeviceTable::Find(int64_t client_handle) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = devices_.find(client_handle);
  return it != devices_.end() ? it->second : nullptr;
}

std::shared_ptr<DevicePlayer> DeviceTable::FindOrCreate(int64_t client_handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = devices_.find(client_handle);
  if (it != devices_.end()) return it->second;
  if (!factory_) return nullptr;
  // Runs under the lock, so two threads asking for handle 7 get the same player; the factory must
  // therefore not call this table. A null result is not stored, and the next call tries again.
  std::shared_ptr<DevicePlayer> device = factory_(client_handle);
  if (device) devices_.emplace(client_handle, device);
  return device;
}

void DeviceTable::ForEach(const std::function<void(DevicePlayer&)>& visit) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The lock is held during each visit and is not recursive, so visit must not use this table.
  for (const auto& entry : devices_) visit(*entry.second);
}

void DeviceTable::Clear() {
  // Outlives the locked scope, so the players are released after the mutex is free.
  std::unordered_map<int64_t, std::shared_ptr<DevicePlayer>> gone;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    gone.swap(devices_);
  }
}

}  // namespace player
