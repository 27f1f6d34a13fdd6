#include "player_binding/video_control_state.h"

#include <gtest/gtest.h>

#include "core/fake_clock.h"

namespace player_binding {
namespace control_state_test {

using namespace std::chrono_literals;

TEST(VideoControlStateTest, StartsWithTheDefaults) {
  VideoControlState state;
  EXPECT_FALSE(state.isHovering.value());
  EXPECT_TRUE(state.isListeningEnable.value());
  EXPECT_EQ(state.audioVolume.value(), 100);
  EXPECT_EQ(state.audioInputVolume.value(), 100);
  EXPECT_EQ(state.isTalking.value(), std::nullopt);
  EXPECT_EQ(state.channel.value(), -1);
  EXPECT_EQ(state.resolution.value(), VideoResolutionLayout::general);
  EXPECT_EQ(state.displayScale.value(), 1.0);
  EXPECT_NE(VideoControlState().speedScrubBarKey, state.speedScrubBarKey);
}

TEST(VideoControlStateTest, WheelZoomIsClampedIgnoresTinyStepsAndKeepsTheFocalPoint) {
  VideoControlState state;
  const QSizeF cell(400, 300);
  EXPECT_FALSE(state.applyDisplayWheelZoom({200, 150}, cell, 1.0005));
  EXPECT_EQ(state.displayScale.value(), 1.0);
  // Zooming about the top left corner keeps the picture point under it.
  ASSERT_TRUE(state.applyDisplayWheelZoom({0, 0}, cell, 2.0));
  EXPECT_EQ(state.displayScale.value(), 2.0);
  EXPECT_EQ(state.displayOffset.value(), QPointF(200, 150));
  for (int i = 0; i < 10; ++i) (void)state.applyDisplayWheelZoom({0, 0}, cell, 1.12);
  EXPECT_EQ(state.displayScale.value(), 6.0);
  EXPECT_FALSE(state.applyDisplayWheelZoom({0, 0}, cell, 1.12)) << "already at 6.0";
  EXPECT_EQ(state.displayScale.value(), 6.0);
  // Zooming out to 1.0 resets the offset and ends a pan.
  state.startDisplayPan({10, 10});
  EXPECT_TRUE(state.isDisplayPanning.value());
  EXPECT_TRUE(state.applyDisplayWheelZoom({0, 0}, cell, 0.01));
  EXPECT_EQ(state.displayScale.value(), 1.0);
  EXPECT_EQ(state.displayOffset.value(), QPointF(0, 0));
  EXPECT_FALSE(state.isDisplayPanning.value());
}

TEST(VideoControlStateTest, OffsetsAreLimitedToThePannableArea) {
  struct Case {
    QPointF offset;
    double scale;
    QPointF expected;
  };
  const QSizeF cell(400, 300);
  for (const Case& c : {Case{{1000, -1000}, 2.0, {200, -150}}, Case{{-250, 100}, 2.0, {-200, 100}},
                        Case{{50, 50}, 1.0, {0, 0}}, Case{{50, 50}, 0.5, {0, 0}}}) {
    EXPECT_EQ(VideoControlState::clampDisplayOffset(c.offset, cell, c.scale), c.expected);
  }
}

TEST(VideoControlStateTest, PanningMovesOnlyAZoomedPictureWithinItsLimits) {
  VideoControlState state;
  const QSizeF cell(400, 300);
  state.startDisplayPan({0, 0});
  EXPECT_FALSE(state.isDisplayPanning.value()) << "not zoomed";
  EXPECT_FALSE(state.updateDisplayPan({10, 10}, cell));
  ASSERT_TRUE(state.applyDisplayWheelZoom({200, 150}, cell, 2.0));
  state.startDisplayPan({100, 100});
  EXPECT_FALSE(state.updateDisplayPan({100, 100}, cell)) << "same position";
  EXPECT_TRUE(state.updateDisplayPan({130, 90}, cell));
  EXPECT_EQ(state.displayOffset.value(), QPointF(30, -10));
  EXPECT_TRUE(state.updateDisplayPan({1000, 90}, cell));
  EXPECT_EQ(state.displayOffset.value(), QPointF(200, -10));
  EXPECT_FALSE(state.updateDisplayPan({1100, 90}, cell)) << "at the limit nothing changes";
  state.endDisplayPan();
  EXPECT_FALSE(state.updateDisplayPan({0, 0}, cell));
  EXPECT_TRUE(state.resetDisplayTransform());
  EXPECT_FALSE(state.resetDisplayTransform()) << "nothing left to reset";
}

TEST(VideoControlStateTest, HoverEndsOnly200MsAfterLeaving) {
  core::FakeClock clock;
  core::ScopedClock installed(clock);
  VideoControlState state;
  state.setHovering(true);
  EXPECT_TRUE(state.isHovering.value());
  state.setHovering(false);
  clock.advance(150ms);
  state.setHovering(true);
  state.setHovering(false);
  clock.advance(150ms);
  EXPECT_TRUE(state.isHovering.value()) << "re-entered within 200 ms";
  clock.advance(50ms);
  EXPECT_FALSE(state.isHovering.value());
}

TEST(VideoControlStateTest, ControlsShowInTheOrderOfTheirReasons) {
  VideoControlState state;
  EXPECT_TRUE(state.shouldShowControls()) << "not playing";
  state.isPlaying.set(true);
  EXPECT_FALSE(state.shouldShowControls()) << "no speed";
  state.playSpeed.set(1.0);
  EXPECT_FALSE(state.shouldShowControls());
  state.playSpeed.set(0.5);
  EXPECT_TRUE(state.shouldShowControls());
  state.playSpeed.set(1.0);
  state.isTalking.set(false);
  EXPECT_FALSE(state.shouldShowControls());
  for (core::Rx<bool>* reason : {&state.isHovering, &state.isListening, &state.isDeviceTalkOnly,
                                 &state.isOpeningTalk, &state.isRecording}) {
    reason->set(true);
    EXPECT_TRUE(state.shouldShowControls());
    reason->set(false);
  }
  state.isTalking.set(true);
  EXPECT_TRUE(state.shouldShowControls());
}

TEST(VideoControlStateTest, FinishingAScrubRestoresTheBaseSpeed) {
  VideoControlState state;
  EXPECT_EQ(state.finishSpeedScrubbing(), std::nullopt);
  EXPECT_EQ(state.playSpeed.value(), std::nullopt) << "nothing to restore";
  EXPECT_EQ(state.finishSpeedScrubbing(2.0), std::nullopt);
  EXPECT_EQ(state.playSpeed.value(), std::optional<double>(2.0));

  state.playSpeed.set(1.5);
  state.startSpeedScrubbing({0.75, 0.5, 0.25, 1.0, 1.25, 1.5, 2.0, 4.0});
  EXPECT_TRUE(state.isSpeedScrubbing.value());
  EXPECT_EQ(state.scrubIndex.value(), 5);
  EXPECT_EQ(state.tempSpeed.value(), std::optional<double>(1.5));
  state.playSpeed.set(4.0);  // what the owner shows while scrubbing
  EXPECT_EQ(state.finishSpeedScrubbing(), std::optional<double>(1.5));
  EXPECT_EQ(state.playSpeed.value(), std::optional<double>(1.5));
  EXPECT_FALSE(state.isSpeedScrubbing.value());
  EXPECT_EQ(state.tempSpeed.value(), std::nullopt);
  EXPECT_TRUE(state.scrubOptions.empty());
  state.startSpeedScrubbing({0.5, 2.0});  // the speed in force is not offered: index 0
  EXPECT_EQ(state.scrubIndex.value(), 0);
  EXPECT_EQ(state.tempSpeed.value(), std::optional<double>(0.5));
}

}  // namespace control_state_test
}  // namespace player_binding
