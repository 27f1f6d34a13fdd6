/*
 * Drives the cell overlay, its popups and the marquee through real widgets while a fake clock
 * stands in for time. The overlay tests change a cell's control state or the demo's settings, then
 * read back which layers and buttons the overlay has and what the owner's callbacks received.
 * Delays are checked by advancing the clock to just before and exactly onto the moment something
 * is due, so no test waits in real time. The clock has to be installed before the widgets are
 * built.
 */
#include "video_grid/cell_overlay.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>

#include "core/fake_clock.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "video_grid/marquee_widget.h"
#include "video_grid/video_cell.h"
#include "video_grid/video_grid_demo.h"
#include "video_grid/volume_popup.h"
#include "widget_grab.h"

namespace video_grid {
namespace overlay_test {

using namespace std::chrono_literals;

// Shares a shown demo grid in record mode, with callbacks that collect what the cells report.
// Members are destroyed in reverse order, so the demo goes while the fake clock is still
// installed; keep the clock declared before it.
class CellOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    demo_ = std::make_unique<VideoGridDemo>(VideoGridDemo::Options{
        DesktopPlayMode::recordPlayMode, nullptr, true, [this](VideoGridConfig& config) {
          config.onSpeedChange = [this](int64_t id, double speed) { speeds_.emplace_back(id, speed); };
          config.onTalk = [this](int64_t id, bool start) { talks_.emplace_back(id, start); };
        }});
    demo_->resize(1280, 720);
    demo_->show();
    demo_->titles[2027] = QStringLiteral("Front door");
    // The ids fill the positions in order: 2027 is in cell 0 and 2028 in cell 1, which the tests
    // below rely on.
    demo_->textureIds.assign({2027, 2028, 2029, 2030});
  }
  VideoCell* cell(int position) { return demo_->grid()->cellAtPosition(position); }

  core::FakeClock clock_;
  core::ScopedClock installed_{clock_};
  std::unique_ptr<VideoGridDemo> demo_;
  std::vector<std::pair<int64_t, double>> speeds_;
  std::vector<std::pair<int64_t, bool>> talks_;
};

// Walks one cell through a chain of states, each step building on the ones before, so the order of
// the lines matters. The overlay is read straight after each set, with no event processing in
// between: it has to follow the state synchronously.
TEST_F(CellOverlayTest, TheOverlayFollowsTheControlState) {
  VideoControlState& state = demo_->stateOf(2027);
  CellOverlay* overlay = cell(0)->overlay();
  state.playSpeed.set(1.0);
  EXPECT_EQ(overlay->button(ControlButton::talk), nullptr) << "no talk button while isTalking is none";
  ASSERT_NE(overlay->button(ControlButton::sound), nullptr);
  EXPECT_EQ(overlay->button(ControlButton::sound)->toolTip(), QString::fromUtf8("声音"));
  state.isPlaying.set(true);
  EXPECT_FALSE(overlay->layers().controlBar) << "playing at 1.0 and idle";
  // With the bar hidden its buttons are gone too, so a button pointer must be fetched again after
  // a state change and not held across it.
  EXPECT_EQ(overlay->button(ControlButton::playPause), nullptr);
  state.playSpeed.set(2.0);
  EXPECT_TRUE(overlay->layers().controlBar);
  EXPECT_EQ(overlay->button(ControlButton::playPause)->toolTip(), QString::fromUtf8("暂停"));
  // False differs from unset: it means the cell can talk but isn't doing so. The talk button
  // appears, and the sound button's tooltip changes to the listening one.
  state.isTalking.set(false);
  ASSERT_NE(overlay->button(ControlButton::talk), nullptr);
  EXPECT_EQ(overlay->button(ControlButton::sound)->toolTip(), QString::fromUtf8("监听"));
  state.isDeviceTalkOnly.set(true);
  EXPECT_TRUE(overlay->button(ControlButton::talk)->badge());
  overlay->button(ControlButton::talk)->click();
  // The click reports false, a stop, although isTalking is false: a talk-only device counts as
  // already talking.
  EXPECT_EQ(talks_, (std::vector<std::pair<int64_t, bool>>{{2027, false}}));
  state.isOpeningTalk.set(true);
  EXPECT_TRUE(overlay->button(ControlButton::talk)->spinning());
  EXPECT_FALSE(overlay->button(ControlButton::talk)->isEnabled());
  state.isRecording.set(true);
  // 360000 seconds are 100 hours, so the hours must grow to three digits and not wrap or be cut.
  state.recordingTime.set(360000);
  EXPECT_TRUE(overlay->layers().recording);
  EXPECT_EQ(overlay->recordingText(), "100:00:00");
  EXPECT_TRUE(overlay->layers().title) << "titles on every cell (showTitle true), id above 1000";
  demo_->showTitle.set(false);
  EXPECT_FALSE(overlay->layers().title);
  // Hovering brings the title back for this cell although titles are switched off for the grid.
  state.isHovering.set(true);
  EXPECT_TRUE(overlay->layers().title) << "the hovered cell";
  demo_->showIndexNumber.set(false);
  EXPECT_FALSE(overlay->layers().number);
  // Unset is a third value beside true and false: it leaves the choice to the cell's own rule,
  // which shows the number here.
  demo_->showIndexNumber.set(std::nullopt);
  EXPECT_TRUE(overlay->layers().number);
}

