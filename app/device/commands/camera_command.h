// The administration layer of a camera session: restart, factory reset, name, admin
// password, clock and zone, account verification, binding, push registration,
// firmware download, on-screen clock and date format, lens switch, app version. Its
// status query runs the creation pass, which gives the session exactly the feature
// sub-commands its status record calls for (feature_slots.def). UI thread only.
//
// Free texts (names, passwords, tokens, accounts, binding bodies) go into the command
// unchanged; one holding "&", "#", CR, LF or NUL is never written and the operation
// answers false.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "device/camera_device/device_layer.h"
#include "device/commands/feature_command.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

struct StatusResult;
class LightCommand;
class RedBlueLightCommand;
class SirenCommand;
class LedCommand;

enum class FeatureSlot {
#define FEATURE_SLOT(slot, cls) slot,
#include "device/commands/feature_slots.def"
#undef FEATURE_SLOT
  count
};
inline constexpr size_t kFeatureSlotCount = static_cast<size_t>(FeatureSlot::count);

class CameraCommand : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "CameraCommand";
  explicit CameraCommand(CameraDevice& session);
  ~CameraCommand() override;

  // The status query of the status layer, then the creation pass on its record, then
  // for firmware "63." a siren mode that is on is switched off.
  QCoro::Task<std::shared_ptr<StatusResult>> getStatus(bool useCache, std::optional<int> currentChns = std::nullopt,
                                                       std::chrono::seconds timeInterval = std::chrono::seconds(1));
  // The creation pass: fills each empty slot whose row matches. A flag that should be
  // a number but is not makes its row not match (the value is logged).
  void cameraCommand(const StatusResult& status);

  QCoro::Task<bool> reboot();
  QCoro::Task<bool> restoreFactory();
  QCoro::Task<bool> setDeviceName(std::string name);
  QCoro::Task<bool> updateAdminPassword(std::string password, int userId);
  // The camera's zone (seconds west) and clock (Unix seconds) as the parameters gave
  // them; none when unknown. True without a request when the camera is within 7 s and
  // in the computer's zone; false (nothing written) for values that are not numbers.
  QCoro::Task<bool> updateDateTime(std::optional<std::string> timeZone, std::optional<std::string> clock);
  QCoro::Task<bool> authentication(int64_t accountId, std::string token);
  QCoro::Task<bool> set_ipc_bindSuc(std::string area, std::string userId);
  QCoro::Task<bool> set_ipc_binding(std::string bindingBody);
  QCoro::Task<bool> updatePushUser();
  // True when the camera takes the download, false when it refuses it; none when no
  // answer came (the link dropped or the wait ran out): the camera may never have seen it.
  QCoro::Task<std::optional<bool>> updateFirmware(std::string server, std::string file);
  QCoro::Task<bool> get12HourMode();
  QCoro::Task<bool> set12HourMode(int mode);
  QCoro::Task<bool> changeDateTimeType(int value);
  QCoro::Task<bool> changeCameraLensManualZoom(std::string ctrl);
  QCoro::Task<bool> setAppVersionOemId(std::string oemCode, std::string appVersion);

  int osd12HourMode = 0;

  FeatureCommand* slot(FeatureSlot which) const { return slots_[static_cast<size_t>(which)].get(); }
  LightCommand* lightCommand() const;
  RedBlueLightCommand* redBlueLightCommand() const;
  SirenCommand* sirenCommand() const;
  LedCommand* ledCommand() const;

  // The public time server the camera's clock follows ("ntp_svr").
  static void setTimeServer(std::string host);
  static const std::string& timeServer();

 private:
  QCoro::Task<bool> read12HourMode(std::string text, std::string command);

  std::array<std::unique_ptr<FeatureCommand>, kFeatureSlotCount> slots_;
};

}  // namespace device
