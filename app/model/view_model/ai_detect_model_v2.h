// Second-generation AI detection: one parameter set per target (human, vehicle,
// pet) or area item (package, nearby area), read from the device's parameter map
// (names to text values). The package and nearby-area models keep a polygon of up
// to six points as device-space texts (anchors) and as a drawing-space area map.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/result.h"
#include "core/rx.h"
#include "model/view_model/model_json_writer.h"

namespace model {

using AnchorPoint = std::map<std::string, std::string>;  // {"x": text, "y": text}

class AIDetectModelV2 {
 public:
  AIDetectModelV2() = default;
  AIDetectModelV2(const AIDetectModelV2&) = delete;
  AIDetectModelV2& operator=(const AIDetectModelV2&) = delete;
  virtual ~AIDetectModelV2() = default;

  static double yTransformToDraw(double y);
};

class AIHumanModel : public AIDetectModelV2 {
 public:
  core::Rx<std::optional<bool>> aiDetectionHumanEnable;
  core::Rx<std::optional<int64_t>> aiDetectionHumanSensitivity;
  core::Rx<std::optional<bool>> aiDetectionHumanFrame;
  core::Rx<std::optional<bool>> aiDetectionHumanTrack;
  core::Rx<std::optional<bool>> aiDetectionHumanAlarmSound;
  core::Rx<std::optional<int64_t>> aiDetectionHumanAlarmSoundVolume;
  core::Rx<std::optional<bool>> aiDetectionHumanAlarmLight;

  static core::Result<std::shared_ptr<AIHumanModel>> fromJson(const Json& params);
};

class AICarModel : public AIDetectModelV2 {
 public:
  core::Rx<std::optional<bool>> aiDetectionCarEnable;
  core::Rx<std::optional<int64_t>> aiDetectionCarSensitivity;

  static core::Result<std::shared_ptr<AICarModel>> fromJson(const Json& params);
};

class AIPetModel : public AIDetectModelV2 {
 public:
  core::Rx<std::optional<bool>> aiDetectionPetEnable;
  core::Rx<std::optional<int64_t>> aiDetectionPetSensitivity;

  static core::Result<std::shared_ptr<AIPetModel>> fromJson(const Json& params);
};

class AreaPackageModel : public AIDetectModelV2 {
 public:
  core::Rx<std::optional<bool>> aiDetectionPackageEnable;
  core::Rx<std::optional<int64_t>> aiDetectionPackageSensitivity;
  core::RxList<AnchorPoint> aiDetectionPackageAnchor;
  OrderedJson packageAreaMap = OrderedJson::object();

  static core::Result<std::shared_ptr<AreaPackageModel>> fromJson(const Json& params);
};

class AreaNearbyModel : public AIDetectModelV2 {
 public:
  core::Rx<std::optional<bool>> aiDetectionAreaEnable;
  core::Rx<std::optional<int64_t>> aiDetectionAreaType;
  core::Rx<std::optional<bool>> aiDetectionAreaAlarmSound;
  core::Rx<std::optional<int64_t>> aiDetectionAreaAlarmSoundVolume;
  core::Rx<std::optional<bool>> aiDetectionAreaAlarmLight;
  core::RxList<AnchorPoint> aiDetectionAreaAnchor;
  OrderedJson nearbyAreaMap = OrderedJson::object();

  static core::Result<std::shared_ptr<AreaNearbyModel>> fromJson(const Json& params);
};

}  // namespace model
