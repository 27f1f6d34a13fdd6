// One row of the device-management list: a painted card (its border in the primary
// colour while selected) with the avatar (a ring over it while connecting), the name
// (bold while selected, a group mark for a shared device), the status chip, network and
// battery icons and the id; at its end a spinner while the device is reported online
// but neither connected nor shared, else an NVR's unfold button and the menu. An
// unfolded NVR shows its channel rows under the tile (the height animated over 600 ms).
// The firmware cover lies over the whole card. The row follows what it shows.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "core/subscription.h"

class QHBoxLayout;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model

namespace pages {
class ClockHeightAnimator;
}

namespace pages::app_device_manage {

class FirmwareUpgradeMask;
class TheRightLogic;

class DeviceManageRow final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTileHeight = 68;
  static constexpr std::chrono::milliseconds kLongPress{500};
  static constexpr std::chrono::milliseconds kChannelAnimation{600};

  DeviceManageRow(TheRightLogic& logic, std::shared_ptr<model::DeviceDesktop> entry, int index,
                  QWidget* parent = nullptr);
  ~DeviceManageRow() override;

  bool isSelected() const;
  QToolButton* menuButton() const { return menu_button_; }
  QToolButton* foldButton() const { return fold_button_; }
  bool showsSpinner() const { return spinner_ != nullptr; }
  QWidget* channelList() const { return channels_; }
  FirmwareUpgradeMask* firmwareMask() const { return mask_; }
  // The menu of the row as it would open now (its one item, "removeDevice").
  QMenu* buildMenu();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void listenToValues();
  void rebuildTile();
  void rebuildChannels();
  void openMenu();

  TheRightLogic& logic_;
  std::shared_ptr<model::DeviceDesktop> entry_;
  std::shared_ptr<model::DeviceModel> model_;
  int index_;
  QVBoxLayout* layout_;
  QWidget* tile_ = nullptr;
  QWidget* channels_;
  ClockHeightAnimator* channel_height_;
  FirmwareUpgradeMask* mask_;
  QToolButton* menu_button_ = nullptr;
  QToolButton* fold_button_ = nullptr;
  QWidget* spinner_ = nullptr;
  std::vector<core::Subscription> listeners_;
  core::TimerHandle long_press_;
  bool long_pressed_ = false;
};

// One channel row under an unfolded NVR.
class ManageChannelRow final : public QWidget {
  Q_OBJECT
 public:
  ManageChannelRow(TheRightLogic& logic, std::shared_ptr<model::DeviceDesktop> entry, int index,
                   std::shared_ptr<model::DeviceModel> channel, QWidget* parent = nullptr);

  int channel() const { return channel_number_; }
  QMenu* buildMenu();
  QToolButton* menuButton() const { return menu_button_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void select();

  TheRightLogic& logic_;
  std::shared_ptr<model::DeviceDesktop> entry_;
  int index_;
  std::shared_ptr<model::DeviceModel> channel_;
  int channel_number_;
  std::string id_text_;
  bool offline_;
  bool hovered_ = false;
  QToolButton* menu_button_;
};

}  // namespace pages::app_device_manage
