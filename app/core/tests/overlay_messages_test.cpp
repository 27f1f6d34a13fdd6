/*
 * Drives the short messages laid over a window: snacks, toasts, a success card and the loading
 * indicator. Time comes from a fake clock, so a test moves it to one millisecond before a deadline
 * and then onto it, with no real waiting. Whether something is on screen is asked of the classes'
 * static functions or read from the window's child frames by object name. Since those static
 * functions are shared by the tests, each test has to end with its messages gone.
 */
#include "core/overlay_messages.h"

#include <gtest/gtest.h>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include "core/fake_clock.h"
#include "core/navigator.h"

using namespace std::chrono_literals;

namespace core {
namespace {

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(400, 300);
    window.show();
  }
  // Runs while the window and the clock still exist, so that pending timers can finish on live
  // objects and no message carries over into the next test.
  void TearDown() override {
    Snack::hide();
    // A toast still on screen ends its wait and goes.
    clock.advance(5s);
  }

  // Members are destroyed in reverse order: the window goes first, and the clock outlives the
  // ScopedClock that refers to it.
  FakeClock clock;
  ScopedClock installed{clock};
  QWidget window;
};

// Skips hidden frames, because a host may still own one that is no longer shown. isHidden() looks
// at the frame's own state, so it does not depend on whether the host itself is on screen. The
// search also descends into nested children.
QFrame* visibleFrame(QWidget& host, const char* name) {
  for (auto* frame : host.findChildren<QFrame*>(name)) {
    if (!frame->isHidden()) return frame;
  }
  return nullptr;
}

// Gives an empty string when no such frame is shown, so comparing with "" checks that the message
// is gone.
QString visibleText(QWidget& host, const char* name) {
  QFrame* frame = visibleFrame(host, name);
  return frame ? frame->findChild<QLabel*>("overlayText")->text() : QString();
}

TEST_F(OverlayTest, ATappableSnackRunsItsActionOnceAndSlidesOut) {
  int taps = 0;
  EXPECT_TRUE(Snack::showTappable("saved", "截图成功", kSnackDuration, [&] { ++taps; }, &window));
  QFrame* snack = visibleFrame(window, "snackMessage");
  ASSERT_NE(snack, nullptr);
  clock.advance(kSnackAnimation);
  EXPECT_EQ(snack->geometry().bottom(), window.rect().bottom()) << "in place across the bottom";
  EXPECT_EQ(snack->width(), window.width());
  QTest::mouseClick(snack, Qt::LeftButton);
  // The second click arrives while the snack is already sliding out, and must not run the action
  // again.
  QTest::mouseClick(snack, Qt::LeftButton);
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(Snack::isShowing()) << "sliding out";
  clock.advance(kSnackAnimation);
  EXPECT_FALSE(Snack::isShowing());
  EXPECT_EQ(taps, 1);
}

TEST_F(OverlayTest, TitleAndMessageArePlainText) {
  // Message texts can contain markup from outside the program. Shown as rich text, this one would
  // become an image and a link, so the labels must use PlainText and keep the string unchanged.
  const QString markup = QStringLiteral("<img src=\"x.png\"><a href=\"https://example.invalid\">cam</a>");
  EXPECT_TRUE(Snack::show(markup, markup, kSnackDuration, &window));
  QFrame* snack = visibleFrame(window, "snackMessage");
  ASSERT_NE(snack, nullptr);
  for (auto* label : snack->findChildren<QLabel*>()) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), markup);
  }
  showPageSnack(&window, markup);
  EXPECT_EQ(visibleFrame(window, "pageSnackMessage")->findChild<QLabel*>("overlayText")->textFormat(), Qt::PlainText);
  auto shown = Toast::toast(&window, markup);
  EXPECT_EQ(visibleFrame(window, "toastMessage")->findChild<QLabel*>("overlayText")->textFormat(), Qt::PlainText);
  auto success = CustomeToast::success(&window, markup);
  EXPECT_EQ(visibleFrame(window, "successToast")->findChild<QLabel*>("overlayText")->textFormat(), Qt::PlainText);
}

TEST_F(OverlayTest, PageSnackReplacesThePagesMessage) {
  showPageSnack(&window, "one", std::chrono::milliseconds(2000));
  showPageSnack(&window, "two", std::chrono::milliseconds(2000));
  EXPECT_EQ(visibleText(window, "pageSnackMessage"), "two");
  // Both messages were shown at the same moment, so this ends the second one's time. Neither may
  // be left behind.
  clock.advance(2000ms);
  EXPECT_EQ(visibleText(window, "pageSnackMessage"), "");
}

