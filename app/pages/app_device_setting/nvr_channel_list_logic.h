// The NVR host's cameras on the settings page: the channels that hold a camera (from
// the store's cached channel models), the add-camera dialog with the NVR's automatic
// adding switched on while it shows (again every 10 s on the clock, "nvrAutoAddRepeatMs"
// of the configuration's durations, basedeps/durations.h), the page's reload
// on every NVR refresh event meanwhile, and the help sheet for cameras not found. The
// timer and both subscriptions exist only while the dialog is open.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/subscription.h"
#include "pages/app_device_setting/app_device_setting_state.h"

class QWidget;

namespace pages {

class NvrChannelListLogic final : public QObject {
  Q_OBJECT
 public:
  struct Actions {
    std::function<QCoro::Task<void>()> reload;                         // the page's data load
    std::function<void(std::shared_ptr<model::DeviceModel>)> rename;   // the name dialog
    std::function<QCoro::Task<void>(int64_t)> remove;                  // a channel's removal
  };
  static constexpr int64_t kUnknownChannelCount = 10;

  NvrChannelListLogic(AppDeviceSettingState& state, Actions actions);
  ~NvrChannelListLogic() override;

  // cnlModelList: the shown NVR's cached channels that hold a camera, in channel order.
  void getCnlModelList();
  // How many channels the store keeps for the shown NVR (10 when it keeps none).
  int64_t cachedChannelCount() const;
  // The add-camera dialog when the NVR is connected, else the off-line toast.
  QCoro::Task<void> goAddChild(QWidget* context);
  QCoro::Task<void> showAddNvrChannelDialog(QWidget* context);
  QCoro::Task<void> autoAdd();
  void nvrListen();
  QCoro::Task<void> showNoFindDevice(QWidget* context);
  void rename(const std::shared_ptr<model::DeviceModel>& channel) const;
  void remove(int64_t channel) const;

  bool isAdding() const { return timer.isActive(); }
  bool isListening() const { return _refreshSubscription1.active() || _refreshSubscription2.active(); }

 private:
  std::shared_ptr<model::DeviceModel> shownNvr() const;
  // After the dialog closed, however it closed.
  void stopAdding(const std::shared_ptr<model::DeviceModel>& nvr);

  AppDeviceSettingState& state_;
  Actions actions_;
  core::TimerHandle timer;
  bool dialogOpen_ = false;
  std::shared_ptr<model::DeviceModel> dialogNvr_;  // the NVR the open dialog adds to
  core::Subscription _refreshSubscription1;
  core::Subscription _refreshSubscription2;
};

// What the channel views build from a list: the entries, their on-line states and covers
// (names follow their entries in place). The page's reload refills the list on every NVR
// keep-alive; a view rebuilds only when this changed, so a tap is never lost to a
// rebuild between press and release.
struct ShownChannel {
  const model::DeviceModel* entry;
  int onLine;
  std::optional<std::string> cover;
  bool operator==(const ShownChannel&) const = default;
};
std::vector<ShownChannel> shownChannels(const std::vector<std::shared_ptr<model::DeviceModel>>& entries);

}  // namespace pages
