// The rules a cache task measures its progress by, and the interleave count of a
// device description.
#include <gtest/gtest.h>

#include "device_player/cache_task.h"
#include "device_player/device_description.h"

namespace {

using device_player::CacheStallWatch;

// Feeds fixed stamps, byte counts and clock values to the progress counters and the stall watch,
// so no case waits for real time or a real download. The counters and the watch keep state between
// calls, so the order of the expectations within a case matters, and a fresh object is made where
// a clean start is needed. The last case runs a table of description maps through one function.
TEST(CacheTaskProgress, NvrTimeLinesCountFromTheirFirstStamp) {
  device_player::NvrCacheProgress nvr;
  EXPECT_EQ(nvr.Update(1000, 600), 0);
  EXPECT_EQ(nvr.Update(1300, 600), 50);
  EXPECT_EQ(nvr.Update(1600, 600), 100);
  EXPECT_EQ(nvr.Update(2500, 600), 100) << "limited to the duration";
  EXPECT_EQ(nvr.Update(900, 600), 0) << "before the start";
  EXPECT_EQ(nvr.Update(device_player::kNvrFinishedStamp, 600), 100);
  device_player::NvrCacheProgress unknown;
  // Without a duration there is nothing to divide by, so progress stays 0; the finished stamp
  // still gives 100.
  EXPECT_EQ(unknown.Update(1000, 0), 0);
  EXPECT_EQ(device_player::NvrCacheProgress().Update(device_player::kNvrFinishedStamp, 0), 100);
}

TEST(CacheTaskProgress, ByteDownloadsAddUpWhatArrives) {
  device_player::ByteCacheProgress bytes;
  EXPECT_EQ(bytes.Add(250, 1000), 25);
  EXPECT_EQ(bytes.Add(0, 1000), 25);
  // Taking 5 off would leave 245 and give 24, so 25 shows that a negative count is ignored.
  EXPECT_EQ(bytes.Add(-5, 1000), 25);
  EXPECT_EQ(bytes.Add(999, 1000), 124) << "not limited above";
  EXPECT_EQ(device_player::ByteCacheProgress().Add(100, 0), 0);
}

TEST(CacheTaskProgress, ACloudDownloadStallsAfterAMinuteWithoutChange) {
  CacheStallWatch watch(0);
  EXPECT_EQ(watch.Update(37, 0, 0), CacheStallWatch::Verdict::kProgressed);
  EXPECT_EQ(watch.Update(37, 0, 59999), CacheStallWatch::Verdict::kUnchanged);
  EXPECT_EQ(watch.Update(37, 0, 60000), CacheStallWatch::Verdict::kStalled);
  // New bytes at the same percentage keep it alive and restart the clock.
  CacheStallWatch busy(0);
  EXPECT_EQ(busy.Update(37, 0, 0), CacheStallWatch::Verdict::kProgressed);
  EXPECT_EQ(busy.Update(37, 4096, 59000), CacheStallWatch::Verdict::kUnchanged);
  // The bytes at 59000 restarted the clock: 118000 is 59000 later, and 119000 reaches the full
  // 60000.
  EXPECT_EQ(busy.Update(37, 0, 118000), CacheStallWatch::Verdict::kUnchanged);
  EXPECT_EQ(busy.Update(37, 0, 119000), CacheStallWatch::Verdict::kStalled);
  EXPECT_EQ(busy.Update(38, 0, 119500), CacheStallWatch::Verdict::kProgressed);
}

TEST(CloudInterleave, CountFromTheDescription) {
  struct Case {
    device_player::DescriptionMap info;
    int32_t count;
  };
  // A positive count wins over the binocular flag, a count of 0 falls back to it, and 1 is the
  // result when neither is usable.
  const std::vector<Case> cases = {
      {{}, 1},
      {{{"cloud_interleaved_video_stream_count", "3"}}, 3},
      {{{"cloud_interleaved_video_stream_count", "12"}}, 12},
      {{{"cloud_interleaved_video_stream_count", "0"}, {"cloud_interleaved_binocular", "true"}}, 2},
      {{{"cloud_interleaved_binocular", "1"}}, 2},
      {{{"cloud_interleaved_binocular", "false"}}, 1},
      {{{"cloud_interleaved_video_stream_count", "3"}, {"cloud_interleaved_binocular", "true"}}, 3},
      {{{"cloud_interleaved_video_stream_count", "-4"}}, 1},
      {{{"cloud_interleaved_video_stream_count", "x"}}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(device_player::CloudInterleaveCount(c.info), c.count);
  }
}

}  // namespace
