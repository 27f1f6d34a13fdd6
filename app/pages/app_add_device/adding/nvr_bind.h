// Adding recorders on the add-device page. The LAN binding asks the cloud's recorder
// binding service every 5 s (at most one request in flight) for up to 90 s, treats 403
// as "not ready" for the first 60 s, lets the account list decide at the end, and
// pauses for the password dialog when the service says the password was changed. The
// direct add logs in to a recorder over P2P, binds it on the recorder itself, polls
// its binding result every second and finds it in the account. Every step after a
// wait reads again whether the binding ended and whether the user cancelled; a reply
// of a binding that has ended writes nothing. The part owns both tickers and ends them
// in onClose. UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/clock.h"
#include "pages/app_add_device/add_log.h"
#include "widgets/management/app_add_device_state.h"

namespace model {
class DeviceModel;
}

namespace pages::app_add_device {

class NvrBind final : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kTick{1000};
  static constexpr int kRequestEvery = 5;
  static constexpr int kNotReadyUntil = 60;
  static constexpr int kLastTick = 90;
  static constexpr std::chrono::milliseconds kPollTick{1000};
  static constexpr int kFindFromTick = 20;
  static constexpr std::chrono::milliseconds kLookAgain{500};

  using Refresh = std::function<QCoro::Task<void>(widgets::WiredModel)>;
  NvrBind(widgets::AppAddDeviceState& state, AddLog& log, Refresh refresh);
  ~NvrBind() override;

  // The LAN binding of a found recorder whose name and bind password are set; ends
  // when the binding does (success, failure, cancel or the page's close). The dialog
  // it may open goes over `context`'s window.
  QCoro::Task<void> newBindNVRDevice(widgets::WiredModel device, QWidget* context);
  // The direct add of a recorder entered by hand.
  QCoro::Task<void> addDeviceNVRDirectly(widgets::WiredModel device);
  // Ends the LAN binding (the add log's cancel).
  void endBinding();
  void onClose();

  // For tests.
  bool bindingFinished() const { return finished_; }
  int counter() const { return counter_; }
  bool polling() const { return bindTimer_.isActive(); }
  bool requestInFlight() const { return requesting_; }

 signals:
  void bindingEnded();

 private:
  bool stale(uint64_t run) const { return run != run_ || finished_ || state_.isCancelled.value(); }
  void progress(const widgets::WiredModel& device, const std::string& line);
  void failure(const widgets::WiredModel& device, const std::string& line, const std::string& entry);

  // The LAN binding.
  void timeOut();
  void tick();
  QCoro::Task<void> requestAddDevice(widgets::WiredModel device);
  QCoro::Task<void> listVerdict(widgets::WiredModel device, uint64_t run, const char* missingKey);
  QCoro::Task<void> _completeNewBindNvrSuccess(widgets::WiredModel device);
  void _completeNewBindNvrFailure(const widgets::WiredModel& device, const std::string& logText,
                                  const std::string& entryText);
  void _finishNewBindNvr();
  void _pauseNewBindNvrForPassword();
  QCoro::Task<void> inputNewPswWhenPswModified(widgets::WiredModel device);
  // Throws nothing: a list that cannot be loaded counts as not found.
  QCoro::Task<bool> reloadAndFind(std::string deviceId);

  // The direct add.
  std::string processErrorResult(const std::string& result);
  void startPoll(const widgets::WiredModel& device);
  QCoro::Task<void> getBindingResult(widgets::WiredModel device);
  QCoro::Task<void> findDevice(widgets::WiredModel device);
  QCoro::Task<void> uploadInfo(std::shared_ptr<model::DeviceModel> found, widgets::WiredModel device);

  widgets::AppAddDeviceState& state_;
  AddLog& log_;
  Refresh refresh_;

  widgets::WiredModel current_;
  QPointer<QWidget> context_;
  core::TimerHandle newBindTimer_;
  int counter_ = 0;
  bool requesting_ = false;
  bool finished_ = true;
  // Grows with every ended binding, so a late reply of an earlier one is told apart.
  uint64_t run_ = 0;

  core::TimerHandle bindTimer_;
  int pollTicks_ = 0;
  bool asking_ = false;
  bool finding_ = false;
  std::string newPsw_;
};

}  // namespace pages::app_add_device
