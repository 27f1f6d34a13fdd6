/*
 * Builds one default state under a pinned clock and checks its starting values, so a changed
 * default fails here.
 */
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/fake_clock.h"
#include "pages/app_loca_play/app_loca_play_state.h"

namespace pages {
namespace {

TEST(AppLocalPlayState, FreshStateValues) {
  core::FakeClock clock;
  clock.setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
  // Must be in place before the state is built, since selectDateTime is expected to be the pinned
  // 10:00.
  core::ScopedClock scoped(clock);
  const AppLocalPlayState state;
  EXPECT_TRUE(state.selectedDevices.empty());
  EXPECT_EQ(state.textureIds.value(), std::vector<int64_t>(16, -1));
  EXPECT_EQ(state.currentLayoutMode.value(), player_binding::LayoutMode::grid2x2);
  EXPECT_EQ(state.currentModeCurrentPage.value(), std::vector<int>(12, 0));
  EXPECT_EQ(state.currentPlaySpeed.value(), 1.0);
  EXPECT_EQ(state.selectDateTime.value(), QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
  EXPECT_TRUE(state.localReplayVisibleRecordTypes.value().empty()) << "every type shown";
  EXPECT_FALSE(state.awaysCloseOtherAudioWhenOpenAudio.has_value()) << "undecided, not false";
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(state.colorIdx, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(state.maxSelectedDevices, 4);
  EXPECT_EQ(state.syncService, nullptr);
}

}  // namespace
}  // namespace pages
