/*
 * Checks that window ids and base positions take the lowest free place among three, and that
 * tokens are well formed, differ and compare by full content.
 */
#include <gtest/gtest.h>

#include "live_extension/service/window_ranges.h"

using namespace live_extension;

TEST(WindowRangesTest, IdsAndBasesFillTheGapsLeftByClosedWindows) {
  EXPECT_EQ(takeAvailableWindowId({}, 64), 1);
  EXPECT_EQ(takeAvailableWindowId({1, 3}, 64), 2);
  EXPECT_EQ(takeAvailableWindowId({1, 2, 3}, 64), std::nullopt);

  const pages::LiveExtensionWindowContext two(2, 128), three(3, 192), one(1, 64);
  EXPECT_EQ(nextAvailableBasePosition({}, 64), 64);
  // 64 is free below the two used bases, so it is taken rather than 256.
  EXPECT_EQ(nextAvailableBasePosition({&two, &three}, 64), 64);
  EXPECT_EQ(nextAvailableBasePosition({&one, &three}, 64), 128);
  EXPECT_EQ(nextAvailableBasePosition({&one, &two, &three}, 64), std::nullopt);
}

TEST(WindowRangesTest, TokensAre48LowerHexDigitsAndNewEachTime) {
  const std::string a = createToken(), b = createToken();
  ASSERT_EQ(a.size(), 48u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
  EXPECT_TRUE(tokensEqual(a, a));
  EXPECT_FALSE(tokensEqual(a, b));
  // The prefix matches in all its 47 characters, so only the length differs.
  EXPECT_FALSE(tokensEqual(a, a.substr(0, 47)));
}
