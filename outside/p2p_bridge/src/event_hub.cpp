/*
 * Hands events to the sinks under one mutex, held for the whole send, so replacing a sink or
 * closing waits for a send in progress and the old sink gets nothing afterwards.
 */
#include "event_hub.h"

namespace p2p_bridge {

using engine::EncodableList;
using engine::EncodableValue;

void EventHub::setSink(Stream stream, std::unique_ptr<engine::EventSink> sink) {
  std::lock_guard lock(mutex_);
  // After close() a late sink is not stored; it is destroyed with the parameter.
  if (closed_) return;
  (stream == Stream::Connect ? connect_ : command_) = std::move(sink);
}

void EventHub::sendConnect(int64_t handle, int32_t state) {
  std::lock_guard lock(mutex_);
  if (connect_) connect_->Success(EncodableValue(EncodableList{EncodableValue(handle), EncodableValue(state)}));
}

void EventHub::sendCommand(int64_t handle, int32_t cmd, std::vector<uint8_t> data) {
  std::lock_guard lock(mutex_);
  if (command_) {
    command_->Success(
        EncodableValue(EncodableList{EncodableValue(handle), EncodableValue(cmd), EncodableValue(std::move(data))}));
  }
}

void EventHub::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  connect_.reset();
  command_.reset();
}

}  // namespace p2p_bridge
