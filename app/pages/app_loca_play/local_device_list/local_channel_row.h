// The channel rows under an unfolded NVR of the device-recording device list: per channel
// its picture (82 × 54: the channel's background picture or a placeholder) with a play
// or stop button, its name, id and states, its tick and its menu ("文件列表", "复制ID").
// The list opens and closes over 600 ms and reports its height to the host's
// nvrListHeightReplay.
#pragma once

#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

#include "pages/app_loca_play/local_device_list/local_device_row_rules.h"

class QCheckBox;
class QMenu;
class QToolButton;

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model

namespace pages {

class AppLocalPlayLogic;
class ClockHeightAnimator;
class CoalescedCall;
class LiveCoverPicture;

class LocalChannelRow final : public QWidget {
  Q_OBJECT
 public:
  LocalChannelRow(AppLocalPlayLogic& controller, std::shared_ptr<model::DeviceDesktop> host,
                  std::shared_ptr<model::DeviceModel> channel, std::function<double()> paneWidth,
                  QWidget* parent = nullptr);

  const local_play::ChannelRowFacts& facts() const { return facts_; }
  int channelIndex() const { return index_; }
  QCheckBox* check() const { return check_; }
  QToolButton* playButton() const { return play_; }
  QToolButton* menuButton() const { return menuButton_; }
  LiveCoverPicture* picture() const { return picture_; }
  // The menu as it would open now (the caller owns it).
  QMenu* buildMenu(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void highlight();
  void toggle();
  std::shared_ptr<model::DeviceModel> slotModel() const;

  AppLocalPlayLogic& controller_;
  std::shared_ptr<model::DeviceDesktop> host_;
  std::shared_ptr<model::DeviceModel> channel_;
  std::function<double()> paneWidth_;
  int index_ = 0;
  std::string key_;
  bool selected_ = false;
  bool hovered_ = false;
  local_play::ChannelRowFacts facts_;
  QCheckBox* check_ = nullptr;
  QToolButton* play_ = nullptr;
  QToolButton* menuButton_ = nullptr;
  LiveCoverPicture* picture_ = nullptr;
};

class LocalChannelList final : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kSizeAnimation{600};

  LocalChannelList(AppLocalPlayLogic& controller, std::shared_ptr<model::DeviceDesktop> host,
                   std::function<double()> paneWidth, QWidget* parent = nullptr);

  std::vector<LocalChannelRow*> rows() const;
  // The shown channels again (coalesced).
  void scheduleRefresh();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();

  AppLocalPlayLogic& controller_;
  std::shared_ptr<model::DeviceDesktop> host_;
  std::function<double()> paneWidth_;
  ClockHeightAnimator* animator_;
  CoalescedCall* refreshCall_;
  QWidget* content_ = nullptr;
};

// The channel list in its size reporter: every height it takes goes to the host's
// nvrListHeightReplay after the frame.
QWidget* measuredChannelList(AppLocalPlayLogic& controller, std::shared_ptr<model::DeviceDesktop> host,
                             std::function<double()> paneWidth, LocalChannelList** list = nullptr);

}  // namespace pages
