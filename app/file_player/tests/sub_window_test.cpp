// The sub render window's page and controller over a fake player channel and the
// fake clock: the delayed connection, the picture events, full screen and closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <nlohmann/json.hpp>

#include "await_task.h"
#include "core/fake_clock.h"
#include "core/overlay_messages.h"
#include "core/scoped_locator.h"
#include "engine/engine.h"
#include "fake_player_channel.h"
#include "file_player/sub_window_app_page.h"
#include "pages/chrome/fullscreen_controller.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"
#include "shell/startup/startup_window.h"
#include "startup_test_support.h"
#include "widget_grab.h"

namespace file_player {
namespace {

using std::chrono::milliseconds;

engine::EncodableValue Text(const std::string& text) { return engine::EncodableValue(text); }

// The logic runs against a fake channel, a fake clock and an exit recorder, so a test can step
// through the connection delay and read the exit code without ending the process.
class SubWindowTest : public ::testing::Test {
 protected:
  // The engine member already exists when this body runs, and it still exists when the
  // destructor's body runs, so the process-wide messenger never points at a destroyed engine.
  SubWindowTest() { platform::setPlatformMessenger(engine_.app_messenger()); }
  ~SubWindowTest() override { platform::setPlatformMessenger(nullptr); }

  void SetUp() override {
    // The answer is set before onInit, so it is in place whenever the delayed connection asks for
    // it.
    channel_.answer("createIpcClient", engine::EncodableValue(true));
    frame_.resize(800, 600);
    view_ = new QWidget(&frame_);
    window_ = std::make_unique<shell::StartupWindow>(view_);
    frame_.show();
    QVariantMap arguments;
    arguments.insert("pipName", "preview.renderpipe.42");
    arguments.insert("title", QString::fromUtf8("3x3网格 - Page 1"));
    // This is 2^32 + 1: cut to 32 bits it would become 1, so a narrowing anywhere on the way shows
    // up in the test.
    arguments.insert("fromSceneTextureId", QVariant::fromValue(qint64{4294967297}));
    logic_ = std::make_shared<SubWindowAppLogic>(SubWindowAppLogic::Needs{&player_, window_.get(), arguments});
    core::Locator::global().put<SubWindowAppLogic>(logic_);
    logic_->onInit();
  }
  // Runs while the members still exist, so the logic can close with its player and window in
  // place. The locator shares ownership, so its entry has to go as well.
  void TearDown() override {
    logic_->onClose();
    (void)core::Locator::global().deleteInstance<SubWindowAppLogic>();
  }

  // Counts the attempts to connect, whatever their answer.
  size_t clients() const { return channel_.callsOf("createIpcClient").size(); }

  // The order matters: scoped_ refers to clock_, and channel_ and the messenger come from engine_,
  // so each is declared after what it uses. logic_ is last and lets go of its share first.
  testsupport::ScopedGlobalLocator locator_;
  core::FakeClock clock_;
  core::ScopedClock scoped_{clock_};
  shell::testing::ExitRecorder exits_;
  engine::Engine engine_;
  testsupport::FakePlayerChannel channel_{engine_.native_messenger()};
  player_binding::AppPlayerDesktop player_{"libnone.so"};
  QWidget frame_;
  QWidget* view_ = nullptr;
  std::unique_ptr<shell::StartupWindow> window_;
  std::shared_ptr<SubWindowAppLogic> logic_;
};

TEST_F(SubWindowTest, ConnectsOneSecondAfterItsStartWithItsArguments) {
  // One millisecond short of the delay nothing may be sent; the next step brings it to exactly
  // 1000.
  clock_.advance(milliseconds(999));
  EXPECT_EQ(clients(), 0u);
  clock_.advance(milliseconds(1));
  // The fake clock only sets the call off. The call and its answer pass through the event loop,
  // hence the waits in real time.
  ASSERT_TRUE(QTest::qWaitFor([&] { return clients() == 1u; }, 2000));
  // connected() is empty until an answer has come, so a value here means answered, not yet
  // accepted; that is checked further down.
  ASSERT_TRUE(QTest::qWaitFor([&] { return logic_->connected().has_value(); }, 2000));
  const auto calls = channel_.callsOf("createIpcClient");
  const auto* text = calls[0].arguments.GetIf<engine::EncodableList>();
  ASSERT_NE(text, nullptr);
  // The window's arguments travel as one JSON text in the first element of the list.
  const auto arguments = nlohmann::json::parse(*text->at(0).GetIf<std::string>());
  EXPECT_EQ(arguments.at("pipName"), "preview.renderpipe.42");
  EXPECT_EQ(arguments.at("fromSceneTextureId").get<int64_t>(), 4294967297) << "the 64-bit id kept exact";
  EXPECT_EQ(logic_->connected(), true);
  clock_.advance(milliseconds(5000));
  EXPECT_EQ(clients(), 1u) << "never asked again";
}

TEST_F(SubWindowTest, ClosingWithinTheFirstSecondConnectsNothingAndEndsWithZero) {
  // Half of the delay has passed, so the connection is still pending when the close comes.
  clock_.advance(milliseconds(500));
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->onWindowClose()));
  EXPECT_EQ(exits_.codes, (std::vector<int>{0}));
  EXPECT_FALSE(frame_.isVisible()) << "hidden before the end";
  // A second request while the first one ends changes nothing.
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->onWindowClose()));
  EXPECT_EQ(exits_.codes, (std::vector<int>{0}));
  // Takes the clock to 2500 ms, well past the 1000 at which the connection was due, and processes
  // events so that a call left pending would be seen.
  clock_.advance(milliseconds(2000));
  QApplication::processEvents();
  EXPECT_EQ(clients(), 0u);
}

