/*
 * Finds through the master which node serves a device, then sends wake-ups and status requests to
 * that node. A request asks the master first; its answer enters at onMasterMessage, which records
 * the node and then serves the requests waiting for that device. Reports from the nodes come back
 * through onNodeState, which tells the listener of changes only. The automatic list uses the same
 * lookup, and getOrAddNode rewrites a listed entry when the device's address differs from the
 * stored one.
 */
#include "device/wakeup/wakeup_server.h"

#include "device/wakeup/wakeup_messages.h"
#include "logging/kq_log.h"
#include "stores/preferences.h"

namespace device {
namespace {

std::string nodeKey(const std::string& ip, int port) { return ip + ":" + std::to_string(port); }

}  // namespace

WakeupServer::WakeupServer(std::string host, int port, std::string serverKey, stores::Key<std::string> listKey,
                           WakeupKeys keys, StateListener listener, std::set<std::string>& notNode)
    : host_(std::move(host)),
      port_(port),
      serverKey_(std::move(serverKey)),
      listKey_(listKey),
      keys_(std::move(keys)),
      listener_(std::move(listener)),
      notNode_(notNode) {
  // The callback captures this, so the object has to stay at one address. master_ is declared last
  // and therefore destroyed first, before the maps its callback works on.
  master_ = std::make_unique<SocketServer>(host_, port_, [this](const std::string& text) { onMasterMessage(text); });
}

WakeupServer::~WakeupServer() = default;

void WakeupServer::sendToMaster(const core::json::OrderedJson& message) { master_->send(signedFrame(message, keys_)); }

NodeClient* WakeupServer::nodeOf(const std::string& did) const {
  const auto known = deviceNodes_.find(did);
  if (known == deviceNodes_.end()) return nullptr;
  const auto node = nodes_.find(known->second);
  return node == nodes_.end() ? nullptr : node->second.get();
}

void WakeupServer::wakeup(const std::string& did) {
  sendToMaster(getDeviceInfoMessage(did));
  if (NodeClient* node = nodeOf(did)) node->wakeUp(did);
  // The id waits even when a known node was woken just above, so the master's answer wakes the
  // device again on the node it names, which may be another one.
  pendingWakeups_.insert(did);
}

void WakeupServer::getStatus(const std::string& did) {
  if (notNode_.count(did)) return;
  sendToMaster(getDeviceInfoMessage(did));
  // Unlike wakeup, a known node is asked at once and nothing waits; the id is kept for the answer
  // only when there is no node yet.
  if (NodeClient* node = nodeOf(did))
    node->getStatus(did);
  else
    pendingStatus_.insert(did);
}

void WakeupServer::onMasterMessage(const std::string& text) {
  const auto answer = readMasterAnswer(text);
  if (!answer) return;
  const std::string& did = answer->did;
  if (!answer->hasNode) {
    // The pending entries stay, so a later answer that does name a node still serves them.
    notNode_.insert(did);
    return;
  }
  NodeClient& node = getOrAddNode(answer->nodeIp, answer->nodePort, did);
  // erase returns the number removed, so a waiting request is sent once and an answer nobody
  // waited for sends nothing.
  if (pendingWakeups_.erase(did)) node.wakeUp(did);
  if (pendingStatus_.erase(did)) node.getStatus(did);
}

NodeClient& WakeupServer::getOrAddNode(const std::string& ip, int port, const std::string& did) {
  const std::string key = nodeKey(ip, port);
  // Creates an empty slot for a new address; a second device at the same "ip:port" finds the slot
  // filled and shares its connection.
  auto& slot = nodes_[key];
  if (!slot)
    slot = std::make_unique<NodeClient>(
        ip, port, keys_, [this](const std::string& reported, DeviceWakeupState state) { onNodeState(reported, state); });
  NodeClient& node = *slot;
  // Read before deviceNodes_ is overwritten below, or the log would show the new node as the old
  // one.
  const NodeClient* old = nodeOf(did);
  if (!old || old->ip() != ip) {
    const std::string oldIp = old ? old->ip() : "null";
    const std::string oldPort = old ? std::to_string(old->port()) : "null";
    KQLog::file("id:" + did + " newNode:[" + ip + ":" + std::to_string(port) + "] oldNode:[" + oldIp + ":" + oldPort +
                    "]",
                "WAKE");
  }
  // Has to come before saveAutoWakeup, which reads the address to store through nodeOf.
  deviceNodes_[did] = key;
  const auto entry = autoWakeups_.find(did);
  if (entry != autoWakeups_.end()) {
    // The empty object that saveAutoWakeup leaves for a device without a node fails this
    // comparison, so the first answer fills it in and stores the list.
    const bool same = entry->is_object() && entry->value("ip", std::string()) == ip && entry->contains("port") &&
                      entry->at("port") == port;
    if (!same) saveAutoWakeup(did);
  }
  return node;
}

void WakeupServer::onNodeState(const std::string& did, DeviceWakeupState state) {
  const auto known = states_.find(did);
  // A first report has no entry and passes; after that a repeated state ends here without reaching
  // the listener.
  if (known != states_.end() && known->second == state) return;
  states_[did] = state;
  if (listener_) listener_(did, serverKey_, state);
}

bool WakeupServer::storeList() {
  return stores::Preferences::instance().set(listKey_, core::json::dump(autoWakeups_));
}

void WakeupServer::saveAutoWakeup(const std::string& did) {
  if (const NodeClient* node = nodeOf(did)) {
    autoWakeups_[did] = core::json::OrderedJson{{"ip", node->ip()}, {"port", node->port()}};
    (void)storeList();  // a refused write keeps the list for this run
    return;
  }
  // A placeholder in memory only: this path does not store it, and the master's answer completes
  // it through getOrAddNode.
  autoWakeups_[did] = core::json::OrderedJson::object();
  sendToMaster(getDeviceInfoMessage(did));
}

void WakeupServer::removeAutoWakeup(const std::string& did) {
  if (autoWakeups_.erase(did)) (void)storeList();  // a refused write keeps the list for this run
}

bool WakeupServer::checkAutoWakeup(const std::string& did) {
  // An empty map may mean "not loaded" or "nothing listed", so the preference is read again on
  // each call while it stays empty.
  if (autoWakeups_.empty()) autoWakeup();
  return autoWakeups_.contains(did);
}

void WakeupServer::autoWakeup() {
  const auto stored = stores::Preferences::instance().get(listKey_);
  if (!stored || stored->empty()) return;
  auto list = core::json::parseOrdered(*stored);
  // A missing, empty or unreadable text leaves the list in memory as it was.
  if (!list || !list->is_object()) return;
  autoWakeups_ = std::move(*list);
  // Copied: waking a device may store the list again.
  const auto entries = autoWakeups_;
  for (const auto& [did, entry] : entries.items()) {
    // Asked for entries without a usable address too, since the answer is what supplies one.
    sendToMaster(getDeviceInfoMessage(did));
    if (!entry.is_object()) continue;
    const auto ip = entry.find("ip");
    const auto port = entry.find("port");
    if (ip == entry.end() || !ip->is_string() || port == entry.end() || !port->is_number_integer()) continue;
    const int portValue = port->get<int>();
    if (portValue < 1 || portValue > 65535) continue;
    getOrAddNode(ip->get<std::string>(), portValue, did).wakeUp(did);
  }
}

int64_t WakeupServer::getDeviceOfflineTime(const std::string& did) const {
  const NodeClient* node = nodeOf(did);
  return node ? node->offlineTime() : 0;
}

void WakeupServer::close() {
  auto retired = std::make_shared<std::map<std::string, std::unique_ptr<NodeClient>>>();
  // The swap empties nodes_ before any client closes, so a lookup made during closing finds no
  // node. The clients are handed to releaseLater instead of being destroyed here.
  retired->swap(nodes_);
  for (auto& [key, node] : *retired) node->close();
  releaseLater(std::move(retired));
  deviceNodes_.clear();
  states_.clear();
}

}  // namespace device
