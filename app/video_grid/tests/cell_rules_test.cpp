/*
 * Checks the cell rules as plain functions, without widgets, clock or event loop: each takes a
 * layout, some numbers or a control state and returns sizes, labels, places or the layers and
 * buttons to show. The later tests change one state step by step, so each check depends on the
 * lines before it.
 */
#include "video_grid/cell_rules.h"

#include <gtest/gtest.h>

namespace video_grid {
namespace rules_test {

// The expected numbers are font, picture and control size, in that order. grid6x6 and grid7x7
// share all three and differ only in the bands, so the bands can't be derived from the sizes.
TEST(CellRulesTest, SizesPerLayout) {
  struct Case {
    LayoutMode layout;
    int f, i, b;
    bool bands;
  };
  for (const Case& c : {Case{LayoutMode::single, 12, 40, 22, true}, Case{LayoutMode::layout13, 12, 40, 22, true},
                        Case{LayoutMode::grid3x3, 12, 40, 20, true}, Case{LayoutMode::grid5x5, 10, 30, 18, true},
                        Case{LayoutMode::grid6x6, 8, 20, 14, true}, Case{LayoutMode::grid7x7, 8, 20, 14, false},
                        Case{LayoutMode::grid8x8, 8, 20, 14, false}}) {
    const CellSizes sizes = cellSizesOf(c.layout);
    EXPECT_EQ(sizes.font, c.f);
    EXPECT_EQ(sizes.picture, c.i);
    EXPECT_EQ(sizes.control, c.b);
    EXPECT_EQ(hasOverlayBands(c.layout), c.bands);
  }
}

TEST(CellRulesTest, SpeedListsAndLabels) {
  EXPECT_EQ(centredSpeedOptions(defaultSpeedOptions()),
            (std::vector<double>{0.75, 0.5, 0.25, 1.0, 1.25, 1.5, 2.0, 4.0}));
  // The doubled 2.0 is dropped and the missing 1.0 is added, so the normal speed can always be
  // scrubbed to.
  EXPECT_EQ(centredSpeedOptions({2.0, 0.5, 2.0}), (std::vector<double>{0.5, 1.0, 2.0}));
  EXPECT_EQ(scrubIndexAt(0, 800, 8), 0);
  // Eight options on 800 pixels take 100 each, so 799 is in slot 7. Positions beyond either end
  // are held at the first or last slot.
  EXPECT_EQ(scrubIndexAt(799, 800, 8), 7);
  EXPECT_EQ(scrubIndexAt(5000, 800, 8), 7);
  EXPECT_EQ(scrubIndexAt(-20, 800, 8), 0);
  EXPECT_EQ(scrubIndexAt(500, 1, 8), 0) << "a bar not laid out";
  EXPECT_EQ(scrubIndexAt(500, 800, 1), 0);
  // The two label forms differ: 0.5 is 0.50x on the scrub bar but 0.5x in the menu, and 2.0 is 2x
  // against 2.0x.
  EXPECT_EQ(scrubLabel(1.0), "1.0x");
  EXPECT_EQ(scrubLabel(2.0), "2x");
  EXPECT_EQ(scrubLabel(0.25), "0.25x");
  EXPECT_EQ(scrubLabel(0.5), "0.50x");
  EXPECT_EQ(scrubLabel(1.5), "1.50x");
  EXPECT_EQ(speedMenuLabel(0.5), "0.5x");
  EXPECT_EQ(speedMenuLabel(1.0), "1.0x");
  EXPECT_EQ(speedMenuLabel(0.25), "0.25x");
  EXPECT_EQ(speedMenuLabel(2.0), "2.0x");
}

TEST(CellRulesTest, RecordingTimeTitleColourAndPopupPlace) {
  // 3725 is 1 hour, 2 minutes and 5 seconds: 3600 + 120 + 5.
  EXPECT_EQ(recordingTimeText(3725), "01:02:05");
  EXPECT_EQ(recordingTimeText(0), "00:00:00");
  EXPECT_EQ(recordingTimeText(360000), "100:00:00");
  EXPECT_EQ(titleColorFor(QColor(Qt::cyan)), QColor(Qt::cyan));
  EXPECT_EQ(titleColorFor(QColor(0x19, 0x76, 0xD2)), QColor(Qt::white));
  EXPECT_EQ(volumePopupWidth(14), 44);
  EXPECT_EQ(volumePopupWidth(30), 50);
  // Room above: over the button.
  PopupPlace above = volumePopupPlace(100, 500, 30, 30, 1280, 720, 44);
  // Centred on the button: 100 + 15 - 22 = 93. The top is 500 - 178, the popup's height.
  EXPECT_DOUBLE_EQ(above.left, 93);
  EXPECT_DOUBLE_EQ(above.top, 322);
  // Little room above and more below: under the button; kept inside the overlay on the right.
  PopupPlace below = volumePopupPlace(1270, 60, 30, 30, 1280, 720, 44);
  // Centring would give 1263, which runs past the right edge; 1280 - 44 - 8 = 1228 keeps a margin
  // of 8. The top is the button's lower edge, 60 + 30.
  EXPECT_DOUBLE_EQ(below.left, 1228);
  EXPECT_DOUBLE_EQ(below.top, 90);
  // The share of 0.48 is held between 8 and 12: 14 would give 6.72 and 40 would give 19.2.
  EXPECT_DOUBLE_EQ(talkBadgeDiameter(14), 8);
  EXPECT_DOUBLE_EQ(talkBadgeDiameter(22), 22 * 0.48);
  EXPECT_DOUBLE_EQ(talkBadgeDiameter(40), 12);
}

// Facts and state carry over from one check to the next; the cell stays hovered and titled from
// the middle on, so the later results are about the id and the seconds left.
TEST(CellRulesTest, LayersOfACell) {
  VideoControlState state;
  CellFacts facts;
  facts.textureId = 2027;
  // Not playing: the bar shows.
  EXPECT_TRUE(layersOf(facts, state).controlBar);
  state.isPlaying.set(true);
  state.playSpeed.set(1.0);
  EXPECT_FALSE(layersOf(facts, state).controlBar) << "playing at 1.0, idle, not hovered";
  state.playSpeed.set(2.0);
  EXPECT_TRUE(layersOf(facts, state).controlBar);
  facts.hovered = true;
  facts.hasTitleText = true;
  EXPECT_TRUE(layersOf(facts, state).title);
  facts.hasFullScreen = true;
  EXPECT_TRUE(layersOf(facts, state).fullScreenButton);
  EXPECT_FALSE(layersOf(facts, state).resetZoomButton);
  (void)state.applyDisplayWheelZoom({10, 10}, {100, 100}, 2);
  EXPECT_TRUE(layersOf(facts, state).resetZoomButton);
  state.startSpeedScrubbing({1.0, 2.0});
  const CellLayers scrubbing = layersOf(facts, state);
  EXPECT_TRUE(scrubbing.scrubBar);
  // Scrubbing takes the cell over: these layers give way even though the title, full screen and
  // reset buttons were due just before.
  EXPECT_FALSE(scrubbing.title || scrubbing.controlBar || scrubbing.number || scrubbing.fullScreenButton ||
               scrubbing.resetZoomButton);
  (void)state.finishSpeedScrubbing();
  facts.textureId = 500;
  EXPECT_FALSE(layersOf(facts, state).title) << "titles only above 1000";
  facts.textureId = -1500;
  // The size of the id counts, not its sign: -1500 has a title. The control bar stays away for it,
  // although the cell is still hovered.
  EXPECT_TRUE(layersOf(facts, state).title);
  EXPECT_FALSE(layersOf(facts, state).controlBar);
  // The countdown runs from 9 to 1 and 0 is the end. Ten is still too early, and a negative number
  // shows neither layer.
  for (auto [left, countdown, ended] : {std::tuple{10, false, false}, std::tuple{9, true, false},
                                        std::tuple{1, true, false}, std::tuple{0, false, true},
                                        std::tuple{-1, false, false}}) {
    facts.previewSecondsLeft = left;
    EXPECT_EQ(layersOf(facts, state).countdown, countdown) << left;
    EXPECT_EQ(layersOf(facts, state).previewEnded, ended) << left;
  }
}

TEST(CellRulesTest, BarButtonsTooltipsAndTalk) {
  VideoControlState state;
  state.playSpeed.set(1.0);
  EXPECT_EQ(barButtonsOf({true, false, false}, state),
            (std::vector<ControlButton>{ControlButton::playPause, ControlButton::sound, ControlButton::record,
                                        ControlButton::speed}))
      << "a replay cell: no talk button";
  EXPECT_STREQ(soundTooltipKey(state), "声音");
  state.isTalking.set(false);
  // Without a speed the speed button goes, while a set isTalking brings the talk button, even when
  // it is false.
  state.playSpeed.set(std::nullopt);
  EXPECT_EQ(barButtonsOf({false, true, true}, state),
            (std::vector<ControlButton>{ControlButton::playPause, ControlButton::sound, ControlButton::talk,
                                        ControlButton::resolution, ControlButton::snapshot}));
  EXPECT_STREQ(soundTooltipKey(state), "监听");
  EXPECT_TRUE(talkStartWanted(state));
  state.isDeviceTalkOnly.set(true);
  EXPECT_FALSE(talkStartWanted(state)) << "a talk-only device asks to stop";
  EXPECT_EQ(talkTooltip(state), QString::fromUtf8("语音对讲"));
  state.deviceTalkWarningMessage.set(QStringLiteral("warning"));
  // A warning from the device takes the place of the usual tooltip.
  EXPECT_EQ(talkTooltip(state), QStringLiteral("warning"));
  // The second argument removes the speed hint in both layouts. A single cell has nowhere to be
  // dragged to, so it offers full screen instead.
  EXPECT_STREQ(gestureTooltipKey(LayoutMode::single, false, true), "右键倍速");
  EXPECT_STREQ(gestureTooltipKey(LayoutMode::single, true, true), "全屏");
  EXPECT_STREQ(gestureTooltipKey(LayoutMode::grid2x2, true, true), "长按拖动");
  EXPECT_STREQ(gestureTooltipKey(LayoutMode::grid2x2, false, true), "长按左键拖动/右键倍速");
  // An unset resolution, none, reads as standard definition; only unknown has the label for
  // unknown.
  for (auto [resolution, label] :
       {std::pair{VideoResolutionLayout::none, "标清"}, std::pair{VideoResolutionLayout::high, "高清"},
        std::pair{VideoResolutionLayout::unknown, "未知"}, std::pair{VideoResolutionLayout::low, "流畅"},
        std::pair{VideoResolutionLayout::superHD, "超清"}, std::pair{VideoResolutionLayout::automatic, "自动"}}) {
    EXPECT_STREQ(resolutionLabelKey(resolution), label);
  }
}

}  // namespace rules_test
}  // namespace video_grid
