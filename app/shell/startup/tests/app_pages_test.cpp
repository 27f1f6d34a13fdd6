/*
 * Checks the route tables the navigator is fed from: which names they hold, in which order, and
 * that each main route can really be pushed. The first test compares the tables with written-out
 * names, the second runs the main table through a navigator on a bare host widget.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "core/navigator.h"
#include "core/placeholder_page.h"
#include "core/scoped_locator.h"
#include "core/service_locator.h"
#include "shell/startup/app_pages.h"

namespace shell {
namespace {

TEST(AppPages, MainTableHoldsTheSixteenRoutesInOrder) {
  const std::vector<QString> expected{"/login",          "/page_share_guest",  "/main",
                                      "/home",           "/preview",           "/device_manage",
                                      "/cloud_play",     "/local_play",        "/add_device",
                                      "/device_setting", "/device_work_mode",  "/device_monitor",
                                      "/device_ai_detection", "/device_tf_video", "/device_plan_list",
                                      "/device_plan_edit", "/work_mode_time_space", "/device_action_plan",
                                      "/change_password", "/app_language_setting", "/app_detection_distance",
                                      "/app_doorbell_monitor_judge"};
  const core::RouteTable& pages = AppPages::pages();
  ASSERT_EQ(pages.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(pages[i].name, expected[i]);
    // Every route but the login page can be swiped back.
    EXPECT_EQ(pages[i].swipeBack, expected[i] != "/login") << expected[i].toStdString();
  }
  // The sub-window route stays in a table of its own; found in the main one, it would break the
  // size check above.
  ASSERT_EQ(AppPages::subPages().size(), 1u);
  EXPECT_EQ(AppPages::subPages()[0].name, "/main_multi_screen_video");
}

TEST(AppPages, EveryRouteShowsAPlaceholderWithItsName) {
  testsupport::ScopedGlobalLocator locator;
  QWidget host;
  core::Navigator navigator(AppPages::pages(), &host);
  for (const core::RouteEntry& row : AppPages::pages()) {
    ASSERT_NE(navigator.pushNamed(row.name), core::kNoRoute);
    // The cast gives null for any other page type, so a route wired to something else fails here.
    auto* page = qobject_cast<core::PlaceholderPage*>(navigator.currentPage());
    ASSERT_NE(page, nullptr) << row.name.toStdString();
    EXPECT_EQ(page->routeName(), row.name);
  }
  // Releases the popped or replaced pages while the host is still alive.
  navigator.flushDisposals();
}

}  // namespace
}  // namespace shell
