// The sinks of the two event channels, usable from any thread: connection states
// as [handle, state] and command replies as [handle, command id, bytes]. Events
// sent while nobody listens, or after close(), are dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/event_channel.h"

namespace p2p_bridge {

class EventHub {
 public:
  enum class Stream { Connect, Command };

  void setSink(Stream stream, std::unique_ptr<engine::EventSink> sink);
  void sendConnect(int64_t handle, int32_t state);
  void sendCommand(int64_t handle, int32_t cmd, std::vector<uint8_t> data);
  // The plugin is going away: drop the sinks for good.
  void close();

 private:
  std::mutex mutex_;
  std::unique_ptr<engine::EventSink> connect_;
  std::unique_ptr<engine::EventSink> command_;
  bool closed_ = false;
};

}  // namespace p2p_bridge
