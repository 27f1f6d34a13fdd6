// The resizable right side panel: the width rules as a table, the width shown in
// windows of several widths with stored, missing and unusable values, drags that stop
// at the limits, the width written to the settings-box file at a drag's end or
// cancel (and nothing read or written without the box), the strip's line and the click
// that goes on to the child.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/kv_store.h"
#include "core/scoped_locator.h"
#include "core/service_locator.h"
#include "shell/brand/app_theme_controller.h"
#include "widgets/controls/resizable_right_side_panel.h"
#include "widgets/controls/side_panel_width.h"

namespace widgets {
namespace {

// The tests follow a width from the stored or dragged value, through clampPanelWidth(), to the
// width the widget really has. The first checks the clamp alone; the others use the fixture, whose
// open() builds a window with the panel at its right and whose drag() sends mouse events straight
// to the strip. Each open() destroys the window before it, so a panel pointer from an earlier call
// must not be used again. Results are read from the panel and, through a second store, from the
// file.
constexpr const char* kKey = "AppLocalPlayDeviceListWidth";

TEST(SidePanelWidth, TheRangeForEachWindowWidth) {
  const SidePanelLimits limits;
  struct Row {
    double window;
    double least;  // the width a panel asked for 0 shows
    double most;   // the width a panel asked for 10000 shows
  };
  // The most is the window less 280, held between 320 and 900: 1180 gives 900, 1179 gives 899,
  // 1000 gives 720, and 599 gives 319, raised to 320. Below 320 the panel takes the window's own
  // width, so 319 gives 319, but not less than 280, so 100 gives 280. Zero and negative widths
  // count as unknown and give the full range.
  for (const Row& row : {Row{1500, 320, 900}, Row{1180, 320, 900}, Row{1179, 320, 899}, Row{1000, 320, 720},
                         Row{600, 320, 320}, Row{599, 320, 320}, Row{320, 320, 320}, Row{319, 319, 319},
                         Row{280, 280, 280}, Row{100, 280, 280}, Row{0, 320, 900}, Row{-1, 320, 900}}) {
    // The requests 0 and 10000 lie outside every range in the table, so the clamp returns its two
    // ends.
    EXPECT_EQ(clampPanelWidth(limits, 0, row.window), row.least) << row.window;
    EXPECT_EQ(clampPanelWidth(limits, 10000, row.window), row.most) << row.window;
  }
}

class SidePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::Locator::global().put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
    path_ = dir_.filePath("RUVAppSettings.sqlite").toStdString();
    box_ = core::KvStore::open(path_);
    // A fatal failure in SetUp() keeps the test body from running, so the tests may use box_
    // without checking it.
    ASSERT_TRUE(box_);
  }

  // A window of `width` with the main content at the left and the panel at the right.
  ResizableRightSidePanel* open(double width, core::KvStore* box, double defaultWidth = 500) {
    // Replacing the window deletes the previous one with its panel and child before the new ones
    // are built.
    window_ = std::make_unique<QWidget>();
    auto* row = new QHBoxLayout(window_.get());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch of 1 lets this widget take all the room the panel leaves, which keeps the panel
    // at the right edge.
    row->addWidget(new QWidget, 1);
    child_ = new QPushButton(QStringLiteral("device list"));
    // Ignoring the button's own width keeps the length of its text from influencing the panel's
    // width.
    child_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    ResizableRightSidePanel::Options options;
    options.storageKey = kKey;
    options.defaultWidth = defaultWidth;
    options.settingsBox = box;
    auto* panel = new ResizableRightSidePanel(options, child_);
    row->addWidget(panel);
    window_->resize(static_cast<int>(width), 600);
    window_->show();
    // EXPECT and not ASSERT, since a fatal check can only be used in a function that returns void.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    QApplication::processEvents();
    return panel;
  }

