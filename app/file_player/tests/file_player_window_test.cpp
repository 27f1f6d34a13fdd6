// The window part: stored preferences, the native player's start, the window size, the
// keys (Delete in a text field edits the text), full screen and the closing road.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "core/overlay_messages.h"
#include "file_player_fixture.h"
#include "pages/chrome/fullscreen_controller.h"
#include "shell/startup/startup_window.h"

namespace file_player::testing {
namespace {

using std::chrono::milliseconds;

// Two kinds of test share this fixture: those that call the base's start() need no real window,
// while startInWindow() hands the logic a StartupWindow built over a real, shown QWidget, so
// resize and close events can reach it.
class FilePlayerWindowTest : public FilePlayerFixture {
 protected:
  void SetUp() override {
    FilePlayerFixture::SetUp();
    frame_.resize(800, 600);
    view_ = new QWidget(&frame_);
    window_ = std::make_unique<shell::StartupWindow>(view_);
    frame_.show();
    QApplication::setActiveWindow(&frame_);
  }
  void TearDown() override {
    // The message state belongs to no fixture object, so one left showing would satisfy the next
    // test's isShowing() check.
    core::Snack::hide();
    // The controller goes before the window it listens to.
    if (logic_) logic_->onClose();
    logic_.reset();
  }
  // The lambda is called on the spot: it takes the fixture's usual needs and replaces only the
  // window and the bridge stop. The logic gets a plain pointer to the window, so window_ keeps the
  // ownership and has to outlive logic_.
  FilePlayerAppLogic& startInWindow() {
    logic_ = std::make_shared<FilePlayerAppLogic>(QString(), QStringList(), [this] {
      FilePlayerNeeds given = needs();
      given.window = window_.get();
      given.stopOpenBridge = [this]() -> QCoro::Task<void> {
        ++bridgeStops_;
        co_return;
      };
      return given;
    }());
    logic_->onInit();
    return *logic_;
  }
  // Has to run before the logic starts, as the tests expect the text to be read at the start. A
  // failed ASSERT leaves only this helper, not the test that called it.
  void storePreferences(const std::string& json) {
    ASSERT_TRUE(box_->set(FilePlayerPlaylist::kPreferencesKey, core::KvValue(json)));
  }

  // Members are destroyed from the last to the first, so window_ goes while frame_ still stands.
  // view_ is a child of frame_ and is deleted by it.
  QWidget frame_;
  QWidget* view_ = nullptr;
  std::unique_ptr<shell::StartupWindow> window_;
  int bridgeStops_ = 0;
};

TEST_F(FilePlayerWindowTest, StoredPreferencesAreReadWithinTheirRules) {
  struct Row {
    std::string json;
    int cells;
    LayoutMode mode;
    int volume;
    bool pinned;
    bool shown;
    FilePlayerContentMode content;
  };
  // A cell count of 6 or 16 falls back to 9, and 8.7 is cut to 8. The volume is held between 0 and
  // 150, so 400 gives 150 and -3 gives 0. A pinned panel is shown even when showPanel is false;
  // the text "yes" does not count as pinned, so there the false stands. An array instead of an
  // object leaves all the defaults.
  const Row rows[] = {
      {R"({"layoutCells":6})", 9, LayoutMode::grid3x3, 100, false, true, FilePlayerContentMode::video},
      {R"({"layoutCells":16,"audioVolume":400})", 9, LayoutMode::grid3x3, 150, false, true, FilePlayerContentMode::video},
      {R"({"layoutCells":8.7,"audioVolume":-3})", 8, LayoutMode::layout8, 0, false, true, FilePlayerContentMode::video},
      {R"({"panelPinned":true,"showPanel":false,"contentMode":"image"})", 9, LayoutMode::grid3x3, 100, true, true,
       FilePlayerContentMode::image},
      {R"({"panelPinned":"yes","showPanel":false,"layoutCells":1})", 1, LayoutMode::single, 100, false, false,
       FilePlayerContentMode::video},
      {R"([1,2])", 9, LayoutMode::grid3x3, 100, false, true, FilePlayerContentMode::video},
  };
  for (const Row& row : rows) {
    storePreferences(row.json);
    start();
    EXPECT_EQ(state().layoutCells.value(), row.cells) << row.json;
    EXPECT_EQ(state().currentLayoutMode.value(), row.mode) << row.json;
    EXPECT_EQ(state().audioVolume.value(), row.volume) << row.json;
    EXPECT_EQ(state().panelPinned.value(), row.pinned) << row.json;
    EXPECT_EQ(state().showPanel.value(), row.shown) << row.json;
    EXPECT_EQ(state().contentMode.value(), row.content) << row.json;
    logic_->onClose();
  }
  // A round trip: two settings are stored, read, and written back. The text written holds all
  // seven settings, including the five that were not in the stored one, with its keys in
  // alphabetical order, since it is compared character by character.
  storePreferences(R"({"historyGroupMode":"disk","deleteActionOrder":["deleteFile","deleteRecord"]})");
  start();
  EXPECT_EQ(state().historyGroupMode.value(), FilePlayerHistoryGroupMode::disk);
  EXPECT_EQ(state().deleteActionOrder.value().front(), FilePlayerDeleteAction::deleteFile);
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playlist().persistPlayerPreferences()));
  EXPECT_EQ(*box_->getString(FilePlayerPlaylist::kPreferencesKey),
            R"({"audioVolume":100,"contentMode":"video","deleteActionOrder":["deleteFile","deleteRecord"],)"
            R"("historyGroupMode":"disk","layoutCells":9,"panelPinned":false,"showPanel":true})");
}

