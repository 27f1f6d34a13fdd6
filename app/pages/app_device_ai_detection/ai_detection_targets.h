// What an AI detection looks for and draws: the targets of the legacy area and line
// rules and of the V2 area detection (person 1, vehicle 2, pet 4; none at all is
// refused with "至少选择一个侦测目标" and nothing is sent), the target frame of the
// legacy rules, and the V2 human framing and tracking.
#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>

#include "model/view_model/ai_type.h"

namespace model {
class AIHumanModel;
class DeviceModel;
}  // namespace model

namespace pages {

class AppDeviceAiDetectionLogic;

class AiDetectionTargets {
 public:
  using DevicePtr = std::shared_ptr<model::DeviceModel>;

  explicit AiDetectionTargets(AppDeviceAiDetectionLogic& logic) : logic_(logic) {}

  // A target not given keeps the chip's shown state.
  QCoro::Task<void> setTargetType(model::AiType type, std::optional<bool> person, std::optional<bool> car,
                                  std::optional<bool> pet);
  QCoro::Task<void> setV2AreaTargetType(std::optional<bool> person, std::optional<bool> car, std::optional<bool> pet);

  static bool supportsTargetFrame(model::AiType type);
  bool isTargetFrameEnabled(model::AiType type) const;
  QCoro::Task<void> setTargetFrameEnabled(model::AiType type, bool enabled);

  bool isV2HumanFrameEnabled() const;
  bool isV2HumanTrackEnabled() const;
  QCoro::Task<void> setV2HumanFrameEnabled(bool enabled);
  QCoro::Task<void> setV2HumanTrackEnabled(bool enabled);

  // The mask of the chips, with the given targets in place of theirs.
  int64_t maskOf(std::optional<bool> person, std::optional<bool> car, std::optional<bool> pet) const;

 private:
  QCoro::Task<std::shared_ptr<model::AIHumanModel>> _ensureV2HumanModelLoaded(DevicePtr device);
  QCoro::Task<void> setV2HumanFlag(bool frame, bool enabled);

  AppDeviceAiDetectionLogic& logic_;
};

}  // namespace pages
