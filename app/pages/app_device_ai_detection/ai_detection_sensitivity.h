// The sensitivity level of an AI detection (0..2): the level shown, the preview while
// the slider's thumb moves, and the save on release. A release compares with the level
// the detection held before the move (read from or confirmed by the camera), never the
// preview: the starting level sends nothing, and a refused level goes back to it.
#pragma once

#include <QCoroTask>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "pages/app_device_ai_detection/ai_detection_catalogue.h"

namespace model {
class DeviceModel;
}

namespace pages {

class AppDeviceAiDetectionLogic;

class AiDetectionSensitivity {
 public:
  using DevicePtr = std::shared_ptr<model::DeviceModel>;

  explicit AiDetectionSensitivity(AppDeviceAiDetectionLogic& logic) : logic_(logic) {}

  static int _safeSensitivity(int64_t level);
  // The level the detection holds (not the preview).
  int detectionSensitivity(const DesktopAiDetectionItem& item) const;
  // The level the card shows: the preview while the thumb moves, else the held level.
  int shownSensitivity(const DesktopAiDetectionItem& item) const;
  void updateDetectionSensitivityDraft(const DesktopAiDetectionItem& item, int level);
  QCoro::Task<void> setDetectionSensitivity(DesktopAiDetectionItem item, int level);

 private:
  QCoro::Task<void> setLegacySensitivity(model::AiType type, int level);
  QCoro::Task<void> setV2DetectionSensitivity(DesktopAiDetectionItem item, int level);
  QCoro::Task<void> setVehicleSensitivity(int level);
  void _syncV2Sensitivity(const DevicePtr& device, DesktopAiDetectionKind kind, int level);
  void _syncVehicleSensitivity(const DevicePtr& device, int level);

  AppDeviceAiDetectionLogic& logic_;
  std::map<std::string, int> preview_;  // by item id, while a thumb moves
  std::optional<int> vehicleBeforeMove_;
};

}  // namespace pages
