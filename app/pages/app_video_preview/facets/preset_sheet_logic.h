// The preset sheet's side of the live page controller.
#pragma once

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

  virtual std::shared_ptr<model::DeviceModel> getPresetTargetDevice() const = 0;
  virtual std::optional<std::string> getPresetUid() const = 0;
  virtual void ensurePresetPositionList() = 0;
  virtual std::optional<QString> getPresetFilePath(const QString& documentsFolder, int position) const = 0;
};

}  // namespace pages
