/*
 * Applies stalls and drops to devices and undoes drops later from a timer thread. stall and drop
 * resolve the id to devices, then act on the P2P server, the media stall switch and the device's
 * own fault state; a camera behind an NVR has no server call of its own and gets the media switch
 * instead. drop also queues an action in due_, which run executes when its time comes. mutex_
 * guards due_, downUntil_ and stopped_.
 */
#include "link_faults.h"

#include "media/media_stall.h"
#include "nvr/nvr_state.h"

namespace camsim {

using nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

LinkFaults::LinkFaults(const Fixture& fixture, p2p::DeviceServer& server, Dispatcher& dispatcher,
                       sim::JsonLinesLog& log)
    : fixture_(fixture), server_(server), dispatcher_(dispatcher), log_(log), thread_([this] { run(); }) {}

LinkFaults::~LinkFaults() { stop(); }

void LinkFaults::stop() {
  {
    std::lock_guard lock(mutex_);
    // A second call returns at once, so the destructor can follow an explicit stop. Actions still
    // queued are never run.
    if (stopped_) return;
    stopped_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::vector<std::shared_ptr<Device>> LinkFaults::named(const std::string& deviceId, std::string* error) const {
  if (deviceId == kEveryDevice) return fixture_.devices;
  if (auto device = fixture_.find(deviceId)) return {device};
  *error = "unknown device \"" + deviceId + "\"";
  return {};
}

// Cameras are matched by object identity, not by id, so the NVR must hold the same Device object
// as the caller.
std::shared_ptr<Device> LinkFaults::nvrOf(const Device& camera) const {
  for (const auto& nvr : fixture_.devices)
    for (const auto& [chn, channel] : nvr->channels())
      if (channel.get() == &camera) return nvr;
  return nullptr;
}

void LinkFaults::pushHeartOf(const Device& camera) {
  if (auto nvr = nvrOf(camera)) (void)dispatcher_.push(nvr->id(), nvr::heartReply(*nvr));
}

void LinkFaults::log(const std::string& deviceId, const char* fault, int64_t ms) {
  ordered_json entry{{"event", "link_fault"}, {"device", deviceId}, {"fault", fault}};
  // The default of -1 leaves "ms" out; a duration of 0 is still logged.
  if (ms >= 0) entry["ms"] = ms;
  log_.write(entry);
}

bool LinkFaults::stall(const std::string& deviceId, bool stalled, std::string* error) {
  const auto devices = named(deviceId, error);
  if (devices.empty()) return false;
  const bool everyDevice = deviceId == kEveryDevice;
  // The empty id stands for the whole service here, so the loop below skips the server call per
  // device.
  if (everyDevice) (void)server_.setLinkStalled("", stalled);
  for (const auto& device : devices) {
    const bool channelCamera = nvrOf(*device) != nullptr;
    if (!everyDevice && !channelCamera) (void)server_.setLinkStalled(device->id(), stalled);
    media::setLinkStalled(device->id(), stalled);
    // A dropped device keeps that state through a stall or a resume; the drop's own timer clears
    // it.
    if (device->linkFault() != Device::LinkFault::dropped)
      device->setLinkFault(stalled ? Device::LinkFault::stalled : Device::LinkFault::none);
  }
  log(deviceId, stalled ? "stalled" : "resumed");
  return true;
}

bool LinkFaults::drop(const std::string& deviceId, std::chrono::milliseconds duration, std::string* error) {
  const auto devices = named(deviceId, error);
  if (devices.empty()) return false;
  const bool everyDevice = deviceId == kEveryDevice;
  const auto until = Clock::now() + duration;
  if (everyDevice) (void)server_.dropLink("", duration);
  std::vector<std::shared_ptr<Device>> channelCameras;
  {
    std::lock_guard lock(mutex_);
    // Recorded before the fault states are set, so an earlier drop's timer that checks from now on
    // sees the new end time.
    for (const auto& device : devices) downUntil_[device.get()] = until;
  }
  for (const auto& device : devices) {
    device->setLinkFault(Device::LinkFault::dropped);
    if (nvrOf(*device)) {
      channelCameras.push_back(device);
      media::setLinkStalled(device->id(), true);
      pushHeartOf(*device);
    } else if (!everyDevice) {
      (void)server_.dropLink(device->id(), duration);
    }
  }
  log(deviceId, "dropped", duration.count());
  // With 10 s drops at 0 s and 5 s, the first action finds an end of 15 s, later than its own 10
  // s, and leaves the device off; the second brings it back. The server was given the duration
  // itself, so no server call is made here.
  at(until, [this, deviceId, devices, channelCameras, until] {
    // A later drop of the same device keeps it off until its own time is up.
    auto isBack = [&](const std::shared_ptr<Device>& device) {
      std::lock_guard lock(mutex_);
      return downUntil_[device.get()] <= until;
    };
    for (const auto& device : devices)
      if (isBack(device)) device->setLinkFault(Device::LinkFault::none);
    for (const auto& camera : channelCameras) {
      if (!isBack(camera)) continue;
      media::setLinkStalled(camera->id(), false);
      pushHeartOf(*camera);
    }
    log(deviceId, "back");
  });
  return true;
}

void LinkFaults::at(Clock::time_point when, std::function<void()> action) {
  {
    std::lock_guard lock(mutex_);
    due_.emplace(when, std::move(action));
  }
  // Wakes run even if it is already waiting: the new action may be due before the one it waits
  // for.
  changed_.notify_all();
}

void LinkFaults::run() {
  std::unique_lock lock(mutex_);
  while (!stopped_) {
    if (due_.empty()) {
      changed_.wait(lock);
      continue;
    }
    const auto next = due_.begin()->first;
    if (Clock::now() < next) {
      changed_.wait_until(lock, next);
      continue;
    }
    auto action = std::move(due_.begin()->second);
    due_.erase(due_.begin());
    // The action runs unlocked because drop's action takes mutex_ itself and would deadlock
    // otherwise. It was moved out and erased first, so new entries can be queued meanwhile.
    lock.unlock();
    action();
    lock.lock();
  }
}

}  // namespace camsim
