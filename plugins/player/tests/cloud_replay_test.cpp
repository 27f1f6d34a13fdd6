// Cloud replay through the plugin's method channel: cloudsim serves MP4 files made
// with the ffmpeg tool over HTTPS (its test CA as the extra CA), the compositor draws
// the cloud cells under the test display, events arrive on the cloud event channel,
// and the cache the replay writes is checked with ffprobe.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "cache_events.h"
#include "cloud_recordings.h"
#include "fake_sound.h"
#include "device_player/record_folders.h"
#include "ffmpeg_tool.h"
#include "plugin/file_attributes.h"
#include "replay_fixture.h"
#include "scene/video_layout_manager.h"

namespace cloudreplaytest {
namespace {

namespace fs = std::filesystem;
using engine::EncodableList;
using engine::EncodableValue;
using playertest::WaitUntil;
using testsupport::CloudsimFixture;

struct Rgb {
  double r = 0, g = 0, b = 0;
};

class CloudReplayTest : public playertest::ReplayFixture {
 protected:
  static void SetUpTestSuite() {
    ReplayFixture::SetUpTestSuite();
    files_ = new playertest::TempDir();
    playertest::WriteFile(files_->path() / "first.kq", LegacyKq(3));
    playertest::WriteFile(files_->path() / "second.kq", LegacyKq(2));
    nlohmann::ordered_json more;
    more["lenses.mp4"] = {{"make", {{"interleave", {0, 1}}, {"sound", true}}}};
    more["made-blue.kq"] = {{"make", {{"kind", "kq"}, {"tracks", {2}}, {"seconds", 8}}}};
    for (const char* name : {"first.kq", "second.kq"}) more[name] = {{"path", (files_->path() / name).string()}};
    cloud_ = playertest::StartRecordingCloud(files_->path(), more).release();
  }

  // The process ends without destructors (the compositor's main): cloudsim is
  // stopped here, or it would outlive the test.
  static void TearDownTestSuite() {
    app_source_set_fetch_options({});
    delete cloud_;
    cloud_ = nullptr;
    delete files_;
    files_ = nullptr;
  }

  void SetUp() override {
    ReplayFixture::SetUp();
    ASSERT_TRUE(cloud_ != nullptr && cloud_->started());
  }

