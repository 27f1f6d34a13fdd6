// The wake-up layer of a session: asks the wake-up servers to wake the device or to
// report its state, keeps the device's wake state (announced to the session's
// listeners of kind void(P2PBasisDevice&, std::optional<DeviceWakeupState>)), and keeps
// a connected camera awake with a keep-alive every 5 s. Ids holding "_" (NVR channels)
// are never woken. UI thread only.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/clock.h"
#include "device/camera_device/device_layer.h"
#include "device/listener.h"
#include "device/wakeup/wakeup_state.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class P2PBasisDevice;

using WakeStateListener = Listener<P2PBasisDevice&, std::optional<DeviceWakeupState>>;

class WakeupCommand : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "WakeupCommand";
  static constexpr std::chrono::milliseconds kKeepAlive{5000};
  static constexpr const char* kKeepAliveText = "trans_cmd_string.cgi?cmd=2131&command=1&DevActiveTime=10&";

  explicit WakeupCommand(CameraDevice& session) : DeviceLayer(session) {}

  // A wake-up now and one more 3 s later (nothing for an NVR channel id).
  void requestWakeup();
  void requestWakeupOnce();
  // Asks for the state unless neither server has a node for the device.
  void requestWakeupStatus();

  const std::optional<DeviceWakeupState>& wakeupState() const { return wakeupState_; }
  // Stores a different state and tells the session's wake-state listeners.
  void setWakeupState(std::optional<DeviceWakeupState> state);

  // Registers the session's server listener exactly once (before a wake-state
  // listener joins the session).
  void registerServerListener();
  void removeServerListener();
  // The server's report for the device.
  void onServerReport(DeviceWakeupState state) { setWakeupState(state); }

  // Starts (or restarts) the keep-alive; none for chip "RJ407" without the low-power flag.
  void keepAlive(const std::string& deviceId);
  void cancelKeepAlive();
  bool keepAliveRunning() const { return keepAliveTimer_.isActive(); }
  // One keep-alive: true when the reply holds "DevActiveTime" within `replyWait`.
  QCoro::Task<bool> sendKeepAlive(std::chrono::seconds replyWait = std::chrono::seconds(5));

  // Keep-alive off, server listener removed, the id out of both auto-wake lists.
  QCoro::Task<void> tearDown() override;

 private:
  std::optional<DeviceWakeupState> wakeupState_;
  core::TimerHandle keepAliveTimer_;
};

}  // namespace device
