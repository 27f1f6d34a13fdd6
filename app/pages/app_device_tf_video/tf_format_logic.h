// The card's format and the tab's one poll timer: the card-status poll (every 3 s while
// the card reports neither "0", "1" nor "2") and the format poll (1 s ticks, progress 1 %
// a tick, the status asked every 3rd tick once the format command returned, done at
// once when the card is usable again and failed after 95 s). A refused format command
// and a card reported missing after the format are failures.
#pragma once

#include <QCoroTask>
#include <chrono>

#include "core/clock.h"
#include "pages/app_device_tf_video/tf_video_host.h"

namespace pages {

class TfFormatLogic {
 public:
  static constexpr const char* kTypeName = "TfFormatLogic";
  static constexpr std::chrono::seconds kStatusInterval{3};
  static constexpr std::chrono::seconds kFormatTick{1};
  static constexpr std::chrono::milliseconds kOutcomeDelay{500};
  static constexpr std::chrono::milliseconds kOutcomeShown{2000};
  static constexpr int kProgressLimit = 95;

  explicit TfFormatLogic(TfVideoHost& host) : host_(host) {}

  // After the view's confirmation: formats the selected camera's card and follows it.
  QCoro::Task<void> tfFormat();
  // (Re)starts the card-status poll.
  void refreshGetTFStatus();
  // Stops and forgets the poll and a pending outcome.
  void onClose();

  bool pollRunning() const { return _timer.isActive(); }
  // The poll or a pending outcome is waiting on the clock.
  bool timerPending() const { return _timer.isActive() || outcome_.isActive(); }

 private:
  void formatTick();
  void finish(bool success);
  void askStatus(const std::shared_ptr<model::DeviceModel>& device) const;

  TfVideoHost& host_;
  core::TimerHandle _timer;
  core::TimerHandle outcome_;
  std::weak_ptr<model::DeviceModel> formatted_;
  int _countNumber = 0;
  bool _startGet = false;
  bool commandFailed_ = false;
};

}  // namespace pages