  static std::string Url(const std::string& name) { return cloud_->baseUrl() + "/recordings/" + name; }
  static fs::path CloudCache(const std::string& name) {
    return fs::path(player::VideoLayoutManager::GetInstance()->userDir()) / "RecordCloudPlayVideos" / "CAM1" /
           name.substr(0, 8) / name;
  }
  // A device player for `handle` (cloud replay needs no P2P link).
  static void Describe(int64_t handle, const std::map<std::string, std::string>& more = {}) {
    engine::EncodableMap info{{EncodableValue("clientPtr"), EncodableValue(handle)},
                              {EncodableValue("id"), EncodableValue("CAM1")}};
    for (const auto& [key, value] : more) info[EncodableValue(key)] = EncodableValue(value);
    ASSERT_EQ(Call("updateDeviceInfo", EncodableValue(info)), EncodableValue(true));
  }
  // cloudReplay through the channel: [handle, format, offset, name, addresses, local path].
  static EncodableValue CloudReplay(int64_t handle, const std::string& name, const std::vector<std::string>& files,
                                    int32_t format = 1, int32_t offset = 0) {
    EncodableList addresses;
    for (const std::string& file : files) addresses.emplace_back(Url(file));
    return Call("cloudReplay", EncodableList{EncodableValue(handle), EncodableValue(format), EncodableValue(offset),
                                             EncodableValue(name), EncodableValue(addresses), EncodableValue("")});
  }
  // A legacy recording: 10 pictures a second, a key frame each second, on the
  // recorder's play-time line.
  static playertest::Bytes LegacyKq(int seconds) {
    playertest::Bytes out;
    for (int i = 0; i < seconds * 10; ++i) {
      app_source_frame frame = playertest::FrameOf({.type = i % 10 == 0 ? media::kFrameH264Key : media::kFrameH264,
                                                    .time = static_cast<uint32_t>(i * 100),
                                                    .payload = playertest::Bytes(300, static_cast<uint8_t>(i)),
                                                    .timestamp = 1797501600000ull + static_cast<uint64_t>(i) * 100});
      frame.head.rate = 10;
      playertest::Append(out, frame);
    }
    return out;
  }
  static EncodableValue Quit(int64_t handle) { return Call("quitCloudReplay", EncodableList{EncodableValue(handle)}); }
  // The cloud page of four cells.
  static int64_t CloudPageTexture() {
    return Call("renderRegisterScene2", EncodableList{EncodableValue(int32_t{2}), EncodableValue(int32_t{1}),
                                                      EncodableValue(int32_t{0}), EncodableValue(int32_t{0})})
        .LongValue();
  }
  // The mean colour of the middle of cell `cell` (0..3, rows of two) of the page.
  static Rgb CellColour(int64_t page, int cell) {
    const engine::PixelBuffer* frame = engine_->texture_source()->CopyFrame(page, kCanvasWidth, kCanvasHeight);
    if (frame == nullptr || frame->width != static_cast<size_t>(kCanvasWidth)) return {};
    const int w = kCanvasWidth / 2;
    const int h = kCanvasHeight / 2;
    const int x0 = (cell % 2) * w + w / 4;
    const int y0 = (cell / 2) * h + h / 4;
    Rgb sum;
    int n = 0;
    for (int y = y0; y < y0 + h / 2; ++y) {
      for (int x = x0; x < x0 + w / 2; ++x) {
        const uint8_t* p = frame->buffer + (static_cast<size_t>(y) * frame->width + static_cast<size_t>(x)) * 4;
        sum.r += p[0];
        sum.g += p[1];
        sum.b += p[2];
        ++n;
      }
    }
    return {sum.r / n, sum.g / n, sum.b / n};
  }
  // Red, lime and blue: the pattern's own channel stands out.
  static bool Shows(const Rgb& c, int pattern) {
    const double own = pattern == 0 ? c.r : pattern == 1 ? c.g : c.b;
    const double others = (c.r + c.g + c.b - own) / 2;
    return own > 150 && others < 80;
  }

  static inline playertest::TempDir* files_ = nullptr;
  static inline CloudsimFixture* cloud_ = nullptr;
};

TEST_F(CloudReplayTest, ThreeAddressesPlayInThreeCellsAndReplayFromTheCache) {
  const int64_t handle = 9101;
  Describe(handle);
  const int64_t page = CloudPageTexture();
  ASSERT_GT(page, 0);
  const std::string name = "20261217_three.mp4";
  ASSERT_EQ(CloudReplay(handle, name, {"front.mp4", "side.mp4", "back.mp4"}), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "CloudRecordPlayOK", 3));
  std::set<int64_t> cells;
  for (const Event& e : Events(handle, "CloudRecordPlayOK")) {
    EXPECT_GT(e.a, 2026) << "a texture id";
    cells.insert(e.c);
  }
  EXPECT_EQ(cells, (std::set<int64_t>{0, 1, 2}));
  ASSERT_TRUE(WaitUntil([&] {
    for (int cell = 0; cell < 3; ++cell) {
      if (!Shows(CellColour(page, cell), cell)) return false;
    }
    return true;
  })) << "each cell shows its file's colour";
  SaveShot(page, "cloud_three_cells.png");

  ASSERT_TRUE(WaitForEvent(handle, "CloudFileLoadDone_" + name));
  EXPECT_GE(Events(handle, "CloudFileLoadDone_" + name)[0].d, 1) << "the duration stored with the cache";
  ASSERT_TRUE(WaitForEvent(handle, "CloudFilePlayProgress_" + name));
  EXPECT_EQ(Events(handle, "CloudFilePlayProgress_" + name)[0].a, 0) << "the first key frame of track 0";
  ASSERT_TRUE(WaitForEvent(handle, "CloudFilePlayEnd_" + name));
  EXPECT_GE(Events(handle, "CloudFilePlayProgress_" + name).size(), 2u) << "a key frame a second";

