// Live play of a camera through the plugin's method channel: camsim streams over P2P,
// the page texture pulled through the engine, pause, snapshots checked with ffprobe,
// live recording read back, the end of a stream that breaks down, and of one that stalls.
#include "fake_sound.h"
#include "live_play_fixture.h"

namespace livetest {
namespace {

TEST_F(LivePlayTest, ACameraPlaysPausesSnapshotsRecordsAndBreaksDown) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {CameraFixture("CAM1")}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const int64_t handle = Connect(*camsim, "CAM1", kStartVideo);
  Send(handle, p2p::wire::encodeCommand(p2p::wire::kRequestCgi, "audiostream.cgi?streamid=7&"));
  engine::EncodableMap info{{EncodableValue("clientPtr"), EncodableValue(handle)},
                            {EncodableValue("id"), EncodableValue("CAM1")}};
  ASSERT_EQ(Call("updateDeviceInfo", EncodableValue(info)), EncodableValue(true));
  const int64_t page = PageTexture();
  ASSERT_GT(page, 0);

  ASSERT_EQ(Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{EncodableValue(0)}),
                                           EncodableValue(int64_t{-1})}),
            EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "LivePauseState"));
  const std::vector<Event> first = Events(handle);
  ASSERT_GE(first.size(), 2u);
  EXPECT_EQ(first[0].name, "LivePlayOK");
  const int64_t cell_id = first[0].a;
  EXPECT_GE(cell_id, 2027);
  EXPECT_EQ(first[0].b, 0);  // position
  EXPECT_EQ(first[0].c, 0);  // channel
  EXPECT_EQ(first[1].name, "LivePauseState");
  EXPECT_EQ(first[1].a, cell_id);
  EXPECT_EQ(first[1].b, 0);

  // A second start while playing only reports that it plays (through the first callback).
  Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{EncodableValue(3)}),
                                 EncodableValue(int64_t{-1})});
  ASSERT_TRUE(WaitForEvent(handle, "live_playing"));
  const Event playing = Events(handle, "live_playing")[0];
  EXPECT_EQ(std::make_tuple(playing.a, playing.b, playing.c, playing.d), std::make_tuple(handle, -1, -1, -1));
  EXPECT_EQ(Events(handle, "LivePlayOK").size(), 1u);

  // The cell shows the moving test pattern: pictures differ over time.
  std::vector<uint8_t> before;
  ASSERT_TRUE(WaitUntil([&] {
    before = PullCell(page);
    return !before.empty() && before[(kCellHeight / 2 * kCellWidth + kCellWidth / 2) * 4] != 0x20;
  }));
  EXPECT_GT(MeanDifference(before, PullWhileShown(page, 700)), 0.5) << "the stream moves";

  // Sound on: the loop decodes it and records it with the pictures.
  Call("switchAudio", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(true)});

  // Live recording (checked below): a file of the stream under
  // RecordPlayVideos/CAM1/<date>; it also holds the frames shown while paused.
  Call("switchRecordLive", EncodableList{EncodableValue(handle), EncodableValue(int64_t{1}), EncodableValue(0)});
  const auto recording_started = std::chrono::steady_clock::now();
  fs::path recording;
  ASSERT_TRUE(WaitUntil([&] {
    const fs::path folder = UserDir() / "RecordPlayVideos" / "CAM1";
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
      if (entry.path().string().ends_with("_000.mp4.kq")) recording = entry.path();
    }
    return !recording.empty();
  }));
  Pump(1500);

  // Pause freezes the cell; resume reports 0.
  Call("setPause", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(true), EncodableValue(-1)});
  ASSERT_TRUE(WaitUntil([&] {
    for (const Event& e : Events(handle, "LivePauseState")) {
      if (e.b == 1) return true;
    }
    return false;
  }));
  const std::vector<uint8_t> frozen = PullWhileShown(page, 400);
  const std::vector<uint8_t> later = PullWhileShown(page, 700);
  EXPECT_LT(MeanDifference(frozen, later), 0.5) << "a paused cell keeps its picture";
  SaveShot(frozen, kCellWidth, kCellHeight, "live_cell_paused.png");

  // Two requests while paused (no capture runs): each is written, at its own scale.
  const fs::path shots = UserDir() / "shots";
  fs::create_directories(shots);
  Call("snapshot", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(0),
                                 EncodableValue((shots / "first.jpg").string()), EncodableValue(1.0)});
  Call("snapshot", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(0),
                                 EncodableValue((shots / "half.jpg").string()), EncodableValue(0.5)});
  Call("setPause", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(false), EncodableValue(-1)});
  ASSERT_TRUE(
      WaitUntil([&] { return Events(handle, "LivePauseState").back().b == 0 && fs::exists(shots / "half.jpg"); }));
  Pump(300);
  EXPECT_EQ(ProbeSize(shots / "first.jpg"), std::make_pair(kCellWidth, kCellHeight));
  EXPECT_EQ(ProbeSize(shots / "half.jpg"), std::make_pair(kCellWidth / 2, kCellHeight / 2));
  // The cell's page is composed on the CPU, so the graphics library does not hold
  // the cell's picture: the capture gets it first (colour bars, not black nor the
  // loading picture).
  EXPECT_GT(MeanLevel(shots / "half.jpg"), 80) << "the cell's picture";

  Call("snapshot",
       EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(0),
                     EncodableValue((shots / "original.jpg").string()), EncodableValue(1.0), EncodableValue(true)});
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(shots / "original.jpg"); }));
  Pump(200);
  EXPECT_EQ(ProbeSize(shots / "original.jpg"), std::make_pair(320, 240)) << "the stream's own size";
  KeepShot(shots / "half.jpg", "snapshot_half.jpg");
  KeepShot(shots / "original.jpg", "snapshot_original.jpg");

  Call("snapshot", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(0),
                                 EncodableValue((shots / "missing" / "x.jpg").string()), EncodableValue(1.0)});
  Pump(1000);
  EXPECT_FALSE(fs::exists(shots / "missing" / "x.jpg"));

  Call("switchRecordLive", EncodableList{EncodableValue(handle), EncodableValue(int64_t{0}), EncodableValue(0)});
  Pump(300);  // the next frame closes the file
  const double recorded_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - recording_started).count();
  app_source_file* reader = app_source_file_create(recording.c_str());
  ASSERT_NE(reader, nullptr);
  app_source_frame frame;
  int frames = 0;
  int sound = 0;
  int result = 0;
  bool first_is_key = false;
  while ((result = app_source_file_read(reader, nullptr, nullptr, &frame)) >= 0) {
    if (result != 1) continue;
    if (frame.head.type == 7) {
      ++sound;
      continue;
    }
    if (frames++ == 0) first_is_key = frame.head.type == 0;
  }
  EXPECT_GT(sound, 25 * 2) << "40 ms blocks of G.711 sound";
  app_source_file_destroy(reader);
  EXPECT_TRUE(first_is_key);
  EXPECT_GT(frames, 15 * 2);
  const EncodableValue duration = Call("computeKqFileDurationSeconds", EncodableValue(recording.string()));
  ASSERT_NE(duration.GetIf<int32_t>(), nullptr);
  EXPECT_NEAR(*duration.GetIf<int32_t>(), recorded_seconds, 1.5);

  // The frozen cell against the same stream decoded by plain FFmpeg: the 4:3
  // picture sits centred in the 16:9 cell; one decoded frame matches it.
  const double closest = ClosestDecodedFrame(recording, frozen);
  EXPECT_LT(closest, 6.0) << "mean difference per channel of the closest frame";
  std::cout << "cell against FFmpeg's decoding: mean difference " << closest << " per channel\n";

  // The device drops its sessions: the cell shows the disconnected picture, then
  // 16 break-down events and no size-changed event.
  ASSERT_TRUE(camsim->control({{"cmd", "close_sessions"}, {"device", "CAM1"}}));
  ASSERT_TRUE(WaitForEvent(handle, "livePlayBreakDown", 16));
  const std::vector<Event> breakdowns = Events(handle, "livePlayBreakDown");
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(breakdowns[c].c, c);
    EXPECT_EQ(breakdowns[c].a, c == 0 ? cell_id : 0);
  }
  EXPECT_TRUE(Events(handle, "LiveModeTextureSizeChanged").empty());
  EXPECT_TRUE(WaitUntil([&] {
    const std::vector<uint8_t> cell = PullCell(page);
    const size_t centre = (kCellHeight / 2 * kCellWidth + kCellWidth / 2) * 4;
    return !cell.empty() && std::abs(cell[centre] - 0x48) < 12 && std::abs(cell[centre + 1] - 0x18) < 12;
  })) << "the disconnected picture";
  p2p_client_destroy(handle);
}

