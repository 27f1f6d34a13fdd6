// Small feature records the per-device model creates with itself: the baby-care
// detection settings and the pet-feeder state, and the baby-care record the device
// list sets later.
#pragma once

#include <QDateTime>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/rx.h"

namespace model {

// The settings of one baby-care detection (noise or cry); each value absent at first.
struct SettingsItemModel {
  core::Rx<std::optional<bool>> switchFlag;
  core::Rx<std::optional<int64_t>> sensitivity;
  core::Rx<std::optional<int64_t>> interval;
};

struct BabyCareModel {
  std::optional<QDateTime> startTime;
};

// A pet of the feeder's list (no fields here).
struct PetModel {};

struct PetFeederRxModel {
  core::Rx<std::optional<std::string>> chartModelShowPetId;
  core::RxList<std::shared_ptr<PetModel>> petList;
  core::Rx<int64_t> cardType{0};
};

}  // namespace model