  const fs::path cached = CloudCache(name);
  ASSERT_TRUE(fs::exists(cached));
  EXPECT_TRUE(device_player::IsStandardMultiTrackCache(cached.string()));
  std::string kept;
  EXPECT_EQ(player::ReadFileAttribute(cached.string(), "kept_by_replay", kept), player::FileAttributeCode::ok)
      << "what a replay keeps is in the cache's bound";
  const auto probe = playertest::ProbeStreams(cached);
  EXPECT_EQ(playertest::CountStreams(probe, "video"), 3) << probe.dump();
  EXPECT_EQ(playertest::CountStreams(probe, "audio"), 1);

  // Quit: the cells go back to no picture; the complete cache stays.
  ASSERT_EQ(Quit(handle), EncodableValue(true));
  EXPECT_TRUE(fs::exists(cached));
  EXPECT_EQ(Events(handle, "CloudModeTextureSizeChanged").size(), 3u);

  // Again: played from the cache, nothing fetched.
  const size_t requests = cloud_->requests().size();
  events_->clear();
  ASSERT_EQ(CloudReplay(handle, name, {"front.mp4", "side.mp4", "back.mp4"}), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "CloudRecordPlayOK", 3));
  ASSERT_TRUE(WaitForEvent(handle, "CloudFileLoadDone_" + name));
  ASSERT_TRUE(WaitUntil([&] { return Shows(CellColour(page, 2), 2); }));
  EXPECT_EQ(cloud_->requests().size(), requests);
  ASSERT_EQ(Quit(handle), EncodableValue(true));
}

TEST_F(CloudReplayTest, TwoLensesOfOneStreamPlayInTwoCellsAndReplaceASingleTrackCache) {
  const int64_t handle = 9104;
  Describe(handle, {{"cloud_interleaved_binocular", "true"}});
  const int64_t page = CloudPageTexture();
  ASSERT_GT(page, 0);
  // A cache from before interleaving: one stream, marked complete (long enough not
  // to count as a short one).
  const std::string name = "20261217_lenses.mp4";
  const fs::path cached = CloudCache(name);
  fs::create_directories(cached.parent_path());
  ASSERT_TRUE(playertest::MakeColourMp4(cached, {2}, true, 20));
  ASSERT_GT(fs::file_size(cached), 10240u);
  ASSERT_TRUE(device_player::MarkStandardMultiTrackCache(cached.string(), 20));

  ASSERT_EQ(CloudReplay(handle, name, {"lenses.mp4"}), EncodableValue(true));
  ASSERT_TRUE(cloud_->waitForRequests("/recordings/lenses.mp4", 1)) << "the old cache is not played";
  ASSERT_TRUE(WaitForEvent(handle, "CloudRecordPlayOK", 2));
  ASSERT_TRUE(WaitUntil([&] { return Shows(CellColour(page, 0), 0) && Shows(CellColour(page, 1), 1); }))
      << "each lens in its own cell";
  SaveShot(page, "cloud_two_lenses.png");
  ASSERT_TRUE(WaitForEvent(handle, "CloudFileLoadDone_" + name));
  ASSERT_TRUE(WaitForEvent(handle, "CloudFilePlayEnd_" + name));
  EXPECT_EQ(Events(handle, "CloudRecordPlayOK").size(), 2u);
  EXPECT_TRUE(device_player::IsStandardMultiTrackCache(cached.string()));
  const auto probe = playertest::ProbeStreams(cached);
  EXPECT_EQ(playertest::CountStreams(probe, "video"), 2) << "the new cache keeps a stream per lens: " << probe.dump();
  ASSERT_EQ(Quit(handle), EncodableValue(true));
}

