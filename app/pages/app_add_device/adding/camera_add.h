// Adding one camera on the add-device page: the prefix and cloud refusals, the direct
// connect with one retry, then the cloud binding or the classic add, every step in the
// add log and every attempt ending in one result entry; and the bind-success notice
// that ends the camera's voice prompt. A cancel read after every wait ends an add
// without a line of its own. Each notice keeps its own ticker; onClose ends them all.
// UI thread only.
#pragma once

#include <QObject>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "core/clock.h"
#include "pages/app_add_device/add_log.h"
#include "widgets/management/app_add_device_state.h"

namespace model {
class DeviceModel;
}

namespace pages::app_add_device {

class CameraAdd final : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kRetryDelay{2000};
  static constexpr std::chrono::milliseconds kNoticeTick{2000};
  static constexpr int kNoticeTicks = 10;

  using Refresh = std::function<QCoro::Task<void>(widgets::WiredModel)>;
  CameraAdd(widgets::AppAddDeviceState& state, AddLog& log, Refresh refresh);
  ~CameraAdd() override;

  // A camera whose name is set: the add from its refusals on.
  QCoro::Task<void> add(widgets::WiredModel device);
  // How the add-code binding of a manually entered camera left the add.
  enum class AddCodeResult { handled, fallbackAllowMqtt, fallbackSkipMqtt };
  QCoro::Task<AddCodeResult> tryAddCodeBinding(widgets::WiredModel device);
  // The cloud binding of a camera that reports it.
  QCoro::Task<void> startMqttBinding(widgets::WiredModel device);
  // Sends the bind-success command once the camera is connected, or anyway on the
  // eleventh tick.
  QCoro::Task<void> send9000ToDevice(std::string deviceId);
  void onClose();

  // Notices still waiting (tests).
  size_t pendingNotices() const { return notices_.size(); }

 private:
  struct Notice {
    core::TimerHandle timer;
    int count = 0;
  };
  bool cancelled() const { return state_.isCancelled.value(); }
  // isAddingDevices false; used by every ending after the add began.
  void endAdding() { state_.isAddingDevices.set(false); }
  void progress(const widgets::WiredModel& device, const std::string& line);
  void failure(const widgets::WiredModel& device, const std::string& line, const std::string& entry);
  QCoro::Task<void> classicAdd(widgets::WiredModel device);
  // A success of the cloud: the line, the entry, the list reloaded and the notice.
  QCoro::Task<void> finishCloudBinding(widgets::WiredModel device);
  // The end of an add the cloud accepted: the notice (`notice`, unless cancelled), then
  // the row marked added and the list reloaded.
  QCoro::Task<void> afterBinding(widgets::WiredModel device, bool notice);
  void counter(const std::shared_ptr<Notice>& notice, const std::string& userId,
               const std::shared_ptr<model::DeviceModel>& model, const std::string& area);

  widgets::AppAddDeviceState& state_;
  AddLog& log_;
  Refresh refresh_;
  std::list<std::shared_ptr<Notice>> notices_;
};

}  // namespace pages::app_add_device
