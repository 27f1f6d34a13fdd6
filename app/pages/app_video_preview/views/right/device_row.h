// One row of the live page's device list: a card with the avatar area, the name (with
// the local mark, network and battery icons and at most one badge), the state badge
// and the id, and at its right end a ring, an NVR's fold button or the menu, and the
// reorder handle; under an unfolded NVR its channel rows. The row follows the values it
// shows and builds itself again when one changes.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/clock.h"
#include "pages/app_video_preview/views/right/device_row_menu.h"
#include "pages/app_video_preview/views/right/device_row_rules.h"
#include "pages/app_video_preview/views/right/the_right_context.h"

class QVBoxLayout;

namespace model {
class DeviceDesktop;
}

namespace pages {

class CoalescedCall;
class DeviceAvatarArea;
class NvrChannelList;

class LiveDeviceRow final : public QWidget {
  Q_OBJECT
 public:
  // The press that copies the id.
  static constexpr std::chrono::milliseconds kLongPress{500};

  LiveDeviceRow(TheRightContext context, std::shared_ptr<model::DeviceDesktop> entry, bool selected, int rowIndex,
                QWidget* parent = nullptr);

  const DeviceRowLook& look() const { return look_; }
  bool isPlaying() const { return playing_; }
  bool isHovered() const { return hovered_; }
  void setHovered(bool hovered);
  DeviceMenuFacts menuFacts() const;
  DeviceAvatarArea* avatar() const { return avatar_; }
  NvrChannelList* channelList() const { return channels_; }
  QWidget* card() const { return card_; }
  // Builds the content again now (the row does so by itself after a change).
  void rebuild();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void scheduleRebuild();
  void listenToValues();
  QWidget* buildTitle();
  QWidget* buildTrailing();

  TheRightContext context_;
  std::shared_ptr<model::DeviceDesktop> entry_;
  bool selected_;
  int rowIndex_;
  DeviceRowLook look_;
  bool playing_ = false;
  bool hovered_ = false;
  QVBoxLayout* layout_;
  CoalescedCall* rebuildCall_;
  QWidget* card_ = nullptr;
  DeviceAvatarArea* avatar_ = nullptr;
  NvrChannelList* channels_ = nullptr;
  QPointer<QWidget> handle_;
  core::TimerHandle longPress_;
  bool longPressed_ = false;
};

}  // namespace pages
