// The upper half of the add-device page as logic: the LAN search with its 30-second
// countdown and its no-change monitor (probe again every 5 s, stop 15 s after the last
// new device), the found-device handler with its public-record query, the filter, the
// column sort and the selection for the batch add. Registered as
// app_add_device::TopTitleLogic under the page state's tag. Answers come from any
// machine on the network: one search lists at most kMaxFoundDevices, asks the cloud
// about at most kMaxPublicQueries at once, and skips ids that cannot name a device.
// UI thread only.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/clock.h"
#include "device/lan_search/device_search.h"
#include "widgets/management/app_add_device_state.h"

namespace pages::app_add_device {

class TopTitleLogic final : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "app_add_device::TopTitleLogic";
  static constexpr int kSearchSeconds = 30;
  static constexpr int kProbeEverySeconds = 5;
  static constexpr int kQuietSeconds = 15;
  static constexpr size_t kMaxFoundDevices = 256;
  static constexpr size_t kMaxPublicQueries = 4;

  explicit TopTitleLogic(widgets::AppAddDeviceState& state);
  ~TopTitleLogic() override;

  // The buttons "搜索" and "终止搜索".
  void searchClicked();
  void stopClicked();

  void startWiredSearchDevice();
  void stopWiredSearchDevice();
  void startTimer();
  void stopTimer();
  void startWiredNetWorkSearchDevice();
  bool cancelWiredNetWorkSearchDevice();

  std::vector<widgets::WiredModel> filterDevicesByType(const std::string& filter) const;
  void filterDevices(const std::string& filter);
  void toggleSort(const std::string& key);
  std::vector<widgets::WiredModel> getDisplayDevices() const;

  void toggleSelected(const std::string& id);
  void unselectAllDevices();
  void selectAllUnaddedDevices();
  bool hasUnaddedDevices() const;
  bool areAllUnaddedDevicesSelected() const;
  // After a successful add: the row gets the added bit and leaves the selection.
  void markAdded(const std::string& id);

  // One search answer (the sockets' callback).
  void onFound(const device::SearchResult& result);

  // Ends the timers, the sockets and the pending cloud questions.
  void onClose();

  const device::SearchSockets& sockets() const { return sockets_; }
  size_t publicQueriesInFlight() const { return public_in_flight_; }

 private:
  void countdownTick();
  void monitorTick();
  void startNoChangeMonitor();
  void stopNoChangeMonitor();
  void askNextPublicRecords();
  QCoro::Task<void> queryPublicRecord(std::string id, int search);
  void setDeviceState(const std::string& id, int bits);

  widgets::AppAddDeviceState& state_;
  device::SearchSockets sockets_;
  std::set<std::string> seen_;
  core::TimerHandle timer_;           // the countdown
  core::TimerHandle no_change_timer_;
  std::optional<QDateTime> last_device_added_time_;
  size_t last_device_count_ = 0;
  bool cap_logged_ = false;
  int search_ = 0;  // counts searches: a late public record of an earlier one is dropped
  std::deque<std::string> public_waiting_;
  size_t public_in_flight_ = 0;
  bool closed_ = false;
};

}  // namespace pages::app_add_device
