// The two full-screen views in a window of their own over a full-screen controller that
// shows a given scene texture: the 16:9 fit, the black picture without a texture, taps,
// double taps, the exit bar that lets presses through while hidden, Escape (held down
// too) in the video view, and screenshots of both views.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>

#include "await_task.h"
#include "core/fake_clock.h"
#include "core/scoped_locator.h"
#include "pages/chrome/fullscreen_controller.h"
#include "pages/chrome/fullscreen_layers.h"
#include "pages/chrome/fullscreen_video_view.h"
#include "pages/chrome/fullscreen_view.h"
#include "pages/services/texture_source.h"
#include "pages_test_support.h"
#include "widget_grab.h"

using namespace std::chrono_literals;

namespace pages {
namespace {

// Positive because the controller refuses a texture below 1. The screenshot test gives this id
// both to its texture source and to the controller, so the two have to stay the same.
constexpr int64_t kScene = 7;

TEST(FullscreenFit, SixteenByNineByTheLargerRatio) {
  struct Row {
    QSizeF area;
    QSizeF picture;
  };
  // The side that runs out first decides the size: 1920x1200 allows 120 units of 16 across but 133
  // units of 9 down, so 120 gives 1920x1080, and 2560x1080 is held to the same size by its height.
  // An area with a zero or negative side gives 0x0, not a negative picture.
  for (const Row& row : {Row{{1920, 1080}, {1920, 1080}}, Row{{1920, 1200}, {1920, 1080}},
                         Row{{2560, 1080}, {1920, 1080}}, Row{{0, 1080}, {0, 0}}, Row{{1920, 0}, {0, 0}},
                         Row{{-5, 100}, {0, 0}}, Row{{1280, 720}, {1280, 720}}}) {
    EXPECT_EQ(FullscreenVideoView::_fitSceneSize(row.area), row.picture) << row.area.width() << "x" << row.area.height();
  }
}

// Shared by both views, which need only a constructor taking the controller and an exitBar(). The
// base class depends on the type parameter, so typed tests reach its members through this->.
template <typename View>
class FullscreenViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    window->resize(960, 600);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    controller = std::make_shared<FullscreenController>();  // no window to put into full screen
    window->show();
    // Clicks go to the native window, whose handle exists only once the widget has been shown. A
    // failure here ends SetUp and the test body is not run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    // The view is also a child of the window through the layout. It has to go first: the window
    // would otherwise delete it and the unique_ptr would delete it a second time.
    view.reset();
    window.reset();
    setAppTextureSource(nullptr);
  }

  // Enters full screen with `texture` as the scene and shows the view.
  void enter(int64_t texture) {
    // Waited for, so the controller is already in full screen when the view is built over it.
    // Entering again in the same test keeps the existing view, which then has to follow the
    // controller through a second round.
    ASSERT_TRUE(testsupport::awaitTaskVoid(controller->enterFullscreen(0, 4, std::nullopt, texture)));
    if (!view) {
      view = std::make_unique<View>(*controller);
      window->layout()->addWidget(view.get());
    }
    settle();
  }
  // A texture below 1: the controller would refuse it, so the view is shown over a
  // controller that is in full screen without a picture.
  void enterWithoutPicture(int64_t texture) {
    // Goes in with a valid scene first and swaps the id afterwards. The second settle() lets the
    // view take up the change.
    enter(kScene);
    controller->textureId.set(texture);
    settle();
  }
  // Several rounds, since handling one event may post another. The fake clock does not move here,
  // so double-tap waits and fades stay where they are until a test advances it.
  void settle() {
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
  }
  // Sent to the native window, not to a chosen widget, so Qt itself finds the receiver under the
  // point. That is what lets a test see whether a hidden bar takes a press or lets it through.
  void click(QPoint at) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at); }
  // Two thirds down, (480, 400) in the 960x600 window, well clear of the bar at the top.
  QPoint middle() const { return {window->width() / 2, window->height() * 2 / 3}; }
  QPoint exitButtonCentre() const {
    QAbstractButton* button = view->exitBar()->exitButton();
    return button->mapTo(window.get(), button->rect().center());
  }
  // Goes through QApplication::sendEvent, so event filters on the application see the key before
  // the window does. `repeat` sets the auto-repeat flag that tells a held key from a new press.
  void sendKey(QEvent::Type type, bool repeat) {
    QKeyEvent key(type, Qt::Key_Escape, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(window.get(), &key);
  }

  // Declared before the ScopedClock that refers to it: members are destroyed in reverse order, so
  // the clock is uninstalled while it still exists.
  core::FakeClock clock;
  core::ScopedClock installed{clock};
  testsupport::ScopedGlobalLocator locator_;
  std::unique_ptr<QWidget> window;
  std::shared_ptr<FullscreenController> controller;
  std::unique_ptr<View> view;
};

