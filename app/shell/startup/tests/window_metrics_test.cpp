/*
 * Checks the size arithmetic for child windows and the round trip of a window size through the
 * key-value store. The first test passes fixed display rectangles to the pure calculation, so its
 * results don't depend on the screens of the machine. The second writes good and bad texts under
 * one key and reads each back.
 */
#include <gtest/gtest.h>

#include "core/kv_store.h"
#include "shell/startup/window_metrics.h"
#include "startup_test_support.h"

namespace shell {
namespace {

const AdaptiveWindowRequest kLiveExtensionWindow{{720, 480}, {900, 560}, {1550, 900}, true};
const AdaptiveWindowRequest kFilePlayer{{760, 520}, {980, 620}, {1400, 900}, false};

TEST(WindowMetrics, FitsTheWindowToTheDisplay) {
  struct Case {
    const char* name;
    AdaptiveWindowRequest request;
    QRect visible;
    AdaptiveWindowMetrics expected;
  };
  // On 1280 x 680 the margins leave 1232 x 616, which caps the preferred 1550 x 900; half of the
  // 48 and 64 left over gives the corner 24, 32. On 100 x 100 no margin is taken and the lower
  // limit of 320 wins, so the window is larger than the display and starts at its corner.
  const std::vector<Case> cases{
      {"live extension on 1280 x 680", kLiveExtensionWindow, {0, 0, 1280, 680}, {{1232, 616}, {900, 560}, {24, 32}}},
      {"live extension on 600 x 400", kLiveExtensionWindow, {0, 0, 600, 400}, {{552, 336}, {552, 336}, {24, 32}}},
      {"file player on 1920 x 1040", kFilePlayer, {0, 0, 1920, 1040}, {{1400, 900}, {980, 620}, {260, 70}}},
      {"second display", kFilePlayer, {1920, 0, 1920, 1040}, {{1400, 900}, {980, 620}, {2180, 70}}},
      {"tiny display", kFilePlayer, {0, 0, 100, 100}, {{320, 320}, {320, 320}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AdaptiveWindowMetrics metrics = computeAdaptiveWindowMetrics(c.request, c.visible);
    EXPECT_EQ(metrics.size, c.expected.size);
    EXPECT_EQ(metrics.minimumSize, c.expected.minimumSize);
    EXPECT_EQ(metrics.position, c.expected.position);
  }
}

TEST(WindowMetrics, StoredSizeIsUsedOnlyWhenItIsTwoPositiveNumbers) {
  testing::ScopedAppData data;
  auto box = core::KvStore::open(data.path("box.sqlite").toStdString());
  ASSERT_TRUE(box);
  struct Case {
    const char* stored;
    std::optional<QSize> size;
  };
  // Fractions round to the nearest whole number and elements after the second are ignored; a
  // number in quotes is text and refuses the whole size.
  const std::vector<Case> cases{
      {"[1200, 800]", QSize(1200, 800)}, {"[1200.4, 799.6, 3]", QSize(1200, 800)},
      {"[0, 500]", std::nullopt},        {"[\"800\", 600]", std::nullopt},
      {"[900]", std::nullopt},           {"{\"w\": 1}", std::nullopt},
      {"not json", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(box->set("size", c.stored));
    EXPECT_EQ(readStoredWindowSize(box.get(), "size"), c.size);
  }
  EXPECT_FALSE(readStoredWindowSize(box.get(), "absent"));
  EXPECT_FALSE(readStoredWindowSize(nullptr, "size"));

  // What a window writes is what its next start reads; a size of nothing is not kept.
  EXPECT_TRUE(writeStoredWindowSize(box.get(), "size", QSize(1550, 900)));
  EXPECT_EQ(readStoredWindowSize(box.get(), "size"), QSize(1550, 900));
  // A refused write leaves the entry alone, so the size stored just before is still the one read.
  EXPECT_FALSE(writeStoredWindowSize(box.get(), "size", QSize(0, 900)));
  EXPECT_EQ(readStoredWindowSize(box.get(), "size"), QSize(1550, 900));
}

}  // namespace
}  // namespace shell