// A camera whose device stops sending while its session stays up: after ten seconds
// on the player's clock without a picture its live play ends as broken down (the
// disconnected picture, the break-down events) and reports the stall; a camera beside
// it plays on. Once the device sends again a new start plays. A paused one never stalls.
TEST_F(LivePlayTest, AStalledCameraBreaksDownAloneAfterTenSecondsAndPlaysAgainOnANewStart) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {CameraFixture("CAM1"), CameraFixture("CAM2")}}}, &error);
  ASSERT_TRUE(camsim) << error;
  fakesound::FakeSoundClock clock;
  const int64_t stalled = Connect(*camsim, "CAM1", kStartVideo);
  const int64_t moving = Connect(*camsim, "CAM2", kStartVideo);
  const int64_t page = PageTexture();
  ASSERT_GT(page, 0);
  auto play = [&](int64_t handle, int position) {
    Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{EncodableValue(position)}),
                                   EncodableValue(int64_t{-1})});
  };
  play(stalled, 0);
  play(moving, 1);
  ASSERT_TRUE(WaitForEvent(stalled, "LivePlayOK"));
  ASSERT_TRUE(WaitForEvent(moving, "LivePlayOK"));
  const int64_t cell = Events(stalled, "LivePlayOK")[0].a;

  // The clock runs four times faster than the pictures: a camera at 15 pictures a second
  // never looks quiet, a stalled one does after ten seconds of it.
  auto run = [&](int64_t ms) {
    for (int64_t passed = 0; passed < ms; passed += 100) {
      clock.advance(100);
      Pump(25);
    }
  };
  ASSERT_TRUE(camsim->control({{"cmd", "stall_media"}, {"device", "CAM1"}, {"state", "stall"}}));
  run(9000);
  EXPECT_TRUE(Events(stalled, "livePlayStalled").empty()) << "not before ten seconds";
  run(1500);
  ASSERT_TRUE(WaitForEvent(stalled, "livePlayStalled", 1, 5));
  const std::vector<Event> breakdowns = Events(stalled, "livePlayBreakDown");
  ASSERT_EQ(breakdowns.size(), 16u) << "the cells are released as after a broken read";
  EXPECT_EQ(breakdowns[0].a, cell);
  EXPECT_EQ(Events(stalled, "livePlayStalled")[0].a, 10000);
  EXPECT_TRUE(WaitUntil([&] {
    const std::vector<uint8_t> shown = PullCell(page);
    const size_t centre = (kCellHeight / 2 * kCellWidth + kCellWidth / 2) * 4;
    return !shown.empty() && std::abs(shown[centre] - 0x48) < 12 && std::abs(shown[centre + 1] - 0x18) < 12;
  })) << "the disconnected picture";
  EXPECT_TRUE(Events(moving, "livePlayBreakDown").empty());
  EXPECT_TRUE(Events(moving, "livePlayStalled").empty()) << "the moving camera plays on";

  // A start while the device still holds back gets no picture and stalls again.
  const size_t before = Events(stalled, "LivePlayOK").size();
  play(stalled, 0);
  run(10500);
  ASSERT_TRUE(WaitForEvent(stalled, "livePlayStalled", 2, 5));
  EXPECT_EQ(Events(stalled, "LivePlayOK").size(), before);

  ASSERT_TRUE(camsim->control({{"cmd", "stall_media"}, {"device", "CAM1"}, {"state", "resume"}}));
  play(stalled, 0);
  ASSERT_TRUE(WaitForEvent(stalled, "LivePlayOK", before + 1));
  EXPECT_EQ(Events(stalled, "LivePlayOK").back().b, 0) << "in its cell";
  run(3000);
  EXPECT_EQ(Events(stalled, "livePlayStalled").size(), 2u);
  EXPECT_TRUE(Events(moving, "livePlayStalled").empty());

  // A paused stream is not broken however long its device holds back.
  Call("setPause", EncodableList{EncodableValue(moving), EncodableValue(0), EncodableValue(true), EncodableValue(-1)});
  Pump(300);
  ASSERT_TRUE(camsim->control({{"cmd", "stall_media"}, {"device", "CAM2"}, {"state", "stall"}}));
  run(12000);
  EXPECT_TRUE(Events(moving, "livePlayStalled").empty()) << "paused";
  EXPECT_TRUE(Events(moving, "livePlayBreakDown").empty());
  ASSERT_TRUE(camsim->control({{"cmd", "stall_media"}, {"device", "CAM2"}, {"state", "resume"}}));
  Call("quitLivePlay", EncodableList{EncodableValue(stalled), EncodableValue(-1), EncodableValue(0)});
  Call("quitLivePlay", EncodableList{EncodableValue(moving), EncodableValue(-1), EncodableValue(0)});
  p2p_client_destroy(stalled);
  p2p_client_destroy(moving);
}

}  // namespace
}  // namespace livetest