TEST_F(OverlayTest, ToastPlacesItsTopEdgeByPosition) {
  window.resize(400, 800);
  // The expected top edges are for a window 800 high: 800 / 3 is integer division and gives 266,
  // the centre is 400 and the bottom position is 700.
  const struct {
    ToastPostion position;
    int top;
  } rows[] = {{ToastPostion::top, 800 / 3}, {ToastPostion::center, 400}, {ToastPostion::bottom, 700}};
  for (const auto& row : rows) {
    auto shown = Toast::toast(&window, "copied", row.position);
    QFrame* notice = visibleFrame(window, "toastMessage");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->y(), row.top);
    EXPECT_EQ(notice->x(), 40);
    // With a margin of 40 on both sides, a window 400 wide leaves 320 for the toast.
    EXPECT_EQ(notice->width(), 400 - 80);
  }
}

TEST_F(OverlayTest, ASecondToastRestartsTheTimeInTheSameEntry) {
  auto first = Toast::toast(&window, "one");
  QFrame* entry = visibleFrame(window, "toastMessage");
  // Timeline from the first call: the second comes at 1000 ms, the fade begins at 3000 ms and the
  // entry goes at 3000 ms plus kFadeOut. Timed from the first call, the fade would begin at 2000
  // ms.
  clock.advance(1000ms);
  auto second = Toast::toast(&window, "two");
  EXPECT_EQ(visibleFrame(window, "toastMessage"), entry) << "one entry";
  EXPECT_EQ(visibleText(window, "toastMessage"), "two");
  clock.advance(2000ms);  // the second call's time is over: it fades
  EXPECT_TRUE(Toast::isShowing());
  clock.advance(Toast::kFadeOut - 1ms);
  EXPECT_TRUE(Toast::isShowing());
  clock.advance(1ms);
  EXPECT_FALSE(Toast::isShowing()) << "gone 2 s after the second call plus the fade";
  // The call whose message was replaced must finish too, or whoever waits for it would never
  // continue.
  EXPECT_TRUE(first.isReady() && second.isReady());
}

TEST_F(OverlayTest, AToastCalledDuringTheFadeKeepsItsFullTime) {
  auto first = Toast::toast(&window, "one");
  clock.advance(Toast::kShowTime + 200ms);  // fading out
  auto second = Toast::toast(&window, "two");
  clock.advance(200ms);  // the first call's fade ends here
  EXPECT_TRUE(Toast::isShowing()) << "the later message is not removed with the first";
  EXPECT_EQ(visibleText(window, "toastMessage"), "two");
  // 200 ms have passed since the second call, so this reaches one millisecond before its full show
  // time plus fade.
  clock.advance(Toast::kShowTime - 200ms + Toast::kFadeOut - 1ms);
  EXPECT_TRUE(Toast::isShowing());
  clock.advance(1ms);
  EXPECT_FALSE(Toast::isShowing());
}

TEST_F(OverlayTest, TheSuccessCardDimsTheWindowForAboutOneAndAHalfSeconds) {
  auto shown = CustomeToast::success(&window, "保存成功");
  QFrame* dim = visibleFrame(window, "successToast");
  ASSERT_NE(dim, nullptr);
  EXPECT_EQ(dim->geometry(), window.rect());
  clock.advance(CustomeToast::kShowTime + Toast::kFadeOut - 1ms);
  EXPECT_TRUE(CustomeToast::isShowing());
  clock.advance(1ms);
  EXPECT_FALSE(CustomeToast::isShowing());
  EXPECT_TRUE(shown.isReady());
}

// A clock whose timers come 5 % early, as a coarse system timer may.
class EarlyTimers final : public Clock {
 public:
  explicit EarlyTimers(FakeClock& base) : base_(base) {}
  QDateTime now() const override { return base_.now(); }
  std::chrono::milliseconds monotonic() const override { return base_.monotonic(); }
  // A delay of 2000 ms fires after 1900 ms, while monotonic() still reports the true time. A
  // callback that compares the two finds that its time is not up yet. Multiplying before dividing
  // matters with whole milliseconds: 30 ms gives 28, but 30 / 20 * 19 would give 19.
  TimerHandle singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> callback) override {
    return base_.singleShot(delay * 19 / 20, context, std::move(callback));
  }
  TimerHandle repeating(std::chrono::milliseconds interval, QObject* context, std::function<void()> callback) override {
    return base_.repeating(interval, context, std::move(callback));
  }

 private:
  FakeClock& base_;
};

TEST_F(OverlayTest, ANoticeWhoseTimerComesEarlyStillGoes) {
  EarlyTimers early(clock);
  ScopedClock installedEarly{early};
  auto success = CustomeToast::success(&window, "保存成功");
  auto toast = Toast::toast(&window, "one");
  // Leaves ample time for a notice to wait again after an early timer. One that merely returned
  // when called too soon would stay on screen for good.
  clock.advance(5s);
  EXPECT_FALSE(CustomeToast::isShowing()) << "the success card stays over the window";
  EXPECT_FALSE(Toast::isShowing());
  EXPECT_TRUE(success.isReady());
}

