// One row of the live page's device list: a card with the avatar area, the name (with
// the local mark, network and battery icons and at most one badge), the state badge
// and the id, and at its right end a ring, an NVR's fold button or the menu, and the
// reorder handle; under an unfolded NVR its channel rows. The row follows the values it
// shows: after a change it reads what its card is made from and builds the card again
// only when that differs (a change elsewhere, such as another device starting to play,
// leaves it in place).
#pragma once

#include <QPointer>
#include <QRgb>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "pages/app_video_preview/views/right/device_row_menu.h"
#include "pages/app_video_preview/views/right/device_row_rules.h"
#include "pages/app_video_preview/views/right/the_right_context.h"
#include "translations/ui_locale.h"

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

  const DeviceRowLook& look() const { return built_.look; }
  bool isPlaying() const { return built_.playing; }
  bool isHovered() const { return hovered_; }
  void setHovered(bool hovered);
  DeviceMenuFacts menuFacts() const;
  DeviceAvatarArea* avatar() const { return avatar_; }
  NvrChannelList* channelList() const { return channels_; }
  QWidget* card() const { return card_; }
  // Builds the card again now, whether or not what it shows changed (after a change
  // the row does so by itself, when needed).
  void rebuild();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Everything the card is built from; equal inputs make an equal card.
  struct CardInputs {
    DeviceRowLook look;
    bool playing = false;
    std::string name;
    bool local = false;
    bool isNvr = false;
    bool folded = false;
    bool nvrPlayAll = false;
    std::optional<QString> coverFile;
    int64_t coverTick = 0;
    bool layoutNotSingle = false;
    bool canDragLive = false;
    std::vector<int> coverChannels;
    QRgb onSurface = 0;
    QRgb primary = 0;
    std::optional<shell::UiLocale> language;  // the running language: the card's texts follow it
    bool operator==(const CardInputs&) const = default;
  };

  void scheduleRebuild();
  // Builds the card again when its inputs changed since the last build.
  void refresh();
  // Reads the inputs (and sets the playing state the page keeps per device).
  CardInputs readInputs();
  void buildCard();
  void listenToValues();
  QWidget* buildTitle();
  QWidget* buildTrailing();

  TheRightContext context_;
  std::shared_ptr<model::DeviceDesktop> entry_;
  bool selected_;
  int rowIndex_;
  CardInputs built_;  // what the shown card was built from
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
