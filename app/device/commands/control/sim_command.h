// The SIM choice of a camera with two SIM slots: "trans_cmd_string.cgi" cmd 4119
// (1 the dual-SIM switch, 2 one slot's information, 3 the current SIM, 4 a new
// choice). A layer of the session. UI thread only.
#pragma once

#include <optional>

#include "device/camera_device/device_layer.h"
#include "device/reply_map.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class SimCommand : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "SimCommand";
  explicit SimCommand(CameraDevice& session) : DeviceLayer(session) {}

  // Whether "double_sim_switch" is "1"; false when no reply came, none when the write
  // was refused.
  QCoro::Task<std::optional<bool>> queryDoubleSimSwitch();
  // The reply maps ("result", "sim", "iccid", "operator", "signal", "auto" ...), or none.
  QCoro::Task<std::optional<ReplyMap>> queryDoubleSimInfo(int sim);
  QCoro::Task<std::optional<ReplyMap>> queryCurrentSim();
  // True when the reply's "sim" is `sim`.
  QCoro::Task<bool> modifyCurrentSim(int sim);
};

}  // namespace device
