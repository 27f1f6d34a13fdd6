// cloudsim serving recording files made with the ffmpeg tool for cloud replay and
// caching tests: "front.mp4", "side.mp4", "back.mp4" (red, lime and blue, 2 s, the
// front one with sound) and a 20 s yellow file served as "stall.mp4" (held open after
// half its body) and "break.mp4" (closed after half). Media sources trust its test CA.
#pragma once

#include <filesystem>
#include <memory>

#include "cloudsim_fixture.h"
#include "demux_pictures.h"
#include "p2p/app_source.h"

namespace playertest {

// The files are made in `dir`; `more` adds recordings entries. Null when something
// could not be made (a test failure is recorded then).
inline std::unique_ptr<testsupport::CloudsimFixture> StartRecordingCloud(const std::filesystem::path& dir,
                                                                         const nlohmann::ordered_json& more = {}) {
  const bool made = MakeColourMp4(dir / "front.mp4", {0}, true) && MakeColourMp4(dir / "side.mp4", {1}, false) &&
                    MakeColourMp4(dir / "back.mp4", {2}, false) && MakeColourMp4(dir / "long.mp4", {3}, false, 20);
  EXPECT_TRUE(made) << "the ffmpeg tool made the recordings";
  if (!made) return nullptr;
  testsupport::CloudsimFixture::Options options;
  options.fixture = testsupport::CloudsimFixture::defaultFixture();
  auto& recordings = options.fixture["recordings"];
  for (const char* name : {"front.mp4", "side.mp4", "back.mp4"}) recordings[name] = {{"path", (dir / name).string()}};
  const std::string long_file = (dir / "long.mp4").string();
  recordings["stall.mp4"] = {{"path", long_file}, {"behaviour", "stall"}, {"stallSeconds", 30}};
  recordings["break.mp4"] = {{"path", long_file}, {"behaviour", "break"}};
  for (const auto& [name, entry] : more.items()) recordings[name] = entry;
  auto cloud = std::make_unique<testsupport::CloudsimFixture>(options);
  EXPECT_TRUE(cloud->started()) << cloud->error();
  if (!cloud->started()) return nullptr;
  media::HttpsFetchOptions fetch;
  fetch.extraCaFile = cloud->caPath().string();
  app_source_set_fetch_options(fetch);
  return cloud;
}

}  // namespace playertest