// Builds its own demo in live mode, because the volume callbacks have to be in the configuration
// from the start. Follows the popup from opening to its delayed closing, then uses the same cell
// for the speed menu.
TEST_F(CellOverlayTest, TheSoundPopupOpensOverItsButtonAndClosesAfter180Ms) {
  std::vector<std::pair<int64_t, int>> volumes;
  VideoGridDemo demo({DesktopPlayMode::livePlayMode, nullptr, false, [&](VideoGridConfig& config) {
                        // Deliberately beyond the slider's range, so that the clamp to 150 can be
                        // seen below.
                        config.getAudioVolume = [](int64_t) -> std::optional<int> { return 200; };
                        config.onAudioVolumeChange = [&](int64_t id, int v) { volumes.emplace_back(id, v); };
                        config.onSpeedChange = [this](int64_t id, double speed) { speeds_.emplace_back(id, speed); };
                      }});
  demo.resize(1280, 720);
  VideoControlState& state = demo.stateOf(2027);
  state.playSpeed.set(1.0);
  demo.textureIds.assign({2027});
  demo.show();
  state.isHovering.set(true);
  CellOverlay* overlay = demo.grid()->cellAtPosition(0)->overlay();
  OverlayButton* sound = overlay->button(ControlButton::sound);
  ASSERT_NE(sound, nullptr);
  overlay->openVolumePopup(false);
  auto* popup = qobject_cast<VolumePopup*>(state.audioVolumeOverlayEntry.data());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(state.audioVolume.value(), 150) << "the getter's 200, clamped";
  const QPoint button = sound->mapTo(&demo, QPoint(0, 0));
  // The button's corner is mapped into the demo's coordinates first, since the popup's position is
  // compared in those. The place comes from the tested rule, so this checks that the overlay
  // passes it the right numbers; the rule has its own test.
  const PopupPlace place =
      volumePopupPlace(button.x(), button.y(), sound->width(), sound->height(), demo.width(), demo.height(), 44);
  EXPECT_EQ(popup->pos(), QPoint(int(std::lround(place.left)), int(std::lround(place.top))));
  EXPECT_EQ(popup->height(), 178);
  popup->slider()->setValue(40);
  EXPECT_EQ(state.audioVolume.value(), 40);
  emit popup->slider()->sliderReleased();
  // Exactly one report, with the final value: the state follows the slider, and the owner has
  // heard once by the time it is released.
  EXPECT_EQ(volumes, (std::vector<std::pair<int64_t, int>>{{2027, 40}}));
  overlay->openVolumePopup(false);
  EXPECT_EQ(state.audioVolumeOverlayEntry.data(), popup) << "opened again: the same popup";
  // Leaving the button starts the closing delay. At 179 ms the popup still stands, and the next
  // millisecond, the 180th, removes it.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(sound, &leave);
  clock_.advance(179ms);
  EXPECT_FALSE(state.audioVolumeOverlayEntry.isNull());
  clock_.advance(1ms);
  EXPECT_TRUE(state.audioVolumeOverlayEntry.isNull());

  // The speed menu: choosing sets the speed and tells the owner.
  overlay->showSpeedMenu();
  auto* menu = overlay->button(ControlButton::speed)->findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  // Later lines index the actions directly, so a wrong count has to stop the test here.
  ASSERT_EQ(menu->actions().size(), 8);
  EXPECT_TRUE(menu->actions()[3]->text().endsWith(QStringLiteral("1.0x")));
  EXPECT_TRUE(menu->actions()[3]->font().bold()) << "the current speed";
  // Entry 6 is 2.0x. Triggering it must change both the state and the owner's record.
  menu->actions()[6]->trigger();
  EXPECT_EQ(state.playSpeed.value(), std::optional<double>(2.0));
  EXPECT_EQ(speeds_.back(), (std::pair<int64_t, double>{2027, 2.0}));
}