// A legacy recording as cloudsim makes it (the camera's records of real H.264) plays
// its colour in the first cell and ends; a snapshot of the cloud replay taken a second
// after the start, as the cloud tab takes its cover, is a JPEG of that colour.
TEST_F(CloudReplayTest, AMadeLegacyRecordingShowsItsPictureAndItsSnapshot) {
  const int64_t handle = 9108;
  Describe(handle);
  const int64_t page = CloudPageTexture();
  ASSERT_GT(page, 0);
  const std::string name = "20261217_made.kq";
  ASSERT_EQ(CloudReplay(handle, name, {"made-blue.kq"}, 0), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "CloudRecordPlayOK"));
  ASSERT_TRUE(WaitUntil([&] { return Shows(CellColour(page, 0), 2); })) << "the recording's blue";
  playertest::Pump(1000);
  const fs::path cover = files_->path() / "covers" / "cloud_CAM1.jpg";
  fs::create_directories(cover.parent_path());
  ASSERT_EQ(Call("snapshot", EncodableList{EncodableValue(handle), EncodableValue(2), EncodableValue(0),
                                           EncodableValue(cover.string()), EncodableValue(1.0)}),
            EncodableValue(true));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(cover) && fs::file_size(cover) > 0; }));
  playertest::Pump(200);
  const fs::path pixel = files_->path() / "cover.rgb";
  ASSERT_TRUE(playertest::RunFfmpeg({"-i", QString::fromStdString(cover.string()), "-vf", "scale=1:1:flags=area", "-f",
                                     "rawvideo", "-pix_fmt", "rgb24", QString::fromStdString(pixel.string())}));
  const playertest::Bytes rgb = playertest::ReadFile(pixel);
  ASSERT_EQ(rgb.size(), 3u);
  EXPECT_TRUE(Shows(Rgb{double(rgb[0]), double(rgb[1]), double(rgb[2])}, 2))
      << int(rgb[0]) << " " << int(rgb[1]) << " " << int(rgb[2]);
  ASSERT_TRUE(WaitForEvent(handle, "CloudFilePlayEnd_" + name));
  ASSERT_EQ(Quit(handle), EncodableValue(true));
}

// Snapshots of one device asked while another is pending (the tab's cover, then a
// frame at the stream's own size, then another cover) each write their own file. A
// pending request of another mode gives way at once; one on a cell of the mode that
// never draws holds the next only until it is stale.
TEST_F(CloudReplayTest, SnapshotsAskedTogetherEachWriteTheirFile) {
  const int64_t handle = 9109;
  Describe(handle);
  const std::string name = "20261217_together.kq";
  ASSERT_EQ(CloudReplay(handle, name, {"made-blue.kq"}, 0), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "CloudRecordPlayOK"));
  ASSERT_TRUE(WaitUntil([&] { return Shows(CellColour(CloudPageTexture(), 0), 2); })) << "the recording's blue";
  const fs::path folder = files_->path() / "together";
  fs::create_directories(folder);
  const std::pair<const char*, bool> asked[] = {{"cover.jpg", false}, {"frame.jpg", true}, {"cover-again.jpg", false}};
  for (const auto& [file, original] : asked) {
    ASSERT_EQ(Call("snapshot", EncodableList{EncodableValue(handle), EncodableValue(2), EncodableValue(0),
                                             EncodableValue((folder / file).string()), EncodableValue(1.0),
                                             EncodableValue(original)}),
              EncodableValue(true));
  }
  const auto written = [&](const char* file) {
    return WaitUntil([&] { return fs::exists(folder / file) && fs::file_size(folder / file) > 0; });
  };
  for (const auto& [file, original] : asked) EXPECT_TRUE(written(file)) << file << " was not written";

  const auto ask = [&](int mode, int channel, const char* file) {
    return Call("snapshot", EncodableList{EncodableValue(handle), EncodableValue(mode), EncodableValue(channel),
                                          EncodableValue((folder / file).string()), EncodableValue(1.0)});
  };
  // A live cell's request (no live play: never written) gives way to a replay's at once.
  ASSERT_EQ(ask(0, 0, "live.jpg"), EncodableValue(true));
  ASSERT_EQ(ask(2, 0, "after-live.jpg"), EncodableValue(true));
  EXPECT_TRUE(written("after-live.jpg"));
  // An empty cell of the same mode holds the next request for about 3 s.
  ASSERT_EQ(ask(2, 5, "empty-cell.jpg"), EncodableValue(true));
  ASSERT_EQ(ask(2, 0, "waited.jpg"), EncodableValue(true));
  playertest::Pump(1500);
  EXPECT_FALSE(fs::exists(folder / "waited.jpg")) << "taken before the pending one was written or given up";
  EXPECT_TRUE(written("waited.jpg"));
  EXPECT_FALSE(fs::exists(folder / "empty-cell.jpg"));
  EXPECT_FALSE(fs::exists(folder / "live.jpg"));
  ASSERT_EQ(Quit(handle), EncodableValue(true));
}