// The main window went without its exit road: the pipe says so and the window ends.
TEST_F(SubWindowTest, TheEndOfThePipesConnectionEndsTheProcess) {
  // Both messages use the same key, so the text alone decides: a connection that failed keeps the
  // window, one that was closed ends it.
  logic_->_onPipCommandListener(Text("{\"error\":\"连接pip服务失败\"}"));
  QApplication::processEvents();
  EXPECT_TRUE(exits_.codes.empty()) << "a failed connection leaves the waiting view";
  logic_->_onPipCommandListener(Text("{\"error\":\"client:pip服务连接已关闭\"}"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !exits_.codes.empty(); }, 2000));
  EXPECT_EQ(exits_.codes, (std::vector<int>{0}));
}

TEST_F(SubWindowTest, PictureEventsChooseBetweenThePictureAndTheWaitingView) {
  SubWindowDisplay display(*logic_);
  display.resize(960, 600);
  display.show();
  EXPECT_TRUE(display.showsWaitingView());
  // At a width of 960, 16:9 gives a height of 540; the remaining 60 of 600 are split into 30 above
  // and 30 below.
  EXPECT_EQ(display.pictureArea(), QRect(0, 30, 960, 540)) << "16:9, centred";
  EXPECT_FALSE(testsupport::grabWidgetPng(&display, "sub_window_waiting").isEmpty());

  logic_->_onPipCommandListener(Text(R"({"message":"VideoTextureOK","transport":"memfd-shared"})"));
  EXPECT_TRUE(display.showsWaitingView()) << "no texture id: still waiting";
  // An id above 32 bits has to arrive whole, and the transport's value plays no part in showing
  // the picture.
  logic_->_onPipCommandListener(Text(R"({"message":"VideoTextureOK","texture_id":4294967300,"transport":"x"})"));
  EXPECT_FALSE(display.showsWaitingView());
  EXPECT_EQ(display.shownTexture(), 4294967300);

  // The change takes the picture away even though it names the id being shown; only the next
  // VideoTextureOK brings one back.
  logic_->_onPipCommandListener(Text(R"({"message":"VideoTextureChanged","texture_id":4294967300})"));
  EXPECT_TRUE(display.showsWaitingView());
  auto& fullscreen = pages::FullscreenController::to();
  QTest::mouseDClick(&display, Qt::LeftButton, {}, display.pictureArea().center());
  // Gives a full screen request time to take effect, so the false below is not just an early look.
  QApplication::processEvents();
  EXPECT_FALSE(fullscreen.isFullscreen.value()) << "no picture, no double click";

  // A message without a transport is enough, and its new id is the one full screen has to take
  // over.
  logic_->_onPipCommandListener(Text(R"({"message":"VideoTextureOK","texture_id":4294967301})"));
  QTest::mouseDClick(&display, Qt::LeftButton, {}, display.pictureArea().center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return fullscreen.isFullscreen.value(); }, 2000));
  EXPECT_EQ(fullscreen.textureId.value(), 4294967301);
  EXPECT_EQ(fullscreen.providerFromSceneTextureId, 4294967301) << "the received texture, no scene of its own";
  EXPECT_TRUE(channel_.callsOf("renderScene").empty());

  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  EXPECT_TRUE(logic_->_handleKeyPress(escape));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fullscreen.isFullscreen.value(); }, 2000));
  // Escape is reported as taken in both states, but the second press must not switch full screen
  // on.
  EXPECT_TRUE(logic_->_handleKeyPress(escape)) << "handled also when not full screen";
  EXPECT_FALSE(fullscreen.isFullscreen.value());
  QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  EXPECT_FALSE(logic_->_handleKeyPress(other));
}

TEST_F(SubWindowTest, FullScreenWithoutAPictureSaysTheVideoIsNotReady) {
  QApplication::setActiveWindow(&frame_);  // where the snack message shows
  // No picture event has come yet, so there is no texture to show, and the request ends in a
  // message.
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->enterFullscreen(0, 4)));
  EXPECT_FALSE(pages::FullscreenController::to().isFullscreen.value());
  EXPECT_TRUE(core::Snack::isShowing());
  // The message state is shared by the process and would otherwise still be showing in the next
  // test.
  core::Snack::hide();
}

}  // namespace
}  // namespace file_player
