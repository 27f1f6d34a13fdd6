// The events of cache requests as the app hears them (a device player's cache
// callback), with waits for them.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "plugin/player_callbacks.h"

namespace playertest {

struct CacheEvent {
  std::string name;
  std::string text;
  int32_t value = 0;
  int32_t param = 0;
};

// The events of one request, as the app hears them.
class EventLog {
 public:
  player::CacheEventCallback callback() {
    return [this](const std::string& name, const std::string& text, int32_t value, int32_t param) {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back({name, text, value, param});
      changed_.notify_all();
    };
  }
  std::vector<CacheEvent> all() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const CacheEvent& e : all()) out.push_back(e.name);
    return out;
  }
  std::vector<CacheEvent> named(const std::string& name) {
    std::vector<CacheEvent> out;
    for (const CacheEvent& e : all()) {
      if (e.name == name) out.push_back(e);
    }
    return out;
  }
  // Waits (at most `seconds`) for an event of that name.
  bool waitFor(const std::string& name, int seconds = 20) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(seconds), [&] {
      return std::any_of(events_.begin(), events_.end(), [&](const CacheEvent& e) { return e.name == name; });
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<CacheEvent> events_;
};

}  // namespace playertest
