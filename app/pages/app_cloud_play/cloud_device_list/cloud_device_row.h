// One card of the cloud device list: the round avatar (an NVR's picture, else the
// device's cloud cover keyed by its path and modification time, else a video icon) with
// a ring while connecting and the device's colour dot while selected; the name; the
// status text, network and battery icons and the id; the tick; and the menu ("文件列表",
// "停止播放", "刷新录像列表") or, while an online device connects, a ring. A tap on an
// enabled card or its tick toggles the selection. The card follows the values it reads
// and is built again only when what it shows changed.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "pages/app_cloud_play/cloud_device_list/cloud_device_row_rules.h"
#include "translations/ui_locale.h"

class QCheckBox;
class QHBoxLayout;
class QMenu;
class QToolButton;

namespace model {
class DeviceDesktop;
}
namespace widgets {
class DeviceVideoSyncService;
}

namespace pages {

class AppCloudPlayLogic;
class CoalescedCall;
class LiveCoverPicture;

class CloudDeviceRow final : public QWidget {
  Q_OBJECT
 public:
  // `columnWidth` is the list column's width, where the file panel slides in.
  CloudDeviceRow(AppCloudPlayLogic& controller, widgets::DeviceVideoSyncService* sync,
                 std::shared_ptr<model::DeviceDesktop> entry, std::function<double()> columnWidth,
                 QWidget* parent = nullptr);

  const cloud_play::CloudRowFacts& facts() const { return built_.facts; }
  bool isSelected() const { return built_.selected; }
  QCheckBox* check() const { return check_; }
  QToolButton* menuButton() const { return menuButton_; }
  LiveCoverPicture* cover() const { return cover_; }
  // The row menu as it would open now (the caller owns it).
  QMenu* buildMenu(QWidget* parent);
  void rebuild();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Inputs {
    cloud_play::CloudRowFacts facts;
    bool selected = false;
    std::string name;
    std::optional<QString> coverFile;
    int64_t coverTick = 0;
    QRgb deviceColour = 0;
    bool isNvr = false;
    std::optional<shell::UiLocale> language;  // the running language: the card's texts follow it
    bool operator==(const Inputs&) const = default;
  };
  Inputs readInputs() const;
  void refresh();
  void buildCard();
  QWidget* buildAvatar();
  QWidget* buildTitle();
  QWidget* buildTrailing();
  void listenToValues();
  void toggle();

  AppCloudPlayLogic& controller_;
  widgets::DeviceVideoSyncService* sync_;
  std::shared_ptr<model::DeviceDesktop> entry_;
  std::function<double()> columnWidth_;
  Inputs built_;
  QHBoxLayout* layout_;
  CoalescedCall* rebuildCall_;
  QWidget* card_ = nullptr;
  QCheckBox* check_ = nullptr;
  QToolButton* menuButton_ = nullptr;
  LiveCoverPicture* cover_ = nullptr;
};

}  // namespace pages
