// The page of "/home": the resizable frame around the title bar (40), the tab strip
// and the current tab's page; only the full-screen view while in full screen. The five
// tab pages are cached routes, so each keeps its controller while others are shown.
#pragma once

#include <array>
#include <memory>

#include "core/cached_page_route.h"
#include "core/clock.h"
#include "core/page_view.h"
#include "core/subscription.h"
#include "pages/home/app_home_logic.h"

class QStackedWidget;
class QGraphicsOpacityEffect;

namespace pages {

class AppHomePage : public core::GetPageView<AppHomeLogic> {
  Q_OBJECT
 public:
  static constexpr int kTitleBarHeight = 40;
  static constexpr std::chrono::milliseconds kFade{300};
  static constexpr std::chrono::milliseconds kFadeFrame{20};
  // The tabs' routes, in tab order.
  static constexpr std::array<const char*, kHomeTabCount> kTabRoutes{"/preview", "/device_manage", "/cloud_play",
                                                                     "/local_play", "/add_device"};

  explicit AppHomePage(QWidget* parent = nullptr);
  ~AppHomePage() override;

  QWidget* currentTabPage() const;

 protected:
  QWidget* buildLayout() override;

 private:
  void showTab(int index);
  void fadeIn(QWidget* page);

  QStackedWidget* frame_ = nullptr;  // the normal page, the full-screen view
  QStackedWidget* tabs_ = nullptr;
  core::Subscription index_;
  core::Subscription fullscreen_;
  core::TimerHandle fade_;
};

}  // namespace pages
