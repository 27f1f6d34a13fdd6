// One wake-up server (Wi-Fi or mobile): its master connection, the node connections
// keyed "ip:port" and shared by their devices, the pending wake-ups and status
// requests waiting for the master's answer, its own last state per device and the
// persisted automatic wake-up list.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/json_util.h"
#include "device/wakeup/node_client.h"
#include "device/wakeup/socket_server.h"
#include "device/wakeup/wakeup_state.h"
#include "stores/key_catalog.h"

namespace device {

struct MasterAnswer;

class WakeupServer {
 public:
  using StateListener = std::function<void(const std::string& did, const std::string& serverKey, DeviceWakeupState)>;

  // `notNode`: the owner's no-node set of this server; it outlives the server.
  // `listKey`: the preference that holds the automatic wake-up list.
  WakeupServer(std::string host, int port, std::string serverKey, stores::Key<std::string> listKey, WakeupKeys keys,
               StateListener listener, std::set<std::string>& notNode);
  ~WakeupServer();
  WakeupServer(const WakeupServer&) = delete;
  WakeupServer& operator=(const WakeupServer&) = delete;

  void wakeup(const std::string& did);
  void getStatus(const std::string& did);
  void saveAutoWakeup(const std::string& did);
  void removeAutoWakeup(const std::string& did);
  // Loads the stored list first when the map is empty (waking every listed device);
  // whether the list holds the device.
  bool checkAutoWakeup(const std::string& did);
  // Loads the stored list and wakes every device in it.
  void autoWakeup();
  // The offline time of the device's node; 0 without a node.
  int64_t getDeviceOfflineTime(const std::string& did) const;
  // Closes the node connections and forgets the nodes and the own states.
  void close();

  int port() const { return port_; }
  const std::string& serverKey() const { return serverKey_; }

 private:
  void sendToMaster(const core::json::OrderedJson& message);
  void onMasterMessage(const std::string& text);
  void onNodeState(const std::string& did, DeviceWakeupState state);
  NodeClient& getOrAddNode(const std::string& ip, int port, const std::string& did);
  NodeClient* nodeOf(const std::string& did) const;
  [[nodiscard]] bool storeList();

  std::string host_;
  int port_;
  std::string serverKey_;
  stores::Key<std::string> listKey_;
  WakeupKeys keys_;
  StateListener listener_;
  std::set<std::string>& notNode_;
  std::map<std::string, std::unique_ptr<NodeClient>> nodes_;  // "ip:port"
  std::map<std::string, std::string> deviceNodes_;            // device id -> "ip:port"
  std::map<std::string, DeviceWakeupState> states_;
  std::set<std::string> pendingWakeups_;
  std::set<std::string> pendingStatus_;
  core::json::OrderedJson autoWakeups_ = core::json::OrderedJson::object();
  std::unique_ptr<SocketServer> master_;
};

}  // namespace device