using Views = ::testing::Types<FullscreenView, FullscreenVideoView>;
TYPED_TEST_SUITE(FullscreenViewsTest, Views);

TYPED_TEST(FullscreenViewsTest, ATapTogglesTheBarADoubleTapLeaves) {
  this->enter(kScene);
  FullscreenExitBar* bar = this->view->exitBar();
  EXPECT_EQ(bar->exitButton()->toolTip(), "退出全屏");
  EXPECT_EQ(bar->geometry().top(), FullscreenExitBar::kInset);
  EXPECT_EQ(bar->x() + bar->width() / 2, this->window->width() / 2);
  this->click(this->middle());
  // Stops one millisecond short of the double-tap limit, where the first tap is still undecided;
  // the last millisecond turns it into a single tap and hides the controls.
  this->clock.advance(TapGestures::kDoubleTapTimeout - 1ms);
  EXPECT_TRUE(this->controller->showControls.value()) << "a tap waits for a second one";
  this->clock.advance(1ms);
  EXPECT_FALSE(this->controller->showControls.value());
  // The flag is set when hiding begins, before the fade has run, so a press during the fade
  // already passes through the bar.
  EXPECT_TRUE(bar->testAttribute(Qt::WA_TransparentForMouseEvents)) << "hidden: no input at once";
  this->clock.advance(FullscreenExitBar::kFade);
  EXPECT_DOUBLE_EQ(bar->opacity(), 0.0);

  // A press where the button was reaches the gesture layer and shows the bar again.
  this->click(this->exitButtonCentre());
  this->clock.advance(TapGestures::kDoubleTapTimeout);
  EXPECT_TRUE(this->controller->showControls.value());
  EXPECT_TRUE(this->controller->isFullscreen.value());
  this->clock.advance(FullscreenExitBar::kFade / 2);
  EXPECT_GT(bar->opacity(), 0.0);
  EXPECT_LT(bar->opacity(), 1.0);
  // Half the fade has already run, so this goes past its end and the opacity has to stop at
  // exactly 1.
  this->clock.advance(FullscreenExitBar::kFade);
  EXPECT_DOUBLE_EQ(bar->opacity(), 1.0);

  // Two taps close together: one double tap, no single tap.
  this->click(this->middle());
  // No fake time passes between the two clicks, and the second lands about 22 pixels from the
  // first, so taps need not hit the same point to count as a pair.
  this->click(this->middle() + QPoint(20, 10));
  this->settle();
  EXPECT_FALSE(this->controller->isFullscreen.value());
  // Moves on after leaving so that a single tap still waiting for its partner would show up as a
  // toggle.
  this->clock.advance(1s);
  EXPECT_TRUE(this->controller->showControls.value()) << "the double tap toggled nothing";
}

// The press belongs to the button alone. If it also reached the gesture layer, a single tap would
// toggle the controls once its wait was over.
TYPED_TEST(FullscreenViewsTest, TheShownButtonLeavesFullScreen) {
  this->enter(kScene);
  this->click(this->exitButtonCentre());
  this->settle();
  EXPECT_FALSE(this->controller->isFullscreen.value());
  this->clock.advance(1s);
  EXPECT_TRUE(this->controller->showControls.value()) << "the button's press is no tap";
}

using VideoViewTest = FullscreenViewsTest<FullscreenVideoView>;

