// The layout switcher and the video UI visibility button: which buttons show in which
// order and colour, the shared-page dot and tooltip, the tooltip's timing and look,
// the clicks, the sideways scroll of a row too wide for its place, and screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/fake_clock.h"
#include "core/scoped_locator.h"
#include "core/service_locator.h"
#include "shell/brand/app_theme_controller.h"
#include "widget_grab.h"
#include "widgets/controls/app_layout_switcher.h"
#include "widgets/controls/timed_tooltip.h"
#include "widgets/controls/toolbar_icon_button.h"
#include "widgets/controls/toolbar_icons.h"
#include "widgets/controls/toolbar_look.h"
#include "widgets/controls/video_ui_visibility_button.h"
#include "widgets/device_list/views/view_assets.h"

using namespace std::chrono_literals;

namespace widgets {
namespace {

// The tests build switchers and buttons directly, read them back through their accessors and drive
// them with synthetic Qt events sent straight to the widget. The fixture gives each test a fake
// clock and a theme controller in the global locator. Tooltip timing moves only through
// clock.advance(), while window exposure goes through the real Qt event loop. shownModes() turns a
// switcher into its layouts in button order, which the order test compares with the expected
// tables.
std::vector<LayoutMode> shownModes(const AppLayoutSwitcher& switcher) {
  std::vector<LayoutMode> modes;
  for (int index = 0; index < player_binding::kLayoutModeCount; ++index) {
    const auto mode = static_cast<LayoutMode>(index);
    if (ToolbarIconButton* button = switcher.buttonFor(mode)) {
      // A button found by mode must also be in buttons(), because the sort below ranks modes by
      // their place in that list.
      const auto& all = switcher.buttons();
      EXPECT_NE(std::find(all.begin(), all.end(), button), all.end());
      modes.push_back(mode);
    }
  }
  // In the order shown.
  std::sort(modes.begin(), modes.end(), [&switcher](LayoutMode a, LayoutMode b) {
    // The loop collected the modes in enumeration order; this ranks each by the position of its
    // button, so a switcher that placed its buttons in another order gives another result.
    const auto& all = switcher.buttons();
    return std::find(all.begin(), all.end(), switcher.buttonFor(a)) < std::find(all.begin(), all.end(), switcher.buttonFor(b));
  });
  return modes;
}

// The event is sent, not posted, so the widget has handled it when this returns and a following
// clock.advance() counts from the hover. The real mouse position plays no part.
void hover(QWidget* widget) {
  QEnterEvent enter(QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), widget->mapToGlobal(QPointF(2, 2)));
  QApplication::sendEvent(widget, &enter);
}

class LayoutSwitcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Members are built before SetUp() runs, so locator_ already exists when the controller is put
    // into the global locator.
    core::Locator::global().put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
  }
  core::FakeClock clock;
  // Declared after clock because it refers to it: members are destroyed in reverse order, so the
  // installation ends before the clock goes.
  core::ScopedClock installed{clock};
  testsupport::ScopedGlobalLocator locator_;
};

TEST_F(LayoutSwitcherTest, ShowsTwelveLayoutsInOrderOrExactlyTheGivenOnes) {
  std::vector<LayoutMode> all;
  for (const LayoutModeLook& look : kLayoutModeLooks) all.push_back(look.mode);
  // Options without availableModes give the whole table, in the table's order.
  EXPECT_EQ(shownModes(AppLayoutSwitcher({})), all);
  struct Row {
    std::vector<LayoutMode> given;
  };
  // The inner braces call the vector's iterator-range constructor, so each row holds a copy of one
  // of the fixed mode lists.
  for (const Row& row : {Row{{kReplayLayoutModes.begin(), kReplayLayoutModes.end()}},
                         Row{{kFilePlayerLayoutModes.begin(), kFilePlayerLayoutModes.end()}}}) {
    AppLayoutSwitcherOptions options;
    options.availableModes = row.given;
    AppLayoutSwitcher switcher(options);
    EXPECT_EQ(shownModes(switcher), row.given);
    // shownModes() sees only buttons that belong to a mode, so the count is needed to catch an
    // extra or repeated button.
    EXPECT_EQ(switcher.buttons().size(), row.given.size());
  }
  EXPECT_EQ(kReplayLayoutModes.size(), 6u);
  EXPECT_EQ(kFilePlayerLayoutModes.size(), 4u);
  // The table: labels and code points in enumeration order.
  for (size_t k = 0; k < kLayoutModeLooks.size(); ++k) {
    // The table can be indexed by the mode's number. The code points run on without gaps: entry 0
    // has 0xE900 and entry 10 has 0xE90A, so a layout added in the middle moves the code of every
    // later entry.
    EXPECT_EQ(player_binding::indexOf(kLayoutModeLooks[k].mode), static_cast<int>(k));
    EXPECT_EQ(kLayoutModeLooks[k].codePoint, char16_t(0xE900 + k));
  }
  EXPECT_EQ(layoutLabel(LayoutMode::layout13), "13");
  EXPECT_EQ(layoutLabel(LayoutMode::grid8x8), "8x8");
}

