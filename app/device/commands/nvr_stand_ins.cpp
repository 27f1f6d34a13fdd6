#include "device/commands/nvr_stand_ins.h"

#include <string>

#include "device/camera_device/camera_device.h"
#include "logging/kq_log.h"

namespace device {

void WakeupCommandnvr::connectNVRDevice() { KQLog::file("connectNVRDevice " + session().id, "P2P"); }

void WakeupCommandnvr::keepAliveBynvr(int time) {
  heartbeat_ = true;
  KQLog::file("keepAliveBynvr " + session().id + " time " + std::to_string(time), "P2P");
}

void WakeupCommandnvr::cancelKeepAliveBynvr() {
  heartbeat_ = false;
  KQLog::file("cancelKeepAliveBynvr " + session().id, "P2P");
}

void WakeupCommandnvr::devInfoBynvr() { KQLog::file("devInfoBynvr " + session().id, "P2P"); }

}  // namespace device
