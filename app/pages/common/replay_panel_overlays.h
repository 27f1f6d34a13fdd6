// What lies over a replay tab's video panel (cloud and device recordings): the busy
// layer while a timeline click switches files, and the banner that offers to resume the
// devices paused while the tab was left. Object names start with the tab's prefix
// ("cloud", "local").
#pragma once

#include <QWidget>

#include "core/clock_animation.h"
#include "widgets/services/play_types.h"

class QLabel;

namespace pages {

// Black at 32 % with a white ring and "正在切换文件，请稍候..." while busy; it then takes
// every pointer press. It fades in and out over 150 ms and lets input through when idle.
class ReplayBusyLayer final : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kFade{150};
  ReplayBusyLayer(const QString& prefix, QWidget* parent);
  void setBusy(bool busy);
  bool busy() const { return busy_; }
  double shownAmount() const { return shown_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void apply(double shown);

  bool busy_ = false;
  double shown_ = 0.0;
  QWidget* content_;
  core::ClockAnimation fade_;
};

// "检测到@count个设备因离开页面超时已自动暂停，是否恢复播放？", "播放" and a close icon;
// shown while the sync service raises the prompt of the tab's play mode.
class ReplayResumeBanner final : public QWidget {
  Q_OBJECT
 public:
  ReplayResumeBanner(widgets::DesktopPlayMode mode, const QString& prefix, QWidget* parent = nullptr);
  // Follows the sync service's prompt flags.
  void rebuild();
  QLabel* textLabel() const { return text_; }

 private:
  widgets::DesktopPlayMode mode_;
  QLabel* text_;
};

}  // namespace pages