TEST_F(LayoutSwitcherTest, SharedPagesGiveADotAndAscendingPagesWithoutRepeats) {
  AppLayoutSwitcherOptions options;
  options.currentMode = LayoutMode::grid3x3;
  // Pages are counted from 0 and may come unsorted and repeated: {2, 0, 2} is sorted and reduced
  // to 0 and 2, then shown as pages 1 and 3.
  options.sharedPagesByMode = {{LayoutMode::grid2x2, {2, 0, 2}}, {LayoutMode::grid4x4, {}}};
  AppLayoutSwitcher switcher(options);
  ToolbarIconButton* shared = switcher.buttonFor(LayoutMode::grid2x2);
  EXPECT_EQ(shared->toolTip(), "2x2\n分享中：第 1 页、第 3 页");
  EXPECT_TRUE(shared->hasDot());
  // grid4x4 has an entry with no pages and single has no entry; both must give the bare label and
  // no dot.
  for (const LayoutMode plain : {LayoutMode::grid4x4, LayoutMode::single}) {
    EXPECT_EQ(switcher.buttonFor(plain)->toolTip(), layoutLabel(plain));
    EXPECT_FALSE(switcher.buttonFor(plain)->hasDot());
  }
  // Sizes and colours: the current layout in the primary colour, the others muted.
  const shell::AppThemeData theme = currentTheme();
  EXPECT_EQ(shared->size(), AppLayoutSwitcher::kButtonSize);
  // Being shared changes the dot and the tooltip but not the foreground, so grid2x2 is muted like
  // other layouts that are not current.
  EXPECT_EQ(switcher.buttonFor(LayoutMode::grid3x3)->look().foreground, colourOf(theme.primary));
  EXPECT_EQ(shared->look().foreground, colourOf(theme.onSurfaceVariant));
}

TEST_F(LayoutSwitcherTest, AClickReportsTheLayoutTheCurrentOneIncluded) {
  std::vector<LayoutMode> chosen;
  AppLayoutSwitcherOptions options;
  options.currentMode = LayoutMode::grid3x3;
  options.onLayoutChanged = [&chosen](LayoutMode mode) { chosen.push_back(mode); };
  AppLayoutSwitcher switcher(options);
  // The click on the current layout is not filtered out, so a listener must cope with being told
  // the mode it already has.
  switcher.buttonFor(LayoutMode::grid3x3)->click();
  switcher.buttonFor(LayoutMode::grid4x4)->click();
  EXPECT_EQ(chosen, (std::vector<LayoutMode>{LayoutMode::grid3x3, LayoutMode::grid4x4}));
  // The switcher does not change the current layout itself.
  EXPECT_EQ(switcher.buttonFor(LayoutMode::grid4x4)->look().foreground, colourOf(currentTheme().onSurfaceVariant));
}

TEST_F(LayoutSwitcherTest, TheTooltipShowsAfterHalfASecondForTwoSecondsAndQtsOwnNever) {
  AppLayoutSwitcherOptions options;
  options.sharedPagesByMode = {{LayoutMode::grid2x2, {1}}};
  AppLayoutSwitcher switcher(options);
  switcher.resize(switcher.sizeHint());
  switcher.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&switcher));
  ToolbarIconButton* button = switcher.buttonFor(LayoutMode::grid2x2);
  auto* tooltip = button->findChild<TimedTooltip*>();
  ASSERT_NE(tooltip, nullptr);
  // The help event comes before the hover and must not bring up a bubble itself: there is still
  // none 499 ms after the hover.
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
  EXPECT_TRUE(QApplication::sendEvent(button, &help)) << "Qt's tooltip is taken";
  hover(button);
  // The steps of 499 ms and 1 ms pin the wait to exactly 500 ms. The 1999 ms and 1 ms below do the
  // same for the 2 s, which count from the showing, so the bubble goes 2500 ms after the hover.
  clock.advance(499ms);
  EXPECT_EQ(tooltip->bubble(), nullptr);
  clock.advance(1ms);
  ASSERT_NE(tooltip->bubble(), nullptr);
  EXPECT_EQ(tooltip->bubble()->text(), "2x2\n分享中：第 2 页");
  // Plain text keeps the line break before the shared pages; rich text would treat it as a space.
  EXPECT_EQ(tooltip->bubble()->textFormat(), Qt::PlainText);
  clock.advance(1999ms);
  EXPECT_NE(tooltip->bubble(), nullptr);
  clock.advance(1ms);
  EXPECT_EQ(tooltip->bubble(), nullptr) << "2 s, then gone";
  // Leaving before the wait ends shows nothing.
  hover(button);
  // The pointer leaves at 300 ms and the check comes at 1300 ms. A wait left running would have
  // shown its bubble at 500 ms and kept it until 2500 ms, so it would be seen here.
  clock.advance(300ms);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button, &leave);
  clock.advance(1s);
  EXPECT_EQ(tooltip->bubble(), nullptr);
  const TooltipLook look = darkTooltipLook();
  EXPECT_EQ(look.text, QColor(Qt::white));
  // rgb() leaves the alpha out, so the alpha has its own check, with a tolerance because a colour
  // channel is stored in whole steps.
  EXPECT_EQ(look.background.rgb(), QColor(0x42, 0x42, 0x42).rgb());
  EXPECT_NEAR(look.background.alphaF(), 0.9, 0.01);
  EXPECT_EQ(look.pixelSize, 14);
}

