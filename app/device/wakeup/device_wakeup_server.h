// The process-wide entry to the two wake-up servers (Wi-Fi and mobile): forwards every
// request to both, merges their state reports into one DeviceWakeupState per device
// and calls the listeners registered for that device, keeps the no-node sets and the
// persisted automatic wake-up lists. Everything runs on the event loop. The instance
// ends with the application object (its servers close while Qt still runs).
#pragma once

#include <QObject>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "device/listener.h"
#include "device/wakeup/wakeup_server.h"
#include "device/wakeup/wakeup_settings.h"
#include "device/wakeup/wakeup_state.h"

namespace device {

class DeviceWakeUpServer : public QObject {
 public:
  using WakeListener = Listener<const std::string&, DeviceWakeupState>;

  static constexpr const char* kWifiKey = "WIFI_WAKE_KEY";
  static constexpr const char* kMobileKey = "MOBILE_WAKE_KEY";

  // The current instance, built on first use with the settings of setSettings (by
  // default WakeupSettings::fromEnvironment()).
  static DeviceWakeUpServer& getInstance();
  // Drops the current instance and builds a new one: fresh servers, no listeners,
  // states or no-node entries; the master follows the account's region.
  static DeviceWakeUpServer& reloadAagin();
  // The settings of the instances built from now on.
  static void setSettings(WakeupSettings settings);
  // Drops the current instance without building another (end of the app, tests).
  static void dropInstance();

  ~DeviceWakeUpServer() override;

  // Closes every node connection of both servers and forgets the listeners, the
  // merged states and the last servers. The no-node sets and the lists stay.
  void close();
  void wakeup(const std::string& did);
  void getStatus(const std::string& did);

  bool checkNotNode(const std::string& did) const;
  // 32320: the Wi-Fi server's set; any other port: the mobile server's.
  bool hasNotNode(int port, const std::string& did) const;
  void addNotNode(int port, const std::string& did);

  // Called at once when a merged state is known, then on every change, until the
  // listener's owner is destroyed (device::Listener) or it is removed.
  void addListener(const std::string& did, const WakeListener& listener);
  void removeListener(const std::string& did, const WakeListener& listener);

  void saveAutoWakeup(const std::string& did);
  void removeAutoWakeup(const std::string& did);
  // Whether the Wi-Fi server's list holds the device (loading the list, and waking
  // every listed device, when it is empty); none without the Wi-Fi server.
  std::optional<bool> checkAutoWakeup(const std::string& did);
  // The offline time the mobile server's node of the device reported (0 when none);
  // none without the mobile server.
  std::optional<int64_t> getDeviceOfflineTime(const std::string& did) const;

  const std::string& masterHost() const { return masterHost_; }
  std::optional<DeviceWakeupState> mergedState(const std::string& did) const;

 private:
  explicit DeviceWakeUpServer(const WakeupSettings& settings);
  DeviceWakeUpServer();  // without servers
  void onServerState(const std::string& did, const std::string& serverKey, DeviceWakeupState state);
  std::set<std::string>& notNodeSet(int port);
  template <typename Call>
  void forEachServer(Call call);

  int wifiPort_;
  std::string masterHost_;
  std::set<std::string> wifiNotNode_;
  std::set<std::string> mobileNotNode_;
  std::map<std::string, std::vector<WakeListener>> listeners_;
  std::map<std::string, DeviceWakeupState> merged_;
  std::map<std::string, std::string> lastServer_;
  std::unique_ptr<WakeupServer> wifi_;
  std::unique_ptr<WakeupServer> mobile_;
};

}  // namespace device
