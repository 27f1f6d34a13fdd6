// One card of the device-recording device list, for a camera or an NVR host: the round
// picture (an NVR host's avatar; a camera's replay cover "local_<id>.jpg" from its cover
// folder, else a recordings icon) with a ring while connecting and the item's colour dot
// while selected; the name; the recording state, network and battery icons and the id;
// a camera's tick or a host's fold button; the menu or, while an on-line device
// connects, a ring. Under an unfolded NVR host its channel rows. The card is built again
// whenever what it shows changes.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "pages/app_loca_play/local_device_list/local_device_row_rules.h"

class QCheckBox;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace model {
class DeviceDesktop;
}

namespace pages {

class AppLocalPlayLogic;
class CoalescedCall;
class LiveCoverPicture;
class LocalChannelList;

class LocalDeviceRow final : public QWidget {
  Q_OBJECT
 public:
  // `paneWidth` is the pane's width, where the file panel slides in.
  LocalDeviceRow(AppLocalPlayLogic& controller, std::shared_ptr<model::DeviceDesktop> entry,
                 std::function<double()> paneWidth, QWidget* parent = nullptr);

  const local_play::DeviceRowFacts& facts() const { return facts_; }
  QCheckBox* check() const { return check_; }
  QToolButton* foldButton() const { return fold_; }
  QToolButton* menuButton() const { return menuButton_; }
  LiveCoverPicture* cover() const { return cover_; }
  LocalChannelList* channels() const { return channels_; }
  // The row menu as it would open now (the caller owns it).
  QMenu* buildMenu(QWidget* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildCard();
  QWidget* buildAvatar();
  QWidget* buildTitle();
  QWidget* buildTrailing();
  void tap();

  AppLocalPlayLogic& controller_;
  std::shared_ptr<model::DeviceDesktop> entry_;
  std::function<double()> paneWidth_;
  bool isNvrHost_ = false;
  int recordingState_ = 1;
  local_play::DeviceRowFacts facts_;
  QVBoxLayout* layout_;
  CoalescedCall* rebuildCall_;
  QWidget* card_ = nullptr;
  QCheckBox* check_ = nullptr;
  QToolButton* fold_ = nullptr;
  QToolButton* menuButton_ = nullptr;
  LiveCoverPicture* cover_ = nullptr;
  LocalChannelList* channels_ = nullptr;
};

}  // namespace pages
