/*
 * Drives the window state manager through sign-in and sign-out against a fake window, fake screens
 * and a fake clock, with a real key-value store behind it. The tests put places and sizes into the
 * store or move the fake window by hand, run a login change to its end, then compare the window's
 * rectangle and the stored keys. Time passes only when a test or the fixture advances the clock,
 * which makes the waits and the periods without saving exact. Two further tests call the static
 * size and screen choices directly.
 */
#include <gtest/gtest.h>

#include <QCoroTask>

#include "await_task.h"
#include "core/clock.h"
#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "shell/startup/window_state_manager.h"
#include "startup_test_support.h"

namespace shell {
namespace window_state_test {

// The manager asks for the screens anew at each decision, so a test can fill the list after the
// fixture has attached this object.
class FakeScreens final : public IScreenSource {
 public:
  std::vector<ScreenInfo> list;
  std::vector<ScreenInfo> screens() const override { return list; }
};

// Takes the manager's calls without enforcing anything: neither the minimum nor the resizable flag
// limits a resize, and the ratio stays as it is until a test changes it, in place of the window
// system.
class FakeWindow final : public IWindowFrame {
 public:
  QRect rect{100, 100, 900, 560};
  QSize minimum;
  bool resizable = true;
  double ratio = 1.0;
  int moves = 0;
  QRect bounds() const override { return rect; }
  double devicePixelRatio() const override { return ratio; }
  void setMinimumSize(QSize size) override { minimum = size; }
  void resize(QSize size) override { rect.setSize(size); }
  void move(QPoint corner) override {
    ++moves;
    rect.moveTopLeft(corner);
  }
  void setResizable(bool on) override { resizable = on; }
  void centre() override { rect.moveTopLeft({-1, -1}); }  // a mark the tests can see
};

// The member order matters, since members are destroyed in reverse. The manager holds a plain
// pointer to the store and goes before it; the installed clock is taken out before the clock
// itself ends.
struct Fixture {
  testing::ScopedAppData data;
  std::unique_ptr<core::KvStore> box = core::KvStore::open(data.path("box.sqlite").toStdString());
  core::FakeClock clock;
  core::ScopedClock installed{clock};
  std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
  WindowStateManager manager;

