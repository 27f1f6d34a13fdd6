// The role through which each found-device row (AddListCell) reaches the add-device
// page: its state, the selection and the add. Registered as AddDeviceCellLogic under
// the page state's tag.
#pragma once

#include <QCoroTask>
#include <optional>
#include <string>

#include "widgets/management/app_add_device_state.h"

class QWidget;

namespace pages {

class AddDeviceCellLogic {
 public:
  static constexpr const char* kTypeName = "AddDeviceCellLogic";
  virtual ~AddDeviceCellLogic() = default;

  virtual widgets::AppAddDeviceState& cellState() = 0;
  virtual void toggleSelected(const std::string& id) = 0;
  // Adds one device; the row's "添加" starts it. `context` is where the log dialog opens.
  virtual QCoro::Task<void> onAddClick(widgets::WiredModel device, QWidget* context) = 0;

  // Not empty and exactly 11 decimal digits.
  static bool isChinaPhoneNumber(const std::optional<std::string>& text);
};

}  // namespace pages
