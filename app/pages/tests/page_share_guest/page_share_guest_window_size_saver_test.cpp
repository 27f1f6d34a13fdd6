// The standalone receiver's window size: saved 400 ms after the last resize event, at
// once when a resize ends and when the page goes, never while maximised or full screen,
// and never for the main window's route.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "pages/page_share_guest/page_share_guest_window_size_saver.h"
#include "shell/startup/page_share_receiver_close_handler.h"
#include "shell/startup/window_metrics.h"

namespace pages {
namespace {

using namespace std::chrono_literals;

class ScriptedWindow final : public PageShareGuestWindowState {
 public:
  bool isFullScreen() const override { return fullScreen; }
  bool isMaximized() const override { return maximized; }
  QSizeF size() const override {
    ++sizeReads;
    return current;
  }
  bool fullScreen = false;
  bool maximized = false;
  QSizeF current{900, 600};
  mutable int sizeReads = 0;
};

class WindowSizeSaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    box_ = core::KvStore::open(dir_.filePath("settings.sqlite").toStdString());
    ASSERT_TRUE(box_);
  }
  std::unique_ptr<PageShareGuestWindowSizeSaver> saver(bool standalone) {
    return std::make_unique<PageShareGuestWindowSizeSaver>(standalone, window_, [this] { return box_.get(); });
  }
  core::KvStore* box() { return box_.get(); }
  std::optional<QSize> stored() const {
    return shell::readStoredWindowSize(box_.get(), shell::kPageShareReceiverWindowSizeKey);
  }

  core::FakeClock clock_;
  core::ScopedClock scopedClock_{clock_};
  ScriptedWindow window_;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> box_;
};

TEST_F(WindowSizeSaverTest, ADragStoresOnceAfterAPauseAndOnceAtItsEnd) {
  auto saving = saver(true);
  // Three seconds of resize events, one every 100 ms: nothing yet.
  for (int i = 0; i < 30; ++i) {
    window_.current = QSizeF(900 + i, 600 + i);
    saving->onWindowResize();
    clock_.advance(100ms);
  }
  EXPECT_EQ(window_.sizeReads, 0);
  EXPECT_FALSE(stored());
  clock_.advance(299ms);  // 399 ms after the last event
  EXPECT_FALSE(stored());
  clock_.advance(1ms);
  EXPECT_EQ(window_.sizeReads, 1);
  EXPECT_EQ(stored(), QSize(929, 629));

  // The drag goes on and ends: stored at once, the pending save cancelled.
  window_.current = QSizeF(1024.4, 700.6);
  saving->onWindowResize();
  saving->onWindowResized();
  EXPECT_EQ(window_.sizeReads, 2);
  EXPECT_EQ(stored(), QSize(1024, 701));
  clock_.advance(1s);
  EXPECT_EQ(window_.sizeReads, 2);

  window_.current = QSizeF(1100, 760);
  saving->dispose();
  EXPECT_EQ(stored(), QSize(1100, 760));
}

TEST_F(WindowSizeSaverTest, MaximisedFullScreenOrEmptyWindowsAndTheMainRouteStoreNothing) {
  auto saving = saver(true);
  saving->onWindowResized();
  ASSERT_EQ(stored(), QSize(900, 600));
  struct Case {
    const char* label;
    bool maximized, fullScreen;
    QSizeF size;
  };
  for (const Case& c : {Case{"maximised", true, false, {1920, 1080}}, Case{"full screen", false, true, {1920, 1080}},
                        Case{"both", true, true, {1920, 1080}}, Case{"no width", false, false, {0, 700}},
                        Case{"not a number", false, false, {std::nan(""), 700}}}) {
    SCOPED_TRACE(c.label);
    window_.maximized = c.maximized;
    window_.fullScreen = c.fullScreen;
    window_.current = c.size;
    saving->onWindowResize();
    clock_.advance(400ms);
    saving->onWindowResized();
    saving->dispose();
    EXPECT_EQ(stored(), QSize(900, 600)) << "the last normal size stays";
  }

  window_ = ScriptedWindow{};
  window_.current = QSizeF(1000, 640);
  auto route = saver(false);
  route->onWindowResize();
  clock_.advance(400ms);
  route->onWindowResized();
  route->dispose();
  EXPECT_EQ(window_.sizeReads, 0);
  EXPECT_EQ(stored(), QSize(900, 600));
}

TEST_F(WindowSizeSaverTest, TheTopLevelWindowsResizesFeedTheSaver) {
  QWidget top;
  auto* page = new QWidget(&top);
  top.resize(700, 500);
  top.show();
  QCoreApplication::processEvents();
  PageShareGuestTopLevelWindow window(page);
  PageShareGuestWindowSizeSaver saving(true, window, [this] { return box(); });
  window.follow(&saving);

  top.resize(820, 610);
  QCoreApplication::processEvents();
  EXPECT_FALSE(stored());
  clock_.advance(400ms);
  EXPECT_EQ(stored(), QSize(820, 610));

  // A press, a resize, the release: the end of the resize saves at once.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(&top, &press);
  top.resize(900, 640);
  QCoreApplication::processEvents();
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, {}, {});
  QCoreApplication::sendEvent(&top, &release);
  EXPECT_EQ(stored(), QSize(900, 640));
  // A release without a resize since the press is a plain click: nothing more is saved.
  top.resize(910, 650);
  QCoreApplication::processEvents();
  QCoreApplication::sendEvent(&top, &press);
  QCoreApplication::sendEvent(&top, &release);
  EXPECT_EQ(stored(), QSize(900, 640));
}

}  // namespace
}  // namespace pages