TEST_F(CloudReplayTest, LegacyRecordingsPlayInOrderAndSeekInTheirCache) {
  const int64_t handle = 9105;
  Describe(handle);
  const std::string name = "20261217_1.kq";
  auto key_frame_times = [&] {
    std::vector<int64_t> times;
    for (const Event& e : Events(handle, "CloudFilePlayProgress_" + name)) times.push_back(e.a);
    return times;
  };
  ASSERT_EQ(CloudReplay(handle, name, {"first.kq", "second.kq"}, 0), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "CloudFileLoadDone_" + name));
  ASSERT_TRUE(WaitForEvent(handle, "CloudFilePlayEnd_" + name));
  EXPECT_EQ(key_frame_times(), (std::vector<int64_t>{0, 1000, 2000, 3000, 4000})) << "one time line, in order";
  const fs::path cached = CloudCache(name);
  ASSERT_TRUE(fs::exists(cached)) << "kept in the cache when complete";
  std::string duration;
  EXPECT_EQ(player::ReadFileAttribute(cached.string(), "duration", duration), player::FileAttributeCode::ok);
  ASSERT_EQ(Quit(handle), EncodableValue(true));
  EXPECT_TRUE(fs::exists(cached)) << "a complete legacy cache stays";

  // From the cache, from second 3 on: nothing fetched.
  const size_t requests = cloud_->requests().size();
  events_->clear();
  ASSERT_EQ(CloudReplay(handle, name, {"first.kq", "second.kq"}, 0, 3), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "CloudFilePlayEnd_" + name));
  // The seek waits until the file's index reaches second 3 (a busy machine may show
  // a first key frame before it).
  const std::vector<int64_t> times = key_frame_times();
  ASSERT_GE(times.size(), 2u);
  EXPECT_EQ(std::vector<int64_t>(times.end() - 2, times.end()), (std::vector<int64_t>{3000, 4000}));
  EXPECT_LT(times.size(), 5u) << "not played from the start";
  EXPECT_EQ(Events(handle, "CloudFileLoadDone_" + name)[0].d, 0) << "its duration was there";
  EXPECT_EQ(cloud_->requests().size(), requests);
  ASSERT_EQ(Quit(handle), EncodableValue(true));
}

