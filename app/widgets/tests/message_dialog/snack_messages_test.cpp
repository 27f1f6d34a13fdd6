// The snack messages on the fake clock: one application-wide message at a time (a
// second one is dropped, not queued), 3 s plus its 1 s exit, dismissed by a click; the
// overlay's layer takes the click meant for the page; a page's own message beside it.
#include "widgets/message_dialog/snack_messages.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>

#include "core/overlay_messages.h"
#include "dialog_world.h"

using namespace std::chrono_literals;

namespace widgets::dialog_test {
namespace {

// Shows snack messages on a real page window and checks what is visible, with the fake clock moved
// on by each test. Lookups go through frame() and text(), which pass over hidden frames, so an
// empty text stands for a message that is gone. The application-wide message is reached by static
// calls and not held by the fixture, hence the explicit hide before the base class tears the
// window down.
class SnackMessagesTest : public DialogWorld {
 protected:
  void TearDown() override {
    core::Snack::hide();
    DialogWorld::TearDown();
  }

  QFrame* frame(const char* name) const {
    // The name alone is not enough: a replaced or dismissed frame can still be a child of the
    // window.
    for (auto* f : window->findChildren<QFrame*>(name))
      if (!f->isHidden()) return f;
    return nullptr;
  }
  QString text(const char* name) const {
    QFrame* f = frame(name);
    return f ? f->findChild<QLabel*>("overlayText")->text() : QString();
  }

  core::FakeClock clock;
  // Declared after the clock, so it is destroyed before the clock it was given.
  core::ScopedClock installed{clock};
};

TEST_F(SnackMessagesTest, ASecondMessageWhileOneShowsIsDroppedAndTheNextAfterTheExitShows) {
  showGetSnackBar("设置成功");
  showGetSnackBar("设置失败");  // straight after: dropped
  EXPECT_EQ(text("snackMessage"), "设置成功");
  clock.advance(core::kSnackAnimation);
  QFrame* bar = frame("snackMessage");
  EXPECT_EQ(bar->geometry(), QRect(0, window->height() - bar->height(), window->width(), bar->height()))
      << "across the bottom, full width";
  EXPECT_EQ(bar->findChild<QLabel*>("overlayText")->geometry().left(), 16);
  EXPECT_EQ(bar->findChildren<QLabel*>().size(), 1) << "the message alone";
  clock.advance(2s);
  showGetSnackBar("删除成功");  // dropped too, still showing
  // The calls so far add up to 1 s + 2 s, so the exit starts at 3 s; this step ends at 3.999 s,
  // where a new message is still refused.
  clock.advance(core::kSnackAnimation - 1ms);  // sliding out
  EXPECT_TRUE(core::Snack::isShowing());
  showGetSnackBar("删除失败");
  clock.advance(1ms);
  EXPECT_FALSE(core::Snack::isShowing()) << "gone 3 s plus the exit after the call";
  showGetSnackBar("操作失败，请稍后再试");
  EXPECT_EQ(text("snackMessage"), "操作失败，请稍后再试");
}

TEST_F(SnackMessagesTest, AClickDismissesTheMessage) {
  showGetSnackBar("本客户端暂不支持此项修改");
  clock.advance(core::kSnackAnimation);
  clickOn(frame("snackMessage"));
  EXPECT_TRUE(core::Snack::isShowing()) << "sliding out";
  // Ends 2 s after the call, short of the 3 s a message stays by itself, so the click is what
  // ended it.
  clock.advance(core::kSnackAnimation);
  EXPECT_FALSE(core::Snack::isShowing());
}

TEST_F(SnackMessagesTest, TheOverlayTakesTheClickMeantForTheButtonBeneath) {
  // Without the overlay the page's button stays usable.
  showGetSnackBar("巡航中，暂时无法编辑");
  clickOn(pageButton);
  EXPECT_EQ(pageClicks, 1);
  EXPECT_TRUE(core::Snack::isShowing());
  // Frees the single place at once; otherwise the next call would be dropped and no layer would
  // appear.
  core::Snack::hide();

  showGetSnackBar("巡航中，暂时无法编辑", true);
  clock.advance(core::kSnackAnimation);
  clickOn(pageButton);
  EXPECT_EQ(pageClicks, 1) << "the layer took it";
  clock.advance(core::kSnackAnimation);
  EXPECT_FALSE(core::Snack::isShowing()) << "and dismissed the message";
  clickOn(pageButton);
  EXPECT_EQ(pageClicks, 2) << "the layer went with it";
}

TEST_F(SnackMessagesTest, APageMessageReplacesThePagesOwnBesideTheApplicationWideOne) {
  QWidget* page = navigator->currentPage();
  showGetSnackBar("设置成功");
  showAppSnackBar(pageButton, "TF卡 格式化成功", 2s);
  showAppSnackBar(pageButton, "请先开启“人形判断”", 2s);
  EXPECT_EQ(text("snackMessage"), "设置成功");
  int shown = 0;
  for (auto* f : page->findChildren<QFrame*>("pageSnackMessage", Qt::FindDirectChildrenOnly)) shown += !f->isHidden();
  EXPECT_EQ(shown, 1) << "on the page, replaced";
  EXPECT_EQ(text("pageSnackMessage"), "请先开启“人形判断”");
  // The application-wide message was shown at the same moment and still has 1 s before its exit.
  clock.advance(2s);
  EXPECT_EQ(text("pageSnackMessage"), "");
  EXPECT_TRUE(core::Snack::isShowing());
}

TEST_F(SnackMessagesTest, WithoutAPageTheMessageShowsThreeSecondsWithTheOverlay) {
  showAppSnackBar(nullptr, "最多只能添加21个定时计划", 2s);
  EXPECT_NE(window->findChild<QFrame*>("snackOverlay"), nullptr);
  clock.advance(2500ms);
  EXPECT_NE(frame("snackOverlay"), nullptr) << "the 2 s asked for are not used";
  clock.advance(500ms);  // 3 s: it slides out, the layer goes
  // frame() is needed here, since findChild would also return a hidden layer.
  EXPECT_EQ(frame("snackOverlay"), nullptr);
  clock.advance(core::kSnackAnimation);
  EXPECT_FALSE(core::Snack::isShowing());
}

}  // namespace
}  // namespace widgets::dialog_test