TEST_F(FilePlayerWindowTest, ThePlayerStartsInTheRecordModeAndAFailureIsToldOnce) {
  // The first start is refused, which must leave the player neither ready nor still initializing,
  // and must stop before the mode is sent.
  channel_.answer("initialOBS", EncodableValue(false));
  start();
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->window().initializeLocalReplayPlayer()));
  EXPECT_FALSE(state().playerReady.value());
  EXPECT_FALSE(state().isInitializing.value());
  EXPECT_TRUE(core::Snack::isShowing()) << "播放器初始化失败";
  EXPECT_EQ(callCount("updateCurrMode"), 0u);
  core::Snack::hide();

  // Nothing here starts the player directly: assigning a file finds it not ready and starts it
  // again, this time with success.
  channel_.answer("initialOBS", EncodableValue(true));
  const QString a = file("a.mp4");
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playback().assignFileToCurrentSlot(a)));
  EXPECT_TRUE(state().playerReady.value()) << "a play tries the start again";
  const EncodableList started = lastArguments("initialOBS");
  // Fatal on purpose, because the lines below index up to element 6.
  ASSERT_EQ(started.size(), 7u);
  EXPECT_EQ(*started[0].GetIf<std::string>(), "/opt/app");
  EXPECT_EQ(*started[3].GetIf<std::string>(), "Ruvo Pro File Player");
  // The -1 is a fallback that no expected value uses, so a value that is not an integer cannot
  // pass for the 0 wanted here.
  EXPECT_EQ(started[4].IntOr(-1), 0);
  EXPECT_EQ(started[5].IntOr(-1), 9);
  EXPECT_EQ(started[6].IntOr(-1), 0);
  EXPECT_EQ(lastArguments("updateCurrMode").at(0).IntOr(-1), 1);
  EXPECT_EQ(lastArguments("setLayoutType").at(1).IntOr(-1), player_binding::indexOf(LayoutMode::grid3x3));
  EXPECT_EQ(callCount("playFileByPath"), 1u);
}

TEST_F(FilePlayerWindowTest, TheSizeIsSavedOnce400msAfterTheLastResize) {
  startInWindow();
  frame_.resize(900, 640);
  // Pending resize events must be handled before the fake clock moves, or the delay would be
  // counted from the wrong moment.
  QCoreApplication::processEvents();
  clock_.advance(milliseconds(300));
  frame_.resize(1000, 700);
  QCoreApplication::processEvents();
  // The second resize came at 300 ms, so this reaches 699 ms: a delay counted from the first
  // resize would have saved at 400. One more millisecond makes 400 since the last resize, and only
  // the last size is stored.
  clock_.advance(milliseconds(399));
  EXPECT_FALSE(box_->contains(FilePlayerWindow::kWindowSizeKey));
  clock_.advance(milliseconds(1));
  EXPECT_EQ(box_->getString(FilePlayerWindow::kWindowSizeKey), std::string("[1000.0,700.0]"));

  // Without this the size saved above would still be found by the next check.
  ASSERT_TRUE(box_->remove(FilePlayerWindow::kWindowSizeKey));
  frame_.showMaximized();
  logic_->window().onWindowResized();
  EXPECT_FALSE(box_->contains(FilePlayerWindow::kWindowSizeKey)) << "maximised: nothing";
}

