// The title bar's settings menu ("AppSetting", a route of its own over the pages):
// system settings (with the Store update badge) and sign-out; the sign-out
// confirmation and flow; the system settings dialog.
#pragma once

#include <QCoroTask>
#include <QWidget>

#include "core/route.h"
#include "core/subscription.h"

namespace core {
class Navigator;
}

namespace pages {

class AppSetting : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kRouteName = "AppSetting";
  static constexpr int kTop = 30;
  static constexpr int kRight = 46;
  static constexpr int kHeight = 81;
  static constexpr int kRowHeight = 40;
  static constexpr int kMinimumWidth = 100;
  static constexpr int kDismissStripHeight = 400;

  // Shows the menu over `navigator`'s window (the root navigator when null). Null when
  // there is no window.
  static AppSetting* open(core::Navigator* navigator = nullptr);

  // The card's width: max(width("退出登录"), width("系统设置") + 15) + 24, at least 100,
  // texts measured on one line at 15 points.
  static int cardWidth();

  QWidget* card() const { return card_; }
  // The system settings dialog: 80 % of the window's width, 95 % of its height, with a
  // nested navigator on "/system_settings".
  static void showSystemSettingDialog(QWidget* context);
  // The confirmation and, on "确定", the sign-out flow.
  static void confirmSignOut();
  // The sign-out flow: manual-logout mark, page shares stopped, sign-out (at most 3 s),
  // restart 2 s later.
  static QCoro::Task<void> signOutAndRestart();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  AppSetting(core::Navigator* navigator, QWidget* window);
  void closeMenu();

  core::Navigator* navigator_;
  core::RouteId route_ = core::kNoRoute;
  QWidget* card_ = nullptr;
  core::Subscription badge_;
};

}  // namespace pages
