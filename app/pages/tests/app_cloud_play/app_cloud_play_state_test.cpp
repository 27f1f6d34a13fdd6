/*
 * Pins the values a newly built cloud play state starts with, under a fake clock so that the
 * selected date can be compared exactly.
 */
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/fake_clock.h"
#include "pages/app_cloud_play/app_cloud_play_state.h"

namespace pages {
namespace {

TEST(AppCloudPlayState, FreshStateValues) {
  core::FakeClock clock;
  // The clock is set and installed before the state is constructed, because selectDate is expected
  // to equal the current time, here 10:00 on 5 March 2024.
  clock.setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
  core::ScopedClock scoped(clock);
  const AppCloudPlayState state;
  EXPECT_TRUE(state.selectedDevices.empty());
  EXPECT_EQ(state.currentModeCurrentPage.value(), std::vector<int>(12, 0));
  EXPECT_EQ(state.textureIds.value(), std::vector<int64_t>(16, -1));
  EXPECT_EQ(state.currentLayoutMode.value(), player_binding::LayoutMode::grid2x2);
  EXPECT_EQ(state.selectDate.value(), QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
  EXPECT_EQ(state.cloudReplayVisibleCategories.value(), (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(state.showImageMessageTimeline.value());
  EXPECT_FALSE(state.cloudReplayBatchCaching.value());
  EXPECT_FALSE(state.awaysCloseOtherAudioWhenOpenAudio.has_value());
  EXPECT_EQ(state.maxSelectedDevices, 4);
}

}  // namespace
}  // namespace pages