// The resolution menu open while the language changes: its labels are read in the new
// language, the current one still marked.
TEST(CellOverlayMenuTest, AnOpenResolutionMenuFollowsALanguageChange) {
  core::FakeClock clock;
  core::ScopedClock installed{clock};
  VideoGridDemo demo(VideoGridDemo::Options{DesktopPlayMode::livePlayMode, nullptr, true, [](VideoGridConfig& config) {
    config.onResolutionChange = [](int64_t, int) {};
  }});
  demo.resize(1280, 720);
  demo.show();
  demo.textureIds.assign({2027, 2028, 2029, 2030});
  VideoControlState& state = demo.stateOf(2027);
  state.isPlaying.set(true);
  state.isHovering.set(true);
  state.resolution.set(VideoResolutionLayout::high);
  CellOverlay* overlay = demo.grid()->cellAtPosition(0)->overlay();
  ASSERT_NE(overlay->button(ControlButton::resolution), nullptr);
  overlay->showResolutionMenu();
  auto* menu = overlay->button(ControlButton::resolution)->findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  const auto texts = [&] {
    QStringList all;
    for (const QAction* action : menu->actions()) all << action->text();
    return all;
  };
  const QStringList chinese = texts();
  ASSERT_TRUE(chinese.join(QString()).contains(QStringLiteral("高清")));
  // The locale is shared by the whole process, so it is put back at the end. Only EXPECT checks
  // lie between, and those carry on after a failure, so the restoring line is reached.
  const auto previous = shell::AppTranslationService::currentLocale();
  const auto turn = [&](const std::optional<shell::UiLocale>& locale) {
    shell::AppTranslationService::setCurrentLocale(locale);
    // The event is sent to the menu by hand, and the same menu object is read again afterwards:
    // its labels must change in place, without reopening.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(menu, &change);
  };
  turn(shell::UiLocale{"en", "", ""});
  const QStringList english = texts();
  // The range covers the common Chinese ideographs, so one label left untranslated is enough to
  // fail.
  EXPECT_FALSE(english.join(QString()).contains(QRegularExpression(QStringLiteral("[\\x{3400}-\\x{9fff}]"))))
      << english.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(english.contains(QStringLiteral("✓  ") + shell::trKey("高清"))) << "the current one stays marked";
  turn(previous);
  EXPECT_EQ(texts(), chinese);
}

// The map is keyed by the cell's position, here 1, and not by the id 2028 shown there. Ten seconds
// show nothing, nine start the countdown, and zero replaces it with the ended layer.
TEST_F(CellOverlayTest, TimeLimitOverlays) {
  CellOverlay* overlay = cell(1)->overlay();
  demo_->livePreviewTimedOut.put(1, 10);
  EXPECT_FALSE(overlay->layers().countdown || overlay->layers().previewEnded);
  demo_->livePreviewTimedOut.put(1, 9);
  EXPECT_TRUE(overlay->layers().countdown);
  EXPECT_EQ(overlay->countdownText(), QString::fromUtf8("即将结束预览 (9秒)"));
  demo_->livePreviewTimedOut.put(1, 0);
  EXPECT_TRUE(overlay->layers().previewEnded);
  EXPECT_FALSE(overlay->layers().countdown);
  // Checks only that a picture could be taken; its content isn't compared.
  EXPECT_FALSE(testsupport::grabWidgetPng(demo_.get(), "grid_preview_ended").isEmpty());
}

