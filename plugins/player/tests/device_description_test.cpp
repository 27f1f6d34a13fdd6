// The device description: the rules of an update, and readers on other threads
// while it is replaced.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "device_player/device_description.h"

namespace {

using device_player::DescriptionMap;
using device_player::DeviceDescription;

// The tests feed string maps to Update and read the result back through Snapshot and Value. The
// first walks one description through a series of updates, so each step depends on the map the
// previous one left. The second lets three threads take snapshots while the main thread keeps
// replacing the description, and checks that the id and the map of one snapshot belong together.
TEST(DeviceDescription, UpdateRules) {
  DeviceDescription d;
  d.Update({{"id", "CAM1"}, {"cloud_interleaved_video_stream_count", "2"}, {"audio_16k", ""},
            {"support_audio16k", "true"}, {"support_g711a", ""}, {"support_audio_g711a", "0"}, {"supportG711", "1"}});
  auto facts = d.Snapshot();
  EXPECT_EQ(facts->deviceId, "CAM1");
  EXPECT_EQ(facts->audioRate, 16000) << "the second key counts while the first is empty";
  EXPECT_FALSE(facts->talkG711) << "the first non-empty key wins";

  // "NULL" is not empty, so this key decides, and it counts as false: the rate drops from 16000 to
  // 8000.
  d.Update({{"id", "CAM1"}, {"audio_16k", "NULL"}});  // same device: the interleave count stays
  EXPECT_EQ(d.Value("cloud_interleaved_video_stream_count", "-"), "2");
  EXPECT_EQ(d.Snapshot()->audioRate, 8000);
  EXPECT_FALSE(d.Snapshot()->talkG711) << "unchanged without a value";
  EXPECT_EQ(facts->audioRate, 16000) << "an older snapshot does not change";

  d.Update({{"id", "CAM2"}});  // another device: nothing is kept
  EXPECT_EQ(d.Value("cloud_interleaved_video_stream_count", "-"), "-");
  d.Update({{"id", "NVR1"}, {"isNvr", "1"}, {"supportG711", "0"}});
  EXPECT_TRUE(d.Snapshot()->isNvr);
  EXPECT_TRUE(d.Snapshot()->talkG711) << "an NVR always talks G.711";
  // Without an id the device differs from NVR1, so its facts go and the id ends up empty.
  d.Update({{"isNvr", "true"}});
  EXPECT_FALSE(d.Snapshot()->isNvr) << "only \"1\" means NVR";
  EXPECT_EQ(d.Snapshot()->deviceId, "");

  for (const char* text : {"", "0", "false", "FALSE", "Null"}) EXPECT_FALSE(device_player::IsTruthyText(text)) << text;
  for (const char* text : {"1", "yes", "true", "2"}) EXPECT_TRUE(device_player::IsTruthyText(text)) << text;
}

TEST(DeviceDescription, ReadersOnOtherThreadsWhileItIsReplaced) {
  DeviceDescription d;
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!done) {
        const auto facts = d.Snapshot();
        const std::string id = facts->deviceId;
        // A snapshot is consistent: its id and its map agree.
        const auto it = facts->info.find("id");
        if (it != facts->info.end()) {
          EXPECT_EQ(it->second, id);
        }
        ++reads;
      }
    });
  }
  int updates = 0;
  // Both counts must be reached: 2000 updates alone could finish before the readers have had a
  // turn.
  while (updates < 2000 || reads < 1000) {
    d.Update({{"id", "CAM" + std::to_string(updates)}, {"x", std::string(100, 'x')}});
    ++updates;
  }
  // The readers loop until this flag is set, so joining them first would never return.
  done = true;
  for (auto& r : readers) r.join();
  // The counter goes up after each update, so the last id written carries updates - 1.
  EXPECT_EQ(d.Value("id", ""), "CAM" + std::to_string(updates - 1));
}

}  // namespace