TEST_F(OverlayTest, TheLoadingIndicatorHoldsAStatusAndLetsAToastGoByItself) {
  LoadingIndicator::showStatus("下载中", 0.25, &window);
  QFrame* layer = visibleFrame(window, "loadingIndicator");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->geometry(), window.rect()) << "a status takes the window's clicks";
  EXPECT_FALSE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(LoadingIndicator::text(), "下载中");
  // A status carries progress and no mark, which tells it apart from the toasts below.
  EXPECT_EQ(LoadingIndicator::mark(), std::nullopt);
  clock.advance(10s);
  EXPECT_TRUE(LoadingIndicator::isShowing()) << "a status stays";
  LoadingIndicator::showStatus("<b>50%</b>", 0.5, &window);
  EXPECT_EQ(layer->findChild<QLabel*>("loadingText")->textFormat(), Qt::PlainText);
  EXPECT_EQ(visibleFrame(window, "loadingIndicator"), layer) << "one indicator, updated";

  // The three functions share one signature, so a plain function pointer lets them run through the
  // same checks.
  struct Row {
    void (*show)(const QString&, QWidget*);
    LoadingIndicator::Mark mark;
  };
  const Row rows[] = {{LoadingIndicator::showSuccess, LoadingIndicator::Mark::success},
                      {LoadingIndicator::showError, LoadingIndicator::Mark::error},
                      {LoadingIndicator::showInfo, LoadingIndicator::Mark::info}};
  for (const auto& row : rows) {
    row.show("完成", &window);
    EXPECT_EQ(LoadingIndicator::mark(), row.mark);
    EXPECT_TRUE(visibleFrame(window, "loadingIndicator")->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_LT(visibleFrame(window, "loadingIndicator")->width(), window.width()) << "a toast covers only its card";
    clock.advance(LoadingIndicator::kToastTime - 1ms);
    EXPECT_TRUE(LoadingIndicator::isShowing());
    clock.advance(1ms);
    EXPECT_FALSE(LoadingIndicator::isShowing());
  }
  // If the toast's timer were still running, it would remove the status that took its place. The
  // clock therefore goes a second past the end of the toast's time.
  LoadingIndicator::showToast("plain", LoadingIndicator::Mark::none, &window);
  LoadingIndicator::showStatus("again", std::nullopt, &window);
  clock.advance(LoadingIndicator::kToastTime + 1s);
  EXPECT_EQ(LoadingIndicator::text(), "again") << "a status replacing a toast ends the toast's time";
  LoadingIndicator::dismiss();
  EXPECT_FALSE(LoadingIndicator::isShowing());
}

// A message without an anchor goes to the main window, unless a modal window of its own
// is open over it: then over that window, where the user looks.
TEST_F(OverlayTest, AMessageWithoutAnAnchorShowsOverAnOpenModalWindow) {
  auto* root = new Navigator(RouteTable{}, &window);
  Navigator::setRoot(root);
  LoadingIndicator::showInfo("主窗口");
  EXPECT_NE(visibleFrame(window, "loadingIndicator"), nullptr);
  EXPECT_EQ(visibleFrame(window, "loadingIndicator")->parentWidget(), &window);
  // Lets the first message expire before the dialog opens, so it cannot be mistaken for the next
  // one.
  clock.advance(LoadingIndicator::kToastTime);

  QDialog dialog(&window);
  dialog.resize(300, 200);
  // open() makes the dialog modal and returns at once. exec() would start its own event loop and
  // stop the test here.
  dialog.open();
  LoadingIndicator::showInfo("设置窗口");
  QFrame* shown = visibleFrame(dialog, "loadingIndicator");
  ASSERT_NE(shown, nullptr);
  // The dialog is a child of the window, so a search from the window would find this frame as
  // well. Its direct parent shows where it was really placed.
  EXPECT_EQ(shown->parentWidget(), &dialog);
  auto toast = Toast::toast(nullptr, "复制成功");
  ASSERT_NE(visibleFrame(dialog, "toastMessage"), nullptr);
  EXPECT_EQ(visibleFrame(dialog, "toastMessage")->parentWidget(), &dialog);
  clock.advance(LoadingIndicator::kToastTime);
  dialog.close();
  // No event loop is running, so objects waiting for deleteLater() are deleted here, while the
  // dialog and the window still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The navigator is deleted together with the window, but the root is static and would outlast
  // both, so it is cleared first.
  Navigator::setRoot(nullptr);
}

}  // namespace
}  // namespace core