// Plays the whole gesture: press, hold until the clock passes the threshold, drag to the bar's
// end, release. The speed chosen on the way is temporary, and the release must return to 1.0.
TEST_F(CellOverlayTest, HoldingTheSecondaryButtonScrubsAndReleasingRestoresTheBaseSpeed) {
  VideoControlState& state = demo_->stateOf(2028);
  state.isPlaying.set(true);
  state.playSpeed.set(1.0);
  VideoCell* target = cell(1);
  QTest::mousePress(target, Qt::RightButton, {}, target->rect().center());
  clock_.advance(500ms);
  ASSERT_TRUE(state.isSpeedScrubbing.value());
  EXPECT_EQ(state.scrubOptions, (std::vector<double>{0.75, 0.5, 0.25, 1.0, 1.25, 1.5, 2.0, 4.0}));
  // Index 3 is 1.0 in the list above, so scrubbing starts from the speed being played.
  EXPECT_EQ(state.scrubIndex.value(), 3);
  EXPECT_TRUE(cell(1)->overlay()->layers().scrubBar);
  const QRect bar = target->overlay()->scrubBarRect();
  // The bar's rectangle is in the overlay's coordinates while the mouse events go to the cell,
  // hence the mapping. Two pixels inside the right edge still fall in the last of the eight slots,
  // 4.0.
  const QPoint end = target->overlay()->mapTo(target, QPoint(bar.right() - 2, bar.center().y()));
  QTest::mouseMove(target, end);
  // Sent by hand so that the right button is stated as held; as in any move, no button is named as
  // the one that changed.
  QMouseEvent move(QEvent::MouseMove, QPointF(end), QPointF(target->mapToGlobal(end)), Qt::NoButton, Qt::RightButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(target, &move);
  EXPECT_EQ(state.tempSpeed.value(), std::optional<double>(4.0));
  QTest::mouseRelease(target, Qt::RightButton, {}, end);
  EXPECT_FALSE(state.isSpeedScrubbing.value());
  EXPECT_EQ(state.playSpeed.value(), std::optional<double>(1.0));
  // Guards the size() - 2 index below, which would wrap around on a shorter list. Three reports
  // are the least expected: 1.0, the dragged 4.0, and 1.0 again; the number of speeds in between
  // is left open.
  ASSERT_GE(speeds_.size(), 3u);
  EXPECT_EQ(speeds_.front(), (std::pair<int64_t, double>{2028, 1.0}));
  EXPECT_EQ(speeds_[speeds_.size() - 2], (std::pair<int64_t, double>{2028, 4.0}));
  EXPECT_EQ(speeds_.back(), (std::pair<int64_t, double>{2028, 1.0})) << "the base speed again";
}

// Steps through one full cycle for both timings. The label is 300 wide in a space of 200, so the
// way to scroll is 100; the default timing is at 0 until 1200 ms, at 100 from 4200 to 5400, and
// back at 0 at 6200.
TEST(MarqueeTest, ReachesItsEndAfterThePauseAndTheScrollAndComesBack) {
  // The list labels' default and the timeline message card's timing.
  for (const MarqueeWidget::Timing timing : {MarqueeWidget::Timing{}, MarqueeWidget::kMessageCardTiming}) {
    SCOPED_TRACE(timing.animation.count());
    core::FakeClock clock_;
    core::ScopedClock installed(clock_);
    auto* label = new QLabel(QStringLiteral("x"));
    label->setFixedWidth(300);
    label->setMinimumWidth(300);
    MarqueeWidget marquee(label, timing);
    marquee.resize(200, 20);
    ASSERT_DOUBLE_EQ(marquee.maxExtent(), 100);
    clock_.advance(timing.pause);
    EXPECT_DOUBLE_EQ(marquee.offset(), 0);
    clock_.advance(timing.animation / 2);
    EXPECT_GT(marquee.offset(), 0);
    EXPECT_LT(marquee.offset(), 50) << "easing in";
    // The rest is taken as the whole minus the half, so the two advances add up exactly even for
    // an odd duration.
    clock_.advance(timing.animation - timing.animation / 2);
    EXPECT_DOUBLE_EQ(marquee.offset(), 100) << "at its end after the pause and the scroll";
    clock_.advance(timing.pause);
    EXPECT_DOUBLE_EQ(marquee.offset(), 100) << "the pause at the end";
    clock_.advance(timing.back / 2);
    // Halfway through the time back, more than half the way is already done: it starts fast and
    // slows down towards the start.
    EXPECT_LT(marquee.offset(), 50) << "easing out";
    clock_.advance(timing.back - timing.back / 2);
    EXPECT_DOUBLE_EQ(marquee.offset(), 0) << "back at the start";
  }
}

TEST(MarqueeTest, ContentThatFitsNeverMovesAndARemovedMarqueeLeavesNoLoop) {
  core::FakeClock clock_;
  core::ScopedClock installed(clock_);
  {
    MarqueeWidget fits(new QLabel(QStringLiteral("x")), MarqueeWidget::Timing{});
    fits.resize(200, 20);
    // Content that scrolled would be 600 ms into its 800 ms way back by now, away from 0, so
    // standing still can't be mistaken for a finished cycle.
    clock_.advance(6000ms);
    EXPECT_DOUBLE_EQ(fits.offset(), 0);
  }
  clock_.advance(1ms);
  // The marquee was destroyed at the end of the block above, so a timer still pending here would
  // belong to a loop that outlived its widget.
  EXPECT_EQ(clock_.pendingTimers(), 0u);
}

}  // namespace overlay_test
}  // namespace video_grid