TEST_F(LayoutSwitcherTest, ARowWiderThanItsPlaceScrollsSideways) {
  AppLayoutSwitcher switcher({});
  switcher.resize(120, switcher.sizeHint().height());
  switcher.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&switcher));
  QScrollBar* bar = switcher.horizontalScrollBar();
  // Makes sure 120 pixels really are too narrow; without a scroll range the wheel check below
  // would say nothing.
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), 0);
  const QPointF at(10, 10);
  // Only the vertical angle is set, as from an ordinary mouse wheel, so the switcher has to turn
  // it into sideways movement.
  QWheelEvent wheel(at, switcher.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  // The viewport is the target because a Qt scroll area receives its wheel events there.
  QApplication::sendEvent(switcher.viewport(), &wheel);
  EXPECT_GT(bar->value(), 0);
  // Wide enough: no scrolling.
  switcher.resize(switcher.sizeHint().width() + 40, switcher.sizeHint().height());
  QApplication::processEvents();
  EXPECT_EQ(switcher.horizontalScrollBar()->maximum(), 0);
}

TEST_F(LayoutSwitcherTest, TheVisibilityButtonFollowsItsFlag) {
  int presses = 0;
  struct Row {
    bool show;
    ToolbarIcon icon;
    const char* tooltip;
  };
  // The flag is the present state, while the tooltip names what a press would do: with the UI
  // shown it offers to hide it.
  for (const Row& row : {Row{true, ToolbarIcon::layers, "隐藏画面上的所有UI组件,并禁用相应功能"},
                         Row{false, ToolbarIcon::layersClear, "显示画面上的所有UI组件,并启用相应功能"}}) {
    VideoUiVisibilityButton button(row.show, [&presses] { ++presses; });
    EXPECT_EQ(button.toolTip(), row.tooltip);
    EXPECT_EQ(button.showVideoUi(), row.show);
    // The icon cannot be read back from the button, so a plain button with the expected icon and
    // the same size is drawn and the two images are compared pixel by pixel.
    ToolbarIconButton drawn(iconPainter(row.icon), button.size(), 20, plainToolbarLook());
    EXPECT_EQ(button.grab().toImage(), drawn.grab().toImage()) << row.show;
    button.click();
  }
  EXPECT_EQ(presses, 2);
}

TEST_F(LayoutSwitcherTest, Screenshots) {
  for (const shell::AppThemeMode mode : {shell::AppThemeMode::light, shell::AppThemeMode::dark}) {
    ASSERT_TRUE(core::Locator::global().find<shell::AppThemeController>().setThemeMode(mode));
    const shell::AppThemeData theme = currentTheme();
    QWidget frame;
    frame.setAutoFillBackground(true);
    // This is a copy, so the changed palette has to be set on the frame again.
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, colourOf(theme.surface));
    frame.setPalette(palette);
    auto* column = new QVBoxLayout(&frame);
    AppLayoutSwitcherOptions live;
    live.currentMode = LayoutMode::grid3x3;
    live.sharedPagesByMode = {{LayoutMode::grid4x4, {1}}, {LayoutMode::grid2x2, {0, 2}}};
    // Adding a widget to the frame's layout makes the frame its parent, so the frame deletes it at
    // the end of each round.
    column->addWidget(new AppLayoutSwitcher(live));
    AppLayoutSwitcherOptions replay;
    replay.currentMode = LayoutMode::single;
    replay.availableModes = std::vector<LayoutMode>(kReplayLayoutModes.begin(), kReplayLayoutModes.end());
    column->addWidget(new AppLayoutSwitcher(replay));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new VideoUiVisibilityButton(true, {}));
    buttons->addWidget(new VideoUiVisibilityButton(false, {}));
    buttons->addStretch();
    column->addLayout(buttons);
    frame.resize(460, 140);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const QString name = mode == shell::AppThemeMode::dark ? "layout_switcher_dark" : "layout_switcher_light";
    // Only checks that an image came out; its content is not compared with anything.
    EXPECT_FALSE(testsupport::grabWidgetPng(&frame, name).isEmpty());
  }
}

}  // namespace
}  // namespace widgets