  // Presses on the strip, moves by `dx` in steps of 10 and releases (or loses the grab).
  void drag(ResizableRightSidePanel* panel, int dx, bool cancel = false) {
    QWidget* strip = panel->handle();
    const QPointF start(strip->mapToGlobal(QPointF(4, 100)));
    send(strip, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // One move for each 10 pixels: -100 gives 10 moves and -2000 gives 200. A shorter drag still
    // gets one move, and the last move lands exactly on dx.
    const int steps = std::max(1, std::abs(dx) / 10);
    for (int k = 1; k <= steps; ++k)
      send(strip, QEvent::MouseMove, start + QPointF(double(dx) * k / steps, 0), Qt::NoButton, Qt::LeftButton);
    if (cancel) {
      // Stands for the grab being taken away in mid-drag: no release follows, so the panel must
      // end the drag on this event.
      QEvent lost(QEvent::UngrabMouse);
      QApplication::sendEvent(strip, &lost);
    } else {
      send(strip, QEvent::MouseButtonRelease, start + QPointF(dx, 0), Qt::LeftButton, Qt::NoButton);
    }
    QApplication::processEvents();
  }
  static void send(QWidget* target, QEvent::Type type, QPointF global, Qt::MouseButton button,
                   Qt::MouseButtons buttons = Qt::LeftButton) {
    // The strip moves while the panel changes width, so points are kept in global coordinates and
    // turned into the strip's own for each event.
    QMouseEvent event(type, target->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
  // The width the settings-box file holds, read by a store of its own.
  std::optional<double> storedInFile() const {
    auto reader = core::KvStore::open(path_);
    // Empty both when the key is missing and when the file cannot be opened.
    return reader ? reader->getDouble(kKey) : std::nullopt;
  }

  testsupport::ScopedGlobalLocator locator_;
  QTemporaryDir dir_;
  std::string path_;
  // Declared before window_, so the panel, which was given a raw pointer to this store, is
  // destroyed first. dir_ stands above both, so the store is closed before its folder is removed.
  std::unique_ptr<core::KvStore> box_;
  std::unique_ptr<QWidget> window_;
  QPushButton* child_ = nullptr;
};

TEST_F(SidePanelTest, ADragOfAWideWindowIsStoredWhenItEnds) {
  ResizableRightSidePanel* panel = open(1500, box_.get());
  EXPECT_EQ(panel->width(), 500);
  // No width has been stored or dragged, so this stays empty while the default of 500 is shown.
  EXPECT_EQ(panel->_panelWidth(), std::nullopt);
  EXPECT_EQ(panel->handle()->width(), 8);
  EXPECT_EQ(panel->handle()->height(), panel->height());
  EXPECT_EQ(panel->handle()->cursor().shape(), Qt::SizeHorCursor);
  // The panel is at the right, so a drag to the left widens it: 500 + 100 = 600.
  drag(panel, -100);
  EXPECT_EQ(panel->width(), 600);
  EXPECT_FALSE(panel->_resizing());
  EXPECT_EQ(storedInFile(), 600.0);
}

TEST_F(SidePanelTest, DragsStopAtTheWindowsLimits) {
  struct Row {
    double window;
    std::optional<double> stored;
    int shown;
    int farLeft;
    int farRight;
  };
  for (const Row& row : {Row{1000, 900, 720, 720, 320}, Row{1200, std::nullopt, 500, 900, 320},
                         Row{500, 900, 320, 320, 320}, Row{500, std::nullopt, 320, 320, 320}}) {
    // All rows share one box, and the drags of the row before left 320 in it, so each row first
    // sets or removes the value.
    if (row.stored) ASSERT_TRUE(box_->set(kKey, *row.stored));
    else ASSERT_TRUE(box_->remove(kKey));
    ResizableRightSidePanel* panel = open(row.window, box_.get());
    EXPECT_EQ(panel->width(), row.shown) << row.window;
    EXPECT_EQ(storedInFile(), row.stored) << "a clamped width stays stored until a drag ends";
    // Far more than the window allows. In a window of 1000 it stops at 720; in one of 500 the
    // limits meet at 320 and neither drag changes anything.
    drag(panel, -2000);
    EXPECT_EQ(panel->width(), row.farLeft) << row.window;
    drag(panel, 2000);
    EXPECT_EQ(panel->width(), row.farRight) << row.window;
    EXPECT_EQ(storedInFile(), double(row.farRight));
  }
}

TEST_F(SidePanelTest, TheWindowsWidthIsReadAtEveryLayout) {
  ResizableRightSidePanel* panel = open(1500, box_.get(), 800);
  EXPECT_EQ(panel->width(), 800);
  window_->resize(1000, 600);
  QApplication::processEvents();
  // 1000 - 280 = 720. The clamp affects only what is shown, so the wish for 800 takes effect again
  // once the window is wide enough.
  EXPECT_EQ(panel->width(), 720);
  window_->resize(1500, 600);
  QApplication::processEvents();
  EXPECT_EQ(panel->width(), 800) << "the default came back: nothing was dragged";
}

TEST_F(SidePanelTest, AStoredValueThatIsNoWidthGivesTheDefault) {
  struct Row {
    core::KvValue stored;
  };
  // Text is not parsed, even when it reads as a number, and true is not taken as 1. Zero and
  // negative numbers are refused whether stored as double or integer.
  for (const Row& row : {Row{std::string("600")}, Row{0.0}, Row{-40.0}, Row{int64_t{0}}, Row{true}}) {
    ASSERT_TRUE(box_->set(kKey, row.stored));
    ResizableRightSidePanel* panel = open(1500, box_.get());
    EXPECT_EQ(panel->_panelWidth(), std::nullopt);
    EXPECT_EQ(panel->width(), 500);
  }
  ASSERT_TRUE(box_->set(kKey, int64_t{640}));
  EXPECT_EQ(open(1500, box_.get())->width(), 640) << "a whole number counts";
}

TEST_F(SidePanelTest, ACancelledDragStoresWhatItReached) {
  ResizableRightSidePanel* panel = open(1500, box_.get());
  drag(panel, -150, true);
  // 500 + 150 = 650: the moves before the loss count and are stored just as on a release.
  EXPECT_EQ(panel->width(), 650);
  EXPECT_FALSE(panel->_resizing());
  EXPECT_EQ(storedInFile(), 650.0);
}

TEST_F(SidePanelTest, WithoutTheBoxNothingIsReadOrWritten) {
  ASSERT_TRUE(box_->set(kKey, 700.0));
  ResizableRightSidePanel* panel = open(1500, nullptr);  // this process kind has no open box
  EXPECT_EQ(panel->width(), 500);
  drag(panel, -50);
  EXPECT_EQ(panel->width(), 550) << "kept while the panel lives";
  // The file still has the 700 set above, neither shown at the start nor replaced by the dragged
  // 550.
  EXPECT_EQ(storedInFile(), 700.0);
}

TEST_F(SidePanelTest, TheLineShowsTheDragAndAClickReachesTheChild) {
  ResizableRightSidePanel* panel = open(1500, box_.get());
  // Reads one pixel at the strip's left edge. The test compares it only with the idle colour, so
  // it does not depend on the theme's exact values.
  const auto lineColour = [panel] { return panel->handle()->grab().toImage().pixelColor(0, 50); };
  const QColor idle = lineColour();
  QWidget* strip = panel->handle();
  const QPointF start(strip->mapToGlobal(QPointF(4, 100)));
  send(strip, QEvent::MouseButtonPress, start, Qt::LeftButton);
  send(strip, QEvent::MouseMove, start + QPointF(-20, 0), Qt::NoButton);
  EXPECT_TRUE(panel->_resizing());
  // The width is already updated during the drag, before the release: 500 + 20 = 520.
  EXPECT_EQ(panel->_panelWidth(), 520.0);
  EXPECT_NE(lineColour(), idle);
  send(strip, QEvent::MouseButtonRelease, start + QPointF(-20, 0), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(lineColour(), idle);

  int clicks = 0;
  QObject::connect(child_, &QPushButton::clicked, [&clicks] { ++clicks; });
  // Press and release at one point with no move between them, which is what makes this a click.
  // The strip has moved 20 pixels to the left since start was taken, so the point is now at x = 24
  // in its coordinates.
  send(strip, QEvent::MouseButtonPress, start, Qt::LeftButton);
  send(strip, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(storedInFile(), 520.0) << "a click is no drag";
}

}  // namespace
}  // namespace widgets
