// The battery element of a device row: the battery picture for the level and charging
// state, a blank square while the low-battery flash hides it or no level is known, and
// no space at all when the device shows no battery. Every build of a low battery that
// is not charging asks its page's row logic (ListBatteryLogic under the tag of the
// page state, "AppDeviceState") for the flash.
#pragma once

#include <memory>
#include <string>

#include "widgets/controls/get_widget_view.h"

namespace model {
class DeviceModel;
}

namespace widgets {

class AppDeviceState;
class ListBatteryLogic;

class ListBattery final : public GetWidgetView<ListBatteryLogic, AppDeviceState> {
  Q_OBJECT
 public:
  static constexpr int kPictureSide = 24;

  explicit ListBattery(std::shared_ptr<model::DeviceModel> model, QWidget* parent = nullptr);

  bool isShown() const { return shown_; }
  // The picture shown now; empty for the blank square.
  const std::string& picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();

  std::shared_ptr<model::DeviceModel> model_;
  bool shown_ = false;
  int inset_ = 0;
  std::string picture_;
};

}  // namespace widgets