TEST_F(CloudReplayTest, BrokenTransfersEndTheReplayAndAQuitRemovesThePartialCache) {
  const int64_t handle = 9102;
  Describe(handle);
  const std::string broken = "20261217_break.mp4";
  ASSERT_EQ(CloudReplay(handle, broken, {"break.mp4"}), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "CloudFileLoadBreak_" + broken));
  playertest::Pump(1500);
  EXPECT_EQ(Events(handle, "CloudFileLoadBreak_" + broken).size(), 1u);
  EXPECT_TRUE(Events(handle, "CloudFilePlayEnd_" + broken).empty());
  EXPECT_FALSE(fs::exists(CloudCache(broken)));

  // A quit during the download: nothing of the cache stays.
  const std::string held = "20261217_stall.mp4";
  ASSERT_EQ(CloudReplay(handle, held, {"stall.mp4"}), EncodableValue(true));
  ASSERT_TRUE(cloud_->waitForRequests("/recordings/stall.mp4", 1));
  ASSERT_TRUE(WaitForEvent(handle, "CloudRecordPlayOK"));
  // The same recording again while it loads: only reported.
  ASSERT_EQ(CloudReplay(handle, held, {"stall.mp4"}), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "cloud_dowloading"));
  // Pause and resume: one "CloudPauseState" each, with cell 0's texture.
  auto pause = [&](bool paused) {
    Call("setPause", EncodableList{EncodableValue(handle), EncodableValue(2), EncodableValue(paused), EncodableValue(-1)});
  };
  pause(true);
  ASSERT_TRUE(WaitForEvent(handle, "CloudPauseState"));
  playertest::Pump(300);
  pause(false);
  ASSERT_TRUE(WaitForEvent(handle, "CloudPauseState", 2));
  const auto states = Events(handle, "CloudPauseState");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].b, 1);
  EXPECT_EQ(states[1].b, 0);
  EXPECT_EQ(states[0].a, Events(handle, "CloudRecordPlayOK")[0].a);
  // While cloud replay is active, an incomplete cache that a cache request would
  // rebuild is refused as busy and kept.
  const fs::path unmarked = CloudCache("20261217_busy.mp4");
  fs::create_directories(unmarked.parent_path());
  playertest::WriteFile(unmarked, playertest::Bytes(20000, 1));
  playertest::EventLog busy;
  EXPECT_FALSE(Device(handle).CacheRecordSource(1, 0, 4, "20261217_busy.mp4," + Url("front.mp4"), true, "",
                                                busy.callback()));
  EXPECT_EQ(busy.names(), std::vector<std::string>{"CacheRecordSourceFailedSourceBusy"});
  EXPECT_TRUE(fs::exists(unmarked));
  ASSERT_EQ(Quit(handle), EncodableValue(true));
  EXPECT_FALSE(fs::exists(CloudCache(held)));
  EXPECT_FALSE(fs::exists(device_player::CacheWritingPath(CloudCache(held).string())));
  EXPECT_TRUE(Events(handle, "CloudFileLoadDone_" + held).empty());
}

// A server that holds its transfer open after half the file: once what came is played,
// ten seconds on the player's clock without a picture end the replay as broken off,
// well before the transfer's own read time-out, and never as the file's end.
TEST_F(CloudReplayTest, AStalledTransferEndsAsBrokenOffOnThePlayersClock) {
  fakesound::FastSoundClock clock(5);
  const int64_t handle = 9107;
  Describe(handle);
  const std::string name = "20261217_quiet.mp4";
  ASSERT_EQ(CloudReplay(handle, name, {"stall.mp4"}), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "CloudFilePlayProgress_" + name));
  ASSERT_TRUE(WaitForEvent(handle, "CloudFileLoadBreak_" + name, 1, 10));
  playertest::Pump(1000);
  EXPECT_EQ(Events(handle, "CloudFileLoadBreak_" + name).size(), 1u);
  EXPECT_EQ(Events(handle, "CloudRecordPlayOK").size(), 1u) << "the replay is not started again";
  EXPECT_TRUE(Events(handle, "CloudFilePlayEnd_" + name).empty());
  EXPECT_TRUE(Events(handle, "CloudFileLoadDone_" + name).empty());
  ASSERT_EQ(Quit(handle), EncodableValue(true));
  EXPECT_FALSE(fs::exists(CloudCache(name)));
}

