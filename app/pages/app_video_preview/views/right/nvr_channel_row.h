// The channel rows under an unfolded NVR row: per channel its cover block (82 × 54: the
// live cover, the channel's background picture or a placeholder, a play or stop button
// by the channel's live bit, a drag of the channel's live view), its name, id and state,
// and its menu. The list grows and shrinks over 600 ms and reports its height to the
// entry's nvrListHeight.
#pragma once

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <vector>
#include <memory>

#include "core/clock.h"
#include "pages/app_video_preview/views/right/device_row_rules.h"
#include "pages/app_video_preview/views/right/the_right_context.h"

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model

namespace pages {

class ClockHeightAnimator;
class CoalescedCall;
class LiveCoverPicture;
class LiveDragStarter;

class NvrChannelCoverBlock final : public QWidget {
  Q_OBJECT
 public:
  NvrChannelCoverBlock(TheRightContext context, std::shared_ptr<model::DeviceDesktop> nvr, int nvrRowIndex,
                       std::shared_ptr<model::DeviceModel> channel, const ChannelRowLook& look, QWidget* parent = nullptr);
  QToolButton* playButton() const { return play_; }
  LiveCoverPicture* cover() const { return cover_; }
  LiveDragStarter* dragStarter() const { return drag_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Plays the channel, or stops it while its live bit is set.
  void toggleChannel();
  // A press starts the 300 ms hold; a release that was no drag is a tap: on the play
  // button it toggles the channel, elsewhere on the cover it previews.
  void pressAt(QPoint localPos);
  void releaseAt(QPoint localPos);

  TheRightContext context_;
  std::shared_ptr<model::DeviceDesktop> nvr_;
  int nvrRowIndex_;
  int channel_;
  LiveCoverPicture* cover_;
  QToolButton* play_ = nullptr;
  LiveDragStarter* drag_ = nullptr;
};

class NvrChannelRow final : public QWidget {
  Q_OBJECT
 public:
  // The press on the id line that copies it.
  static constexpr std::chrono::milliseconds kIdLongPress{500};

  NvrChannelRow(TheRightContext context, std::shared_ptr<model::DeviceDesktop> nvr, int nvrRowIndex,
                std::shared_ptr<model::DeviceModel> channel, QWidget* parent = nullptr);

  const ChannelRowLook& look() const { return look_; }
  NvrChannelCoverBlock* coverBlock() const { return cover_; }
  QToolButton* menuButton() const { return menuButton_; }
  // Fills `menu` with the channel's items.
  void fillMenu(QMenu& menu);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TheRightContext context_;
  std::shared_ptr<model::DeviceDesktop> nvr_;
  int nvrRowIndex_;
  std::shared_ptr<model::DeviceModel> channel_;
  ChannelRowLook look_;
  QLabel* idLabel_ = nullptr;
  core::TimerHandle longPress_;
  bool longPressed_ = false;
  NvrChannelCoverBlock* cover_;
  QToolButton* menuButton_;
};

class NvrChannelList final : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kSizeAnimation{600};

  // Follows the fold flag, the covers, the selected channel, the live mask and the
  // channels' states by itself.
  NvrChannelList(TheRightContext context, std::shared_ptr<model::DeviceDesktop> nvr, int nvrRowIndex,
                 QWidget* parent = nullptr);
  std::vector<NvrChannelRow*> rows() const;
  ClockHeightAnimator* animator() const { return animator_; }
  void refresh();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void scheduleRefresh();

  TheRightContext context_;
  std::shared_ptr<model::DeviceDesktop> nvr_;
  int nvrRowIndex_;
  QPointer<QWidget> content_;
  ClockHeightAnimator* animator_;
  CoalescedCall* refreshCall_;
};

}  // namespace pages
