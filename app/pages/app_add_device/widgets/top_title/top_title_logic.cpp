#include "pages/app_add_device/widgets/top_title/top_title_logic.h"

#include <algorithm>

#include "cloud_api/app_web_api/app_web_api.h"
#include "core/coro.h"
#include "logging/kq_log.h"
#include "pages/app_add_device/found_devices.h"
#include "platform/user_manager.h"
#include "stores/key_parts.h"

namespace pages::app_add_device {
namespace top_title_logic {
namespace {

using namespace std::chrono_literals;
using widgets::WiredModel;

// Whether the public record names an owner: the cloud answers an unbound device with
// null, an empty text or 0.
bool namesOwner(const nlohmann::ordered_json& admin) {
  if (admin.is_string()) return !admin.get<std::string>().empty();
  if (admin.is_number_integer()) return admin.get<int64_t>() != 0;
  return !admin.is_null();
}

// The public record's owner against the signed-in user: the cloud sends the id as a
// number or as a text.
bool isOwner(const nlohmann::ordered_json& admin, int64_t userId) {
  if (admin.is_number_integer()) return admin.get<int64_t>() == userId;
  if (admin.is_string()) return admin.get<std::string>() == std::to_string(userId);
  return false;
}

}  // namespace
}  // namespace top_title_logic

using namespace top_title_logic;

TopTitleLogic::TopTitleLogic(widgets::AppAddDeviceState& state) : state_(state) {}

TopTitleLogic::~TopTitleLogic() { onClose(); }

void TopTitleLogic::onClose() {
  closed_ = true;
  timer_.cancel();
  stopNoChangeMonitor();
  public_waiting_.clear();
  device::DeviceSearch::stopSearchCameraFromAdapters(sockets_);
  sockets_.clear();
}

void TopTitleLogic::searchClicked() {
  state_.timeSec.set(kSearchSeconds);
  startWiredSearchDevice();
  startTimer();
}

void TopTitleLogic::stopClicked() {
  stopWiredSearchDevice();
  stopTimer();
}

void TopTitleLogic::startWiredSearchDevice() {
  state_.isSearch.set(true);
  state_.selectedDeviceIds.set({});
  startWiredNetWorkSearchDevice();
}

void TopTitleLogic::stopWiredSearchDevice() {
  state_.isSearch.set(false);
  (void)cancelWiredNetWorkSearchDevice();
}

void TopTitleLogic::startTimer() {
  state_.isSearch.set(true);
  timer_.cancel();
  timer_ = core::Clock::instance().repeating(1s, this, [this] { countdownTick(); });
}

void TopTitleLogic::stopTimer() { timer_.cancel(); }

void TopTitleLogic::countdownTick() {
  if (state_.timeSec.value() != 0) {
    state_.timeSec.set(state_.timeSec.value() - 1);
    return;
  }
  timer_.cancel();
  stopWiredSearchDevice();
  state_.isSearch.set(false);
}

void TopTitleLogic::startWiredNetWorkSearchDevice() {
  if (closed_) return;
  ++search_;
  seen_.clear();
  cap_logged_ = false;
  public_waiting_.clear();
  state_.devices.clear();
  state_.filteredDevices.clear();
  last_device_added_time_ = core::Clock::instance().now();
  last_device_count_ = 0;
  startNoChangeMonitor();
  // A search still open is replaced by the new one.
  device::DeviceSearch::stopSearchCameraFromAdapters(sockets_);
  sockets_ = device::DeviceSearch::searchCameraFromAdapters([this](const device::SearchResult& result) { onFound(result); });
}

bool TopTitleLogic::cancelWiredNetWorkSearchDevice() {
  stopNoChangeMonitor();
  if (!sockets_.empty()) {
    device::DeviceSearch::stopSearchCameraFromAdapters(sockets_);
    sockets_.clear();
  }
  return true;
}

void TopTitleLogic::startNoChangeMonitor() {
  stopNoChangeMonitor();
  no_change_timer_ = core::Clock::instance().repeating(1s, this, [this] { monitorTick(); });
}

void TopTitleLogic::stopNoChangeMonitor() { no_change_timer_.cancel(); }

void TopTitleLogic::monitorTick() {
  if (!last_device_added_time_) return;
  const qint64 seconds = last_device_added_time_->secsTo(core::Clock::instance().now());
  if (seconds % kProbeEverySeconds == 0 && !sockets_.empty()) device::DeviceSearch::refreshSearchFromAdapters(sockets_);
  if (seconds >= kQuietSeconds && state_.devices.size() == last_device_count_ && state_.isSearch.value()) {
    stopWiredSearchDevice();
    stopTimer();
  }
}

void TopTitleLogic::onFound(const device::SearchResult& result) {
  if (closed_ || seen_.count(result.deviceId) != 0) return;
  if (!stores::isValidKeyPart(result.deviceId)) return;  // the id names stored values of the device
  if (seen_.size() >= kMaxFoundDevices) {
    if (!cap_logged_) {
      KQLog::warn("LAN search: more than " + std::to_string(kMaxFoundDevices) + " devices answered; the rest are left out",
                  "添加设备");
      cap_logged_ = true;
    }
    return;
  }
  seen_.insert(result.deviceId);
  const bool added = accountIds(state_.deviceList).count(result.deviceId) != 0;
  state_.devices.add(wiredModelFrom(result, static_cast<int>(state_.devices.size()) + 1, added));
  filterDevices(state_.currentFilter.value());
  last_device_added_time_ = core::Clock::instance().now();
  last_device_count_ = state_.devices.size();
  public_waiting_.push_back(result.deviceId);
  askNextPublicRecords();
}

void TopTitleLogic::askNextPublicRecords() {
  while (!closed_ && public_in_flight_ < kMaxPublicQueries && !public_waiting_.empty()) {
    std::string id = std::move(public_waiting_.front());
    public_waiting_.pop_front();
    ++public_in_flight_;
    core::launch(queryPublicRecord(std::move(id), search_), "add device public record");
  }
}

QCoro::Task<void> TopTitleLogic::queryPublicRecord(std::string id, int search) {
  auto self = core::guard(this);
  const auto user = platform::UserManager::getInstance().currentUser();
  std::optional<cloud_api::HttpAnswer> answer;
  if (user) {
    try {
      answer = co_await cloud_api::AppWebApi::getInstance()->requestDevicePublic(user->id, user->authKey, id);
    } catch (const std::exception& error) {
      KQLog::file("requestDevicePublic " + id + " failed: " + error.what(), "API");
    }
  }
  CORE_GUARD_OR_RETURN(self);
  --public_in_flight_;
  if (answer) {
    KQLog::file("requestDevicePublic " + id + " " + std::to_string(answer->statusCode) + " " + answer->data.dump(), "API");
    if (answer->statusCode == 200 && answer->data.is_object() && search == search_) {
      const auto admin = answer->data.find("admin");
      if (admin != answer->data.end() && namesOwner(*admin))
        setDeviceState(id, isOwner(*admin, user->id) ? (WiredModel::bound | WiredModel::boundToMe) : WiredModel::bound);
    }
  }
  askNextPublicRecords();
}

void TopTitleLogic::setDeviceState(const std::string& id, int bits) {
  state_.devices.update([&](std::vector<WiredModel>& devices) {
    for (WiredModel& device : devices)
      if (device.id == id) device.state |= bits;
  });
  filterDevices(state_.currentFilter.value());
}

std::vector<widgets::WiredModel> TopTitleLogic::filterDevicesByType(const std::string& filter) const {
  return app_add_device::filterDevicesByType(state_.devices.value(), accountIds(state_.deviceList), filter,
                                             state_.currentSortKey.value(), state_.isSortAscending.value());
}

void TopTitleLogic::filterDevices(const std::string& filter) { state_.filteredDevices.assign(filterDevicesByType(filter)); }

void TopTitleLogic::toggleSort(const std::string& key) {
  if (key == state_.currentSortKey.value()) {
    state_.isSortAscending.set(!state_.isSortAscending.value());
  } else {
    state_.currentSortKey.set(key);
    state_.isSortAscending.set(true);
  }
  filterDevices(state_.currentFilter.value());
}

std::vector<widgets::WiredModel> TopTitleLogic::getDisplayDevices() const {
  if (state_.filteredDevices.empty() && state_.currentFilter.value() == "all") return state_.devices.value();
  return state_.filteredDevices.value();
}

void TopTitleLogic::toggleSelected(const std::string& id) {
  state_.selectedDeviceIds.update([&](std::set<std::string>& ids) {
    if (!ids.erase(id)) ids.insert(id);
  });
}

void TopTitleLogic::unselectAllDevices() { state_.selectedDeviceIds.set({}); }

void TopTitleLogic::selectAllUnaddedDevices() {
  std::set<std::string> ids;
  for (const WiredModel& device : state_.filteredDevices.value())
    if (isDeviceAddable(device)) ids.insert(device.id);
  state_.selectedDeviceIds.set(std::move(ids));
}

bool TopTitleLogic::hasUnaddedDevices() const {
  const auto& devices = state_.filteredDevices.value();
  return std::any_of(devices.begin(), devices.end(), [](const WiredModel& device) { return isDeviceAddable(device); });
}

bool TopTitleLogic::areAllUnaddedDevicesSelected() const {
  if (!hasUnaddedDevices()) return false;
  const auto& selected = state_.selectedDeviceIds.value();
  const auto& devices = state_.filteredDevices.value();
  return std::all_of(devices.begin(), devices.end(),
                     [&](const WiredModel& device) { return !isDeviceAddable(device) || selected.count(device.id) != 0; });
}

void TopTitleLogic::markAdded(const std::string& id) {
  const auto& devices = state_.devices.value();
  if (std::any_of(devices.begin(), devices.end(), [&](const WiredModel& device) { return device.id == id; })) {
    setDeviceState(id, WiredModel::added);
  }
  if (state_.selectedDeviceIds.value().count(id) != 0) {
    state_.selectedDeviceIds.update([&](std::set<std::string>& ids) { ids.erase(id); });
  }
}

}  // namespace pages::app_add_device
