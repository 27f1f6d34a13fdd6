/*
 * Keeps one replaceable instance behind getInstance() and fans each request out to both servers.
 * Reports come back through the callback built in the constructor; onServerState() filters them,
 * stores the result and then runs the device's listeners. The merged state and the server that
 * last set it are kept side by side, because the next report is judged against both. A reference
 * from getInstance() must not be kept, since a reload or the end of the application replaces the
 * object behind it.
 */
#include "device/wakeup/device_wakeup_server.h"

#include <QCoreApplication>
#include <algorithm>

#include "device/device_cgi_manager.h"

namespace device {
namespace {

// The spec's port that names the Wi-Fi server's no-node set.
constexpr int kWifiServerPort = 32320;

// Shared rather than unique ownership, because releaseLater() takes the old instance over as a
// shared_ptr<void>.
std::shared_ptr<DeviceWakeUpServer>& current() {
  static std::shared_ptr<DeviceWakeUpServer> instance;
  return instance;
}

// Empty until setSettings() or the first getInstance() fills it. It outlives the instances, so a
// reload reuses the same settings.
std::optional<WakeupSettings>& configured() {
  static std::optional<WakeupSettings> settings;
  return settings;
}

// Set once the application object has begun to end.
bool& applicationEnded() {
  static bool ended = false;
  return ended;
}

// Run by the application object as it ends, while Qt still works: the servers close
// their sockets and timers then, not among the static destructors after Qt is gone.
void closeWithTheApplication() {
  // Set before the instance goes, so that a getInstance() call made during its destruction builds
  // one without servers.
  applicationEnded() = true;
  // Destroyed when this function returns, not through releaseLater(), which would need another
  // turn of the event loop.
  std::shared_ptr<DeviceWakeUpServer> ending = std::move(current());
  current().reset();
}

}  // namespace

DeviceWakeUpServer& DeviceWakeUpServer::getInstance() {
  if (!current()) {
    // A static initializer runs once, so reloads do not register the exit routine again.
    static const bool closesWithTheApplication = [] {
      qAddPostRoutine(closeWithTheApplication);
      return true;
    }();
    (void)closesWithTheApplication;
    if (!configured()) configured() = WakeupSettings::fromEnvironment();
    // Once the application has ended, an instance without servers answers the last
    // callers (sessions torn down at exit): nothing is sent any more.
    current().reset(applicationEnded() ? new DeviceWakeUpServer() : new DeviceWakeUpServer(*configured()));
  }
  return *current();
}

DeviceWakeUpServer& DeviceWakeUpServer::reloadAagin() {
  dropInstance();
  return getInstance();
}

// The running instance keeps what it was built with; reloadAagin() puts new settings into effect.
void DeviceWakeUpServer::setSettings(WakeupSettings settings) { configured() = std::move(settings); }

void DeviceWakeUpServer::dropInstance() {
  // The old instance may be the caller (a listener): it goes on the next turn.
  releaseLater(std::move(current()));
  current().reset();
}

DeviceWakeUpServer::DeviceWakeUpServer(const WakeupSettings& settings) : wifiPort_(settings.wifiPort) {
  masterHost_ = settings.masterHost(DeviceCgiManager::getInstance().getRegionByCode("userid").value_or(""));
  // One callback serves both servers; the server key it passes on is how onServerState() tells
  // them apart.
  auto listener = [this](const std::string& did, const std::string& serverKey, DeviceWakeupState state) {
    onServerState(did, serverKey, state);
  };
  wifi_ = std::make_unique<WakeupServer>(masterHost_, settings.wifiPort, kWifiKey, stores::keys::wifiWakeKey,
                                         settings.keys(), listener, wifiNotNode_);
  mobile_ = std::make_unique<WakeupServer>(masterHost_, settings.mobilePort, kMobileKey, stores::keys::mobileWakeKey,
                                           settings.keys(), listener, mobileNotNode_);
}

// With both pointers null, requests do nothing and the optional queries return none.
DeviceWakeUpServer::DeviceWakeUpServer() : wifiPort_(0) {}

// The server pointers are declared last and so destroyed first, while the maps their callback uses
// still exist.
DeviceWakeUpServer::~DeviceWakeUpServer() = default;

// Skips absent servers, so callers need no check of their own.
template <typename Call>
void DeviceWakeUpServer::forEachServer(Call call) {
  for (WakeupServer* server : {wifi_.get(), mobile_.get()})
    if (server) call(*server);
}

void DeviceWakeUpServer::close() {
  forEachServer([](WakeupServer& server) { server.close(); });
  listeners_.clear();
  merged_.clear();
  lastServer_.clear();
}

void DeviceWakeUpServer::wakeup(const std::string& did) {
  forEachServer([&did](WakeupServer& server) { server.wakeup(did); });
}

void DeviceWakeUpServer::getStatus(const std::string& did) {
  forEachServer([&did](WakeupServer& server) { server.getStatus(did); });
}

// The configured port counts as well as the fixed one: with wifiPort_ at 40000, both 32320 and
// 40000 pick the Wi-Fi set and 32321 picks the mobile one.
std::set<std::string>& DeviceWakeUpServer::notNodeSet(int port) {
  return port == kWifiServerPort || port == wifiPort_ ? wifiNotNode_ : mobileNotNode_;
}

// An entry in one set is not enough; both servers must lack a node for the device.
bool DeviceWakeUpServer::checkNotNode(const std::string& did) const {
  return wifiNotNode_.count(did) && mobileNotNode_.count(did);
}

// The cast only reaches the shared port rule in notNodeSet(); the set is read, not changed.
bool DeviceWakeUpServer::hasNotNode(int port, const std::string& did) const {
  return const_cast<DeviceWakeUpServer*>(this)->notNodeSet(port).count(did) > 0;
}

void DeviceWakeUpServer::addNotNode(int port, const std::string& did) { notNodeSet(port).insert(did); }

// The same listener added twice is stored and called twice, and one removeListener() takes away
// one entry.
void DeviceWakeUpServer::addListener(const std::string& did, const WakeListener& listener) {
  const auto state = merged_.find(did);
  if (state != merged_.end()) listener(did, state->second);
  std::erase_if(listeners_[did], [](const WakeListener& l) { return !l.alive(); });  // owners gone
  listeners_[did].push_back(listener);
}

// The device's list stays in the map even when it becomes empty, so onServerState() goes on
// merging reports and a later listener still gets the latest state at once.
void DeviceWakeUpServer::removeListener(const std::string& did, const WakeListener& listener) {
  const auto list = listeners_.find(did);
  if (list == listeners_.end()) return;
  auto& entries = list->second;
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [&listener](const WakeListener& l) { return l.identity() == listener.identity(); });
  if (found != entries.end()) entries.erase(found);
}

