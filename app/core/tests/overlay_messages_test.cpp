#include "core/overlay_messages.h"

#include <gtest/gtest.h>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include "core/fake_clock.h"

using namespace std::chrono_literals;

namespace core {
namespace {

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(400, 300);
    window.show();
  }
  void TearDown() override { Snack::hide(); }

  FakeClock clock;
  ScopedClock installed{clock};
  QWidget window;
};

QString visibleText(QWidget& host, const char* name) {
  for (auto* frame : host.findChildren<QFrame*>(name)) {
    if (!frame->isHidden()) return frame->findChild<QLabel*>("overlayText")->text();
  }
  return {};
}

TEST_F(OverlayTest, SnackShowsOneMessageAtATimeForItsDuration) {
  EXPECT_TRUE(Snack::show("saved", "提示", kSnackDuration, &window));
  EXPECT_FALSE(Snack::show("second", {}, kSnackDuration, &window));  // dropped, not queued
  EXPECT_EQ(visibleText(window, "snackMessage"), "saved");
  clock.advance(kSnackDuration - 1ms);
  EXPECT_TRUE(Snack::isShowing());
  clock.advance(1ms);
  EXPECT_FALSE(Snack::isShowing());
  EXPECT_TRUE(Snack::show("third", {}, kSnackDuration, &window));
}

TEST_F(OverlayTest, ATappableSnackRunsItsActionOnceAndGoes) {
  int taps = 0;
  EXPECT_TRUE(Snack::showTappable("saved", "截图成功", kSnackDuration, [&] { ++taps; }, &window));
  QFrame* snack = window.findChild<QFrame*>("snackMessage");
  ASSERT_NE(snack, nullptr);
  QTest::mouseClick(snack, Qt::LeftButton);
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(Snack::isShowing());
  EXPECT_TRUE(Snack::show("plain", {}, kSnackDuration, &window));
  QTest::mouseClick(window.findChildren<QFrame*>("snackMessage").last(), Qt::LeftButton);
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(Snack::isShowing()) << "a plain message lets clicks through";
}

TEST_F(OverlayTest, PageSnackReplacesThePagesMessage) {
  showPageSnack(&window, "one", std::chrono::milliseconds(2000));
  showPageSnack(&window, "two", std::chrono::milliseconds(2000));
  EXPECT_EQ(visibleText(window, "pageSnackMessage"), "two");
  clock.advance(2000ms);
  EXPECT_EQ(visibleText(window, "pageSnackMessage"), "");
}

TEST_F(OverlayTest, ToastHidesAfterItsTime) {
  showToast("copied", kToastDuration, &window);
  EXPECT_EQ(visibleText(window, "toastMessage"), "copied");
  clock.advance(kToastDuration);
  EXPECT_EQ(visibleText(window, "toastMessage"), "");
}

}  // namespace
}  // namespace core