  Fixture() { manager.attach(box.get(), window, screens); }
  // The task starts when it is called, so one that needs no wait is already finished here and the
  // clock does not move. Otherwise time advances in steps of the settling time, at most 20, so a
  // task that never ends fails the test instead of hanging it.
  void run(QCoro::Task<void>&& task) {
    bool done = false;
    std::move(task).then([&] { done = true; });
    for (int i = 0; i < 20 && !done; ++i) clock.advance(WindowStateManager::kScaleSettle);
    ASSERT_TRUE(done);
  }
};

const ScreenInfo kLeft{"A", "left", {0, 0, 1920, 1040}, 1.0};
const ScreenInfo kRight{"B", "right", {1920, 0, 1366, 728}, 1.0};

TEST(WindowStateManager, HomeMetricsFitTheScreen) {
  struct Case {
    const char* name;
    QSize stored;
    std::optional<ScreenInfo> screen;
    HomeWindowMetrics expected;
  };
  // A small stored size rises to 1024 x 600 when the screen has room for that, but a screen of 800
  // x 500 wins over this floor. Without a screen each dimension is only raised, to at least 1460 x
  // 820.
  const std::vector<Case> cases{
      {"1366 x 728 screen", {1460, 820}, ScreenInfo{"", "s", {0, 0, 1366, 728}, 1}, {{1366, 728}, {1366, 728}}},
      {"large screen keeps the size", {1600, 900}, kLeft, {{1600, 900}, {1460, 820}}},
      {"floor on a small stored size", {800, 500}, kLeft, {{1024, 600}, {1024, 600}}},
      {"tiny screen below the floor", {1460, 820}, ScreenInfo{"", "s", {0, 0, 800, 500}, 1}, {{800, 500}, {800, 500}}},
      {"no screens keeps 1600 x 900", {1600, 900}, std::nullopt, {{1600, 900}, {1460, 820}}},
      {"no screens raises 1200 x 700", {1200, 700}, std::nullopt, {{1460, 820}, {1460, 820}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WindowStateManager::resolveHomeWindowMetrics(c.stored, c.screen), c.expected);
  }
}

TEST(WindowStateManager, BestScreenByOverlapThenNearestCentre) {
  // The first window spans x 1800 to 2199: 120 columns lie on the left screen and 280 on the right
  // one. The last two rectangles touch neither screen, so the distance between centres decides.
  const std::vector<ScreenInfo> screens{kLeft, kRight};
  EXPECT_EQ(WindowStateManager::bestScreenFor(screens, {1800, 10, 400, 300})->id, "B");  // more on the right
  EXPECT_EQ(WindowStateManager::bestScreenFor(screens, {100, 10, 400, 300})->id, "A");
  EXPECT_EQ(WindowStateManager::bestScreenFor(screens, {3600, 900, 100, 100})->id, "B");  // off every screen
  EXPECT_EQ(WindowStateManager::bestScreenFor(screens, {-900, -900, 10, 10})->id, "A");
  EXPECT_FALSE(WindowStateManager::bestScreenFor({}, {0, 0, 10, 10}));
}

TEST(WindowStateManager, LoginAndHomeLayouts) {
  Fixture f;
  f.screens->list = {kLeft, kRight};
  ASSERT_TRUE(f.box->set("home_window_width_42", 1600.0));
  ASSERT_TRUE(f.box->set("home_window_height_42", 900.0));
  f.run(f.manager.setLoginState(false));
  EXPECT_EQ(f.window->rect.size(), QSize(900, 560));
  EXPECT_EQ(f.window->minimum, QSize(900, 560));
  EXPECT_FALSE(f.window->resizable);
  EXPECT_EQ(f.window->rect.topLeft(), QPoint(-1, -1)) << "no stored login place: centred";

  f.window->rect.moveTopLeft({200, 150});
  // The spaces around the id must go, otherwise the sizes stored above under 42 would not be
  // found.
  f.run(f.manager.setLoginState(true, QStringLiteral(" 42 ")));
  EXPECT_EQ(f.manager.currentUserId(), QStringLiteral("42"));
  EXPECT_EQ(f.window->rect.size(), QSize(1600, 900));
  EXPECT_EQ(f.window->minimum, QSize(1460, 820));
  EXPECT_TRUE(f.window->resizable);
  EXPECT_EQ(f.box->getDouble("login_x"), 200.0) << "the login place is saved before the switch";
  EXPECT_EQ(f.box->getString("login_display_id"), "A");

  // A user move on the right screen, then signing out: both saved although the last
  // change was by program (forced).
  f.window->rect = {2000, 10, 1300, 700};
  // The right screen ends at 1920 + 1366 = 3286, so a window 1300 wide may start at 3286 - 1300 =
  // 1986 at most.
  f.run(f.manager.setLoginState(false));
  EXPECT_EQ(f.box->getDouble("home_x"), 1986.0) << "clamped into the screen it is on";
  EXPECT_EQ(f.box->getString("home_display_id"), "B");
  EXPECT_EQ(f.box->getDouble("home_window_width_42"), 1300.0);

  // Signing in again restores the home place on its saved screen, clamped into it.
  f.run(f.manager.setLoginState(true, QStringLiteral("42")));
  EXPECT_EQ(f.window->rect, QRect(1986, 10, 1300, 700)) << "kept inside the saved screen";
}

TEST(WindowStateManager, LostScreenPlacesTheWindowOnTheNearestOne) {
  Fixture f;
  f.screens->list = {kLeft};
  ASSERT_TRUE(f.box->set("home_x", 3000.0));
  ASSERT_TRUE(f.box->set("home_y", 400.0));
  ASSERT_TRUE(f.box->set("home_display_id", "gone"));
  ASSERT_TRUE(f.box->set("home_display_name", "gone"));
  // Neither the stored id nor the name matches, so the stored corner picks the nearest screen. The
  // default 1460 x 820 then limits the corner to 1920 - 1460 = 460 and 1040 - 820 = 220.
  f.run(f.manager.setLoginState(true, QStringLiteral("7")));
  EXPECT_EQ(f.window->rect, QRect(460, 220, 1460, 820)) << "kept fully inside the remaining screen";
  EXPECT_EQ(f.box->getString("home_display_id"), "A");
}

TEST(WindowStateManager, SavesAreIgnoredRightAfterProgrammaticChanges) {
  Fixture f;
  f.screens->list = {kLeft};
  f.manager.saveSizeForCurrentUser();
  EXPECT_TRUE(f.box->keys("home_window").empty()) << "nothing before sign-in";

  // No wait is needed with equal scales, so the clock stands still and the saves below fall inside
  // the ignored period.
  f.run(f.manager.setLoginState(true, QStringLiteral("5")));
  f.window->rect = {10, 10, 1500, 850};
  f.manager.saveSizeForCurrentUser();
  f.manager.savePositionForKey(QStringLiteral("home"));
  EXPECT_FALSE(f.box->getDouble("home_window_width_5")) << "within 800 ms of the switch";
  // Advancing by exactly the ignored period is enough, because the deadline itself no longer
  // counts as inside it.
  f.clock.advance(WindowStateManager::kIgnoreSaves);
  f.manager.saveSizeForCurrentUser();
  f.manager.savePositionForKey(QStringLiteral("home"));
  f.manager.savePositionForKey(QStringLiteral("login"));  // not while signed in
  EXPECT_EQ(f.box->getDouble("home_window_width_5"), 1500.0);
  EXPECT_EQ(f.box->getDouble("home_x"), 10.0);
  EXPECT_EQ(f.box->getDouble("login_x"), 100.0) << "only the forced save of the switch";
}

TEST(WindowStateManager, ScaleChangeWaitsForTheWindowToSettle) {
  Fixture f;
  ScreenInfo scaled = kRight;
  scaled.scale = 2.0;
  f.screens->list = {kLeft, scaled};
  ASSERT_TRUE(f.box->set("home_x", 2000.0));
  ASSERT_TRUE(f.box->set("home_y", 0.0));
  ASSERT_TRUE(f.box->set("home_display_id", "B"));
  bool done = false;
  // Called without the fixture's run, which would advance the clock past the wait. The home window
  // is fitted to 1366 x 728 and fills the right screen, so the stored x of 2000 is first clamped
  // to 1920, then multiplied by 2.0 / 1.0 to give 3840.
  f.manager.setLoginState(true, QStringLiteral("1")).then([&] { done = true; });
  EXPECT_FALSE(done) << "waits 120 ms after the first move";
  EXPECT_EQ(f.window->rect.topLeft(), QPoint(3840, 0)) << "moved by scale / ratio first";
  f.window->ratio = 2.0;  // the window manager moved it onto the scaled screen
  f.clock.advance(WindowStateManager::kScaleSettle);
  EXPECT_TRUE(done);
  EXPECT_EQ(f.window->rect.topLeft(), QPoint(1920, 0));
}

}  // namespace window_state_test
}  // namespace shell
