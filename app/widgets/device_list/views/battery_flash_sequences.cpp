#include "device_list/views/battery_flash_sequences.h"

#include <chrono>

#include "model/view_model/device_model.h"

namespace widgets {

using namespace std::chrono_literals;

BatteryFlashSequences::~BatteryFlashSequences() {
  for (auto& [key, sequence] : running_) sequence.timer.cancel();
}

bool BatteryFlashSequences::start(const std::shared_ptr<model::DeviceModel>& model) {
  if (!model) return false;
  const model::DeviceModel* key = model.get();
  if (const auto found = running_.find(key); found != running_.end()) {
    if (!found->second.model.expired()) return false;
    finish(key);  // a model that died at this address before its sequence ticked
  }
  Sequence& sequence = running_[key];
  sequence.model = model;
  sequence.timer = core::Clock::instance().repeating(1s, nullptr, [this, key] { tick(key); });
  return true;
}

bool BatteryFlashSequences::isRunning(const model::DeviceModel& model) const {
  const auto found = running_.find(&model);
  return found != running_.end() && !found->second.model.expired();
}

void BatteryFlashSequences::tick(const model::DeviceModel* key) {
  const auto found = running_.find(key);
  if (found == running_.end()) return;
  Sequence& sequence = found->second;
  const std::shared_ptr<model::DeviceModel> model = sequence.model.lock();
  if (!model) {
    finish(key);
    return;
  }
  ++sequence.count;
  if (sequence.count >= kTicks) {
    model->isBatteryIconFlash.set(false);
    finish(key);
    return;
  }
  model->isBatteryIconFlash.set(sequence.count % 2 == 1);
}

void BatteryFlashSequences::finish(const model::DeviceModel* key) {
  const auto found = running_.find(key);
  if (found == running_.end()) return;
  found->second.timer.cancel();
  running_.erase(found);
}

}  // namespace widgets
