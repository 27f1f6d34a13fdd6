// The low-battery flash of the device rows: for 10 seconds a 1-second timer toggles the
// model's isBatteryIconFlash (hidden on odd ticks, shown on even ones) and ends with the
// picture shown. At most one sequence runs per model: a row rebuilt while its model
// flashes joins the running sequence instead of starting a second timer. A sequence
// keeps no reference to its model and ends at its next tick once the model is gone;
// destroying the owner cancels every sequence.
#pragma once

#include <map>
#include <memory>

#include "core/clock.h"

namespace model {
class DeviceModel;
}

namespace widgets {

class BatteryFlashSequences {
 public:
  static constexpr int kTicks = 10;

  BatteryFlashSequences() = default;
  ~BatteryFlashSequences();
  BatteryFlashSequences(const BatteryFlashSequences&) = delete;
  BatteryFlashSequences& operator=(const BatteryFlashSequences&) = delete;

  // Starts a sequence on the model unless one is running for it; true when it started.
  bool start(const std::shared_ptr<model::DeviceModel>& model);
  bool isRunning(const model::DeviceModel& model) const;

 private:
  struct Sequence {
    std::weak_ptr<model::DeviceModel> model;
    int count = 0;
    core::TimerHandle timer;
  };
  void tick(const model::DeviceModel* key);
  void finish(const model::DeviceModel* key);

  // Keyed by the model's address; an entry whose model is gone is never matched (its
  // weak reference is checked), so a new model at the same address starts afresh.
  std::map<const model::DeviceModel*, Sequence> running_;
};

}  // namespace widgets
