#include "event_hub.h"

namespace p2p_bridge {

using engine::EncodableList;
using engine::EncodableValue;

void EventHub::setSink(Stream stream, std::unique_ptr<engine::EventSink> sink) {
  std::lock_guard lock(_mutex);
  if (_closed) return;
  (stream == Stream::Connect ? _connect : _command) = std::move(sink);
}

void EventHub::sendConnect(int64_t handle, int32_t state) {
  std::lock_guard lock(_mutex);
  if (_connect) _connect->Success(EncodableValue(EncodableList{EncodableValue(handle), EncodableValue(state)}));
}

void EventHub::sendCommand(int64_t handle, int32_t cmd, std::vector<uint8_t> data) {
  std::lock_guard lock(_mutex);
  if (_command) {
    _command->Success(
        EncodableValue(EncodableList{EncodableValue(handle), EncodableValue(cmd), EncodableValue(std::move(data))}));
  }
}

void EventHub::close() {
  std::lock_guard lock(_mutex);
  _closed = true;
  _connect.reset();
  _command.reset();
}

}  // namespace p2p_bridge