TEST_F(FilePlayerWindowTest, DeleteInATextFieldEditsTheTextAndEscapeIsAlwaysTaken) {
  startInWindow();
  // These events are passed straight to the handler, whose result tells whether it took the key;
  // Qt itself delivers none of them.
  QKeyEvent remove(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  EXPECT_TRUE(logic_->window().handleKeyPress(remove)) << "the delete action runs";
  EXPECT_TRUE(logic_->window().handleKeyPress(escape));
  EXPECT_FALSE(logic_->window().handleKeyPress(other));

  auto* search = new QLineEdit(view_);
  search->setText(QStringLiteral("abc"));
  search->show();
  search->setFocus();
  // With the cursor between "a" and "b", Delete removes the "b", which gives the "ac" expected
  // below.
  search->setCursorPosition(1);
  // Focus arrives through the event loop and needs an active window, which SetUp asks for; the
  // handler's answer depends on it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return search->hasFocus(); }, 2000));
  EXPECT_FALSE(logic_->window().handleKeyPress(remove));
  QTest::keyClick(search, Qt::Key_Delete);
  EXPECT_EQ(search->text(), "ac") << "the key reached the field";
  EXPECT_FALSE(logic_->window().handlingDeleteShortcut());
}

TEST_F(FilePlayerWindowTest, FullScreenWaitsForThePlayer) {
  // No player has been initialized at this point, so the request must end in a message and leave
  // the shared full screen state off.
  start();
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->window().enterFullscreen()));
  EXPECT_FALSE(pages::FullscreenController::to().isFullscreen.value());
  EXPECT_TRUE(core::Snack::isShowing()) << "播放器初始化中";
}

TEST_F(FilePlayerWindowTest, TheCloseButtonStopsEveryHandleAndEndsWithZero) {
  const QString a = file("a.mp4");
  const QString b = file("b.mp4");
  startInWindow();
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->window().initializeLocalReplayPlayer()));
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playback().assignFileToCurrentSlot(a)));
  // Moves to another slot so that the second file gets its own handle instead of replacing the
  // first; the close then has two to stop.
  logic_->playback().selectSlot(1);
  bool done = false;
  logic_->playback().assignFileToCurrentSlot(b).then([&] { done = true; });
  ASSERT_TRUE(runUntil([&] { return done; }, milliseconds(100)));
  // Drops the calls made so far, among them the two plays, so the counts below cover only what the
  // close causes.
  channel_.clear();

  QCloseEvent close;
  QApplication::sendEvent(&frame_, &close);
  // The event is delivered at once, but the closing work goes on after it, so the test waits for
  // the recorded exit code.
  ASSERT_TRUE(runUntil([&] { return !exits_.empty(); }, milliseconds(50)));
  EXPECT_EQ(exits_, std::vector<int>{0});
  EXPECT_LE(clock_.monotonic().count(), 5000 + 10 * 1000);
  EXPECT_FALSE(frame_.isVisible());
  EXPECT_EQ(callCount("quitRecordPlay"), 2u) << "both handles";
  EXPECT_EQ(bridgeStops_, 1);
  // An open request sent after the close must find no listener; the events are processed first, so
  // a late play would be counted.
  requests_.notify(shell::FilePlayerOpenRequest{a, {}, false});
  QCoreApplication::processEvents();
  EXPECT_EQ(callCount("playFileByPath"), 0u) << "no requests after the close";
  // Asking again must not add a second exit code.
  logic_->window().onWindowClose();
  QCoreApplication::processEvents();
  EXPECT_EQ(exits_.size(), 1u) << "once";
}

}  // namespace
}  // namespace file_player::testing
