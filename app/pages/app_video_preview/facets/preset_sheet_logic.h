// The preset sheet's side of the live page controller.
#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <string>

namespace model {
class DeviceModel;
}

namespace pages {

class PresetSheetLogic {
 public:
  static constexpr const char* kTypeName = "PresetSheetLogic";
  virtual ~PresetSheetLogic() = default;

  // The selected camera, or the selected channel of the selected NVR; none without.
  virtual std::shared_ptr<model::DeviceModel> getPresetTargetDevice() const = 0;
  // The id the preset pictures are kept under (the NVR channel's "<nvr>_<n>").
  virtual std::optional<std::string> getPresetUid() const = 0;
  // Makes the target's position list five entries long (from `presetValue`).
  virtual void ensurePresetPositionList() = 0;
  virtual std::optional<QString> getPresetFilePath(const QString& documentsFolder, int position) const = 0;

  virtual void onClickPresetEditButton() = 0;
  virtual void onClickKanshouEdit() = 0;
  virtual QCoro::Task<void> onClickPresetItem(int slot) = 0;
  virtual QCoro::Task<void> onClickCruiseButton() = 0;
  virtual QCoro::Task<void> onClickVerticalButton() = 0;
  virtual QCoro::Task<void> onClickHorizontalButton() = 0;
  virtual QCoro::Task<void> onClickPtzAdjust() = 0;
};

}  // namespace pages
