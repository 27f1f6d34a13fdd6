#include "device/commands/wakeup_command.h"

#include <QCoroTask>

#include "basedeps/durations.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/command_request.h"
#include "device/device_cgi_manager.h"
#include "device/records/record_values.h"
#include "device/wakeup/device_wakeup_server.h"
#include "logging/kq_log.h"

namespace device {
namespace {

constexpr const char* kWakeupTag = "WAKE";

bool isChannelId(const std::string& id) { return id.find('_') != std::string::npos; }

DeviceWakeUpServer::WakeListener serverListener(CameraDevice& session) {
  return DeviceWakeUpServer::WakeListener::bind(&session, &CameraDevice::_wakeupListener);
}

}  // namespace

void WakeupCommand::requestWakeup() {
  CameraDevice& device = session();
  KQLog::file("requestWakeup id:" + device.id, kWakeupTag);
  if (isChannelId(device.id)) return;
  DeviceWakeUpServer::getInstance().wakeup(device.id);
  core::Clock::instance().singleShot(basedeps::clientDuration("wakeupRepeatMs"), &device, [id = device.id] {
    DeviceWakeUpServer::getInstance().wakeup(id);
  });
}

void WakeupCommand::requestWakeupOnce() {
  KQLog::file("id:" + session().id, kWakeupTag);
  DeviceWakeUpServer::getInstance().wakeup(session().id);
}

void WakeupCommand::requestWakeupStatus() {
  const std::string& id = session().id;
  auto& server = DeviceWakeUpServer::getInstance();
  if (server.checkNotNode(id)) return;
  server.getStatus(id);
}

void WakeupCommand::setWakeupState(std::optional<DeviceWakeupState> state) {
  if (state == wakeupState_) return;
  wakeupState_ = state;
  P2PBasisDevice& device = session();
  device.notifyListeners<P2PBasisDevice&, std::optional<DeviceWakeupState>>(
      [&device, state](const WakeStateListener& listener) { listener(device, state); });
}

void WakeupCommand::registerServerListener() {
  auto& server = DeviceWakeUpServer::getInstance();
  server.removeListener(session().id, serverListener(session()));
  server.addListener(session().id, serverListener(session()));
}

void WakeupCommand::removeServerListener() {
  DeviceWakeUpServer::getInstance().removeListener(session().id, serverListener(session()));
}

void WakeupCommand::keepAlive(const std::string& deviceId) {
  auto& cache = DeviceCgiManager::getInstance();
  const auto chip = cache.getICType(deviceId);
  const auto lowPowerText = cache.getSupportLowpower(deviceId);
  const int lowPower = lowPowerText ? parseInt(*lowPowerText).value_or(0) : 0;
  if (chip == "RJ407" && lowPower == 0) return;
  keepAliveTimer_.cancel();
  CameraDevice* device = &session();
  keepAliveTimer_ = core::Clock::instance().repeating(kKeepAlive, device, [device] {
    if (auto* layer = device->layer<WakeupCommand>()) layer->sendKeepAlive();  // a tick never waits for another
  });
}

void WakeupCommand::cancelKeepAlive() { keepAliveTimer_.cancel(); }

QCoro::Task<bool> WakeupCommand::sendKeepAlive(std::chrono::seconds replyWait) {
  CommandRequest options;
  options.replyWait = replyWait;
  auto pending = requestMap(session(), kKeepAliveText, transCmdFilter("cmd=2131;", "cmd=2131;"), options);
  const auto map = co_await std::move(pending);
  co_return map && map->contains("DevActiveTime");
}

QCoro::Task<void> WakeupCommand::tearDown() {
  cancelKeepAlive();
  removeServerListener();
  DeviceWakeUpServer::getInstance().removeAutoWakeup(session().id);
  co_return;
}

}  // namespace device
