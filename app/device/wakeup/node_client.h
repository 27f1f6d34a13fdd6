// The client's connection to one node of a wake-up server, shared by every device the
// node holds. "register" goes out once, when the object is made (not after the
// connection reconnects).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "device/wakeup/socket_server.h"
#include "device/wakeup/wakeup_signing.h"
#include "device/wakeup/wakeup_state.h"

namespace device {

class NodeClient {
 public:
  using StateListener = std::function<void(const std::string& did, DeviceWakeupState state)>;

  NodeClient(std::string ip, int port, WakeupKeys keys, StateListener listener);
  ~NodeClient();
  NodeClient(const NodeClient&) = delete;
  NodeClient& operator=(const NodeClient&) = delete;

  void wakeUp(const std::string& did);
  void getStatus(const std::string& did);
  void close();

  const std::string& ip() const { return ip_; }
  int port() const { return port_; }
  // Seconds since 1970 of the last "offline" or "LBS" status answer; 0 until one came.
  int64_t offlineTime() const { return offlineTime_; }

 private:
  void onMessage(const std::string& text);
  void sendMessage(const core::json::OrderedJson& message);

  std::string ip_;
  int port_;
  WakeupKeys keys_;
  StateListener listener_;
  int64_t offlineTime_ = 0;
  std::unique_ptr<SocketServer> connection_;
};

}  // namespace device
