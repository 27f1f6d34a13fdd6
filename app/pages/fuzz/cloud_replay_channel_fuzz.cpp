// Fuzz target for the channel a replay address names: arbitrary bytes as an address
// from the cloud and as a local playlist path. The reader answers without crashing,
// gives the same answer twice, and a unite playlist's channel is never negative.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "pages/app_cloud_play/cloud_replay_channel.h"

int cloud_replay_channel_fuzz_input(const uint8_t* data, size_t size) {
  using namespace pages::cloud_play;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto unite = uniteM3u8Channel(text);
  if (unite && *unite < 0) std::abort();
  const auto channel = cloudPlaybackUrlChannel(text);
  if (unite && channel != unite) std::abort();
  if (cloudPlaybackUrlChannel(text) != channel) std::abort();
  return 0;
}

std::vector<std::string> cloud_replay_channel_fuzz_seeds() {
  return {"https://cloud.example/v/D1/3/ts/0001.ts?sign=a%2Fb",
          "/home/u/cache/unite_2_1766224800_merged_1.m3u8",
          "C:\\cache\\unite_99999999999_1766224800123.M3U8",
          "https://h/a/-7/ts/ts",
          "ts/4/ts",
          "http://[::1/x/ts",
          "file:///a//\\\\b/12/ts",
          ""};
}

FuzzSmokePlan pagesSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(cloud_replay_channel_fuzz, pagesSmokePlan(cloud_replay_channel_fuzz_seeds()))
