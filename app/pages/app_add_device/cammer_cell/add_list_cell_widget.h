// One row of the add-device list (60 high): the selection box, the place in the shown
// list, the device's texts (scrolling when too long, "长按复制" after a 2 s hover, a
// long press copies), "添加" and the status tags.
#pragma once

#include <QWidget>
#include <chrono>

#include "widgets/management/app_add_device_state.h"

class QCheckBox;
class QPushButton;

namespace pages {
class AddDeviceCellLogic;
}

namespace pages::app_add_device {

class AddListCell final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 60;

  AddListCell(AddDeviceCellLogic& logic, widgets::WiredModel model, int order, QWidget* parent = nullptr);

  const widgets::WiredModel& model() const { return model_; }
  int order() const { return order_; }
  QCheckBox* checkBox() const { return check_; }
  QPushButton* addButton() const { return add_; }
  // The tag texts shown, untranslated keys.
  const std::vector<const char*>& tags() const { return tags_; }

 private:
  AddDeviceCellLogic& logic_;
  widgets::WiredModel model_;
  int order_;
  QCheckBox* check_ = nullptr;
  QPushButton* add_ = nullptr;
  std::vector<const char*> tags_;
};

// The status tags of a device, in the order shown (untranslated keys with their colour).
struct StatusTag {
  const char* key;
  uint32_t colour;
};
std::vector<StatusTag> statusTags(const widgets::WiredModel& model, uint32_t primary);

}  // namespace pages::app_add_device