// Reports for a device that has no list are dropped unmerged. The server that set the merged state
// may raise or lower it, the other one may only raise it. With states ranked 1 to 3: A reports 2,
// merged is 2; B reports 1, ignored; B reports 3, merged is 3 and B is now the last server; A
// reports 2, ignored; B reports 1, merged is 1.
void DeviceWakeUpServer::onServerState(const std::string& did, const std::string& serverKey, DeviceWakeupState state) {
  const auto list = listeners_.find(did);
  if (list == listeners_.end()) return;
  const auto merged = merged_.find(did);
  if (merged != merged_.end()) {
    // A repeat also leaves lastServer_ alone, so the server that first brought the state keeps the
    // right to lower it.
    if (merged->second == state) return;
    const auto last = lastServer_.find(did);
    if (last != lastServer_.end() && last->second != serverKey && state < merged->second) return;
  }
  // Stored before the calls below, so a listener that asks mergedState() sees the new state.
  merged_[did] = state;
  lastServer_[did] = serverKey;
  const auto listeners = list->second;  // a listener may add or remove listeners
  for (const auto& listener : listeners) listener(did, state);
}

std::optional<DeviceWakeupState> DeviceWakeUpServer::mergedState(const std::string& did) const {
  const auto found = merged_.find(did);
  if (found == merged_.end()) return std::nullopt;
  return found->second;
}

void DeviceWakeUpServer::saveAutoWakeup(const std::string& did) {
  forEachServer([&did](WakeupServer& server) { server.saveAutoWakeup(did); });
}

void DeviceWakeUpServer::removeAutoWakeup(const std::string& did) {
  forEachServer([&did](WakeupServer& server) { server.removeAutoWakeup(did); });
}

// Only the Wi-Fi list is asked, although saving and removing go to both servers.
std::optional<bool> DeviceWakeUpServer::checkAutoWakeup(const std::string& did) {
  if (!wifi_) return std::nullopt;
  return wifi_->checkAutoWakeup(did);
}

std::optional<int64_t> DeviceWakeUpServer::getDeviceOfflineTime(const std::string& did) const {
  if (!mobile_) return std::nullopt;
  return mobile_->getDeviceOfflineTime(did);
}

}  // namespace device
