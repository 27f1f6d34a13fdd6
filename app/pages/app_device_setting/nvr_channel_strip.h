// The NVR host's channel strip on the settings page: a rounded box with the cameras
// of the channel list as cards (a round picture and the name as a marquee; a card
// does nothing when clicked), the add tile ("添加子设备", which opens the add-camera
// dialog) and the count "设备<listed>/<channels>". The strip scrolls sideways and can be
// dragged (an open hand over it, a closed hand while dragging); with no camera the row
// is centred around the add tile.
#pragma once

#include <QWidget>
#include <memory>

#include "core/rx.h"
#include "pages/app_device_setting/nvr_channel_list_logic.h"

class QHBoxLayout;
class QScrollArea;

namespace model {
class DeviceModel;
}

namespace pages {

class NvrChannelListLogic;
class AppDeviceSettingState;

class NvrChannelStrip final : public QWidget {
  Q_OBJECT
 public:
  NvrChannelStrip(NvrChannelListLogic& logic, AppDeviceSettingState& state);

  // A drag of the strip is under way.
  core::Rx<bool> _dragging{false};
  QScrollArea* strip() const { return scroll_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  QWidget* channelCard(const std::shared_ptr<model::DeviceModel>& entry, int width) const;
  QWidget* addTile();
  QWidget* countBox() const;
  int wantedCardWidth() const;

  NvrChannelListLogic& logic_;
  AppDeviceSettingState& state_;
  QHBoxLayout* row_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  int pressX_ = 0;
  int pressScroll_ = 0;
  bool pressed_ = false;
  std::vector<ShownChannel> shown_;
  bool built_ = false;
  int cardWidth_ = 0;
};

}  // namespace pages
