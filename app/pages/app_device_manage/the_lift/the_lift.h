// The tab pane of the device-management page: the top bar (40 high) over the body:
// "请选择一个设备" without a selection; else the selection's chosen tab page, fading
// in over 300 ms when it changes; while the selection is not connected, the banner
// "设备离线，无法修改参数" over the page at 50 % under a layer that takes every pointer
// event.
#pragma once

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <vector>

#include "core/clock.h"
#include "core/subscription.h"
#include "widgets/management/device_tabs.h"

class QGraphicsOpacityEffect;
class QStackedWidget;

namespace widgets {
class TopBar;
class TopBarLogic;
}  // namespace widgets

namespace pages::app_device_manage {

class TheLiftLogic;

// Catches every pointer event over a dimmed page, drawing black at 10 %.
class PointerBlocker final : public QWidget {
  Q_OBJECT
 public:
  explicit PointerBlocker(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
};

class TheLift final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTopBarHeight = 40;
  static constexpr std::chrono::milliseconds kFade{300};
  static constexpr std::chrono::milliseconds kFadeFrame{20};
  static constexpr double kOfflineOpacity = 0.5;

  enum class Body { placeholder, page, offline };

  TheLift(TheLiftLogic& logic, widgets::TopBarLogic& bar, QWidget* parent = nullptr);
  ~TheLift() override;

  Body body() const { return body_; }
  // The tab page shown, or null with nothing selected.
  QWidget* shownPage() const;
  widgets::TopBar* topBar() const { return bar_; }
  PointerBlocker* blocker() const { return blocker_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void followSelection();
  void rebuild();
  // Fades the new page in to the body's opacity.
  void fadeIn();
  double targetOpacity() const;

  TheLiftLogic& logic_;
  widgets::TopBar* bar_;
  QStackedWidget* body_stack_;
  QWidget* banner_;
  QWidget* page_area_;
  QStackedWidget* pages_;
  PointerBlocker* blocker_;
  QGraphicsOpacityEffect* opacity_;
  Body body_ = Body::placeholder;
  std::vector<core::Subscription> selection_listeners_;
  core::TimerHandle fade_;
};

}  // namespace pages::app_device_manage