TEST_F(CloudReplayTest, WhileACloudCacheTaskRunsTheReplayOnlyStreams) {
  const int64_t handle = 9106;
  Describe(handle);
  playertest::EventLog caching;
  ASSERT_TRUE(Device(handle).CacheRecordSource(1, 0, 0, "20261217_held.mp4," + Url("stall.mp4"), true, "",
                                               caching.callback()));
  ASSERT_NE(Device(handle).cacheTaskIdValue(1), 0u);
  // An unmarked cache file: a running cache task may be writing it, so it stays.
  const std::string name = "20261217_streamed.mp4";
  const fs::path unmarked = CloudCache(name);
  fs::create_directories(unmarked.parent_path());
  playertest::WriteFile(unmarked, playertest::Bytes(20000, 1));
  ASSERT_EQ(CloudReplay(handle, name, {"front.mp4"}), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "CloudRecordPlayOK"));
  ASSERT_TRUE(WaitForEvent(handle, "CloudFileLoadDone_" + name));
  EXPECT_EQ(Events(handle, "CloudFileLoadDone_" + name)[0].d, 0) << "no cache of its own was marked";
  EXPECT_EQ(fs::file_size(unmarked), 20000u);
  EXPECT_FALSE(device_player::IsStandardMultiTrackCache(unmarked.string()));
  EXPECT_FALSE(fs::exists(device_player::CacheWritingPath(unmarked.string())));
  ASSERT_TRUE(Device(handle).CancelCacheRecordSource(true));
  ASSERT_TRUE(caching.waitFor("CacheRecordSourceCanceled", 5));
  ASSERT_EQ(Quit(handle), EncodableValue(true));
}

TEST_F(CloudReplayTest, AddressesNamesAndServersThatPlayNothing) {
  const int64_t handle = 9103;
  Describe(handle);
  const size_t requests = cloud_->requests().size();
  struct Case {
    std::string name;
    std::vector<std::string> addresses;
  };
  const std::vector<Case> cases = {
      {"20261217_a.mp4", {"file:///etc/passwd"}},
      {"20261217_b.mp4", {"concat:/etc/passwd|/etc/passwd"}},
      {"../x", {}},
      {"20261217_c.mp4", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EncodableList addresses;
    for (const std::string& a : c.addresses) addresses.emplace_back(a);
    EXPECT_EQ(Call("cloudReplay", EncodableList{EncodableValue(handle), EncodableValue(1), EncodableValue(0),
                                                EncodableValue(c.name), EncodableValue(addresses), EncodableValue("")}),
              EncodableValue(false));
  }
  EXPECT_EQ(cloud_->requests().size(), requests);
  EXPECT_FALSE(fs::exists(CloudCache("20261217_a.mp4")));

  // A server whose certificate no trusted CA signed: the transfer breaks off, nothing
  // plays and nothing is cached.
  const media::HttpsFetchOptions trusted = app_source_fetch_options();
  app_source_set_fetch_options({});
  const std::string name = "20261217_untrusted.mp4";
  ASSERT_EQ(CloudReplay(handle, name, {"front.mp4"}), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "CloudFileLoadBreak_" + name));
  app_source_set_fetch_options(trusted);
  playertest::Pump(500);
  EXPECT_TRUE(Events(handle, "CloudRecordPlayOK").empty());
  EXPECT_TRUE(Events(handle, "CloudFilePlayEnd_" + name).empty());
  EXPECT_FALSE(fs::exists(CloudCache(name)));
  EXPECT_FALSE(fs::exists(device_player::CacheWritingPath(CloudCache(name).string())));
  EXPECT_EQ(cloud_->requests().size(), requests) << "no request went over the refused connection";
  ASSERT_EQ(Quit(handle), EncodableValue(true));
  EXPECT_FALSE(fs::exists(fs::path(player::VideoLayoutManager::GetInstance()->userDir()) / "RecordCloudPlayVideos" /
                          "x"));
}

}  // namespace
}  // namespace cloudreplaytest