TEST_F(VideoViewTest, WithoutATextureTheWindowIsBlackAndEveryWayOutWorks) {
  // Both -1 and 0 mean no picture. The second pass reuses the view of the first, so each way out
  // is also tried after earlier exits.
  for (const int64_t texture : {int64_t{-1}, int64_t{0}}) {
    enterWithoutPicture(texture);
    EXPECT_FALSE(view->picture()->isVisible()) << texture;
    // Black everywhere but the bar.
    controller->showControls.set(false);
    // The bar has to be faded out completely before the grab, or a trace of it could colour the
    // picture.
    clock.advance(FullscreenExitBar::kFade);
    const QImage shot = view->grab().toImage();
    for (const QPoint at : {QPoint(5, 5), QPoint(shot.width() / 2, shot.height() / 2), QPoint(shot.width() - 5, shot.height() - 5)})
      EXPECT_EQ(shot.pixelColor(at), QColor(Qt::black)) << texture;
    // The tap still works without a picture under it, and it brings back the bar hidden for the
    // grab.
    click(middle());
    clock.advance(TapGestures::kDoubleTapTimeout);
    EXPECT_TRUE(controller->showControls.value()) << texture;
    // Escape.
    sendKey(QEvent::KeyPress, false);
    settle();
    EXPECT_FALSE(controller->isFullscreen.value()) << texture;
    // The double tap.
    enterWithoutPicture(texture);
    click(middle());
    click(middle());
    settle();
    EXPECT_FALSE(controller->isFullscreen.value()) << texture;
    // The button.
    enterWithoutPicture(texture);
    click(exitButtonCentre());
    settle();
    EXPECT_FALSE(controller->isFullscreen.value()) << texture;
  }
}

TEST_F(VideoViewTest, EscapeHeldDownLeavesOnceAndOnlyItsPressCounts) {
  enter(kScene);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QKeyEvent other(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  // Called directly to see the return value: false means the key was not taken. A repeat, a
  // release and another key are all turned down, and full screen stays on.
  EXPECT_FALSE(view->_handleKeyPress(repeat));
  EXPECT_FALSE(view->_handleKeyPress(release));
  EXPECT_FALSE(view->_handleKeyPress(other));
  EXPECT_TRUE(controller->isFullscreen.value());
  // Held down: the press, its repeats, then the release, through the application.
  sendKey(QEvent::KeyPress, false);
  settle();
  EXPECT_FALSE(controller->isFullscreen.value());
  // Entering again while the key counts as held: its repeats must not throw the user out of the
  // new full screen.
  enter(kScene);
  for (int k = 0; k < 5; ++k) sendKey(QEvent::KeyPress, true);
  sendKey(QEvent::KeyRelease, false);
  settle();
  EXPECT_TRUE(controller->isFullscreen.value()) << "the repeats of the first press left nothing";
  // Gone with the view: Escape reaches nothing of it.
  view.reset();
  sendKey(QEvent::KeyPress, false);
  settle();
  EXPECT_TRUE(controller->isFullscreen.value());
}

TEST_F(VideoViewTest, ThePictureIsSixteenByNineOnBlackAndTheBarKeepsClearOfTheMargins) {
  // The margin pushes the layout down by 30, so in the 1000x700 window the view is 1000x670. The
  // width limits the picture: 1000 * 9 / 16 = 562.5, rounded to 563, with its top at (670 - 563) /
  // 2 = 53.
  window->setContentsMargins(0, 30, 0, 0);
  enter(kScene);
  window->resize(1000, 700);
  settle();
  const QRect picture = view->picture()->geometry();
  EXPECT_EQ(picture.size(), QSize(1000, 563));
  EXPECT_EQ(picture.top(), (view->height() - picture.height()) / 2) << "centred, black above and below";
  EXPECT_EQ(view->exitBar()->mapTo(window.get(), QPoint(0, 0)).y(), 30 + FullscreenExitBar::kInset);
}

TEST(FullscreenScreenshots, BothViews) {
  // Declared outside the loop so that it outlives both windows; the application keeps only a
  // pointer to it, which is cleared at the end.
  testing::GradientTextures textures(kScene);
  setAppTextureSource(&textures);
  testsupport::ScopedGlobalLocator locator;
  for (const bool video : {false, true}) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    window.resize(1100, 560);
    FullscreenController controller;
    ASSERT_TRUE(testsupport::awaitTaskVoid(controller.enterFullscreen(0, 4, std::nullopt, kScene)));
    // The casts give both branches one pointer type. Adding the view to the layout makes the
    // window its owner.
    QWidget* view = video ? static_cast<QWidget*>(new FullscreenVideoView(controller))
                          : static_cast<QWidget*>(new FullscreenView(controller));
    column->addWidget(view);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    EXPECT_FALSE(testsupport::grabWidgetPng(&window, video ? "fullscreen_video_view" : "fullscreen_view_bar").isEmpty());
  }
  setAppTextureSource(nullptr);
}

}  // namespace
}  // namespace pages
