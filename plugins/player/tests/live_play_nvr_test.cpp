// Live play of an NVR's channels: the cells of its channel mask, one cell released,
// one channel that stalls, and the last pictures a quit writes for each cell.
#include "fake_sound.h"
#include "live_play_fixture.h"

namespace livetest {
namespace {

// One live play carried through binding, recording, sound and two quits. The steps build on each
// other: the positions and texture ids noted from the first events are what the later checks
// compare with, and event counts keep running from step to step.
TEST_F(LivePlayTest, AnNvrShowsTheChannelsOfItsMaskAndReleasesOneCell) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {NvrFixture()}}}, &error);
  ASSERT_TRUE(camsim) << error;
  // chns 15 is 0b1111, so the device sends all four channels. The mask 0b101 given to livePlay
  // then admits channels 0 and 2, and the single start position 7 must serve both.
  const int64_t handle =
      Connect(*camsim, "NVR1",
              p2p::wire::encodeCommand(p2p::wire::kRequestNvrJson, R"({"live_start":{"chns":15,"streammask":0}})"));
  engine::EncodableMap info{{EncodableValue("clientPtr"), EncodableValue(handle)},
                            {EncodableValue("id"), EncodableValue("NVR1")},
                            {EncodableValue("isNvr"), EncodableValue("1")}};
  ASSERT_EQ(Call("updateDeviceInfo", EncodableValue(info)), EncodableValue(true));
  Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{EncodableValue(7)}),
                                 EncodableValue(int64_t{0b101})});
  ASSERT_TRUE(WaitForEvent(handle, "LivePlayOK", 2));
  Pump(1500);  // channels 1 and 3 stream too, but are never shown
  const std::vector<Event> bound = Events(handle, "LivePlayOK");
  ASSERT_EQ(bound.size(), 2u);
  int64_t position_of[4] = {-1, -1, -1, -1};
  int64_t id_of[4] = {0, 0, 0, 0};
  for (const Event& e : bound) {
    // Checked before the channel is used as an index. Filing by channel also frees the checks from
    // the order in which the two cells were bound.
    ASSERT_TRUE(e.c == 0 || e.c == 2) << e.c;
    position_of[e.c] = e.b;
    id_of[e.c] = e.a;
  }
  EXPECT_EQ(position_of[0], 7);
  EXPECT_NE(position_of[2], 7) << "position 7 is taken: the next free one";
  EXPECT_GE(position_of[2], 0);
  const EncodableValue positions = Call("getLivePositions", EncodableList{EncodableValue(handle)});
  std::vector<int64_t> listed;
  if (const auto* list = positions.GetIf<std::vector<int32_t>>()) listed.assign(list->begin(), list->end());
  // The list is indexed by channel and ends at channel 2. Channel 1 has no cell and reads 0, the
  // same as a cell at position 0 would.
  EXPECT_EQ(listed, (std::vector<int64_t>{7, 0, position_of[2]}));

  // Recording channel 2 of the NVR: its own file under "NVR1_2", starting with its key frame.
  Call("switchRecordLive", EncodableList{EncodableValue(handle), EncodableValue(int64_t{0b100}), EncodableValue(0)});
  fs::path channel_file;
  ASSERT_TRUE(WaitUntil([&] {
    // The folder may not exist yet; with an error code the iterator then starts at its end and the
    // wait looks again.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(UserDir() / "RecordPlayVideos" / "NVR1_2", ec)) {
      if (entry.path().string().ends_with(".kq")) channel_file = entry.path();
    }
    return !channel_file.empty();
  }));
  Pump(1200);
  Call("switchRecordLive", EncodableList{EncodableValue(handle), EncodableValue(int64_t{0}), EncodableValue(0)});
  // The next frame closes the file, and one is due about every 100 ms, so the reader below opens a
  // finished recording.
  Pump(300);
  {
    app_source_file* reader = app_source_file_create(channel_file.c_str());
    ASSERT_NE(reader, nullptr);
    app_source_frame frame;
    int frames = 0;
    std::set<int> channels;
    for (int r; (r = app_source_file_read(reader, nullptr, nullptr, &frame)) >= 0;) {
      if (r != 1) continue;
      if (frames++ == 0) {
        EXPECT_EQ(frame.head.type, 0) << "starts with a key frame";
      }
      // Sound blocks are not filtered out here, so the recording must be free of the other
      // channels' sound as well as their pictures.
      channels.insert(frame.head.channel);
    }
    app_source_file_destroy(reader);
    EXPECT_GT(frames, 5);
    EXPECT_EQ(channels, std::set<int>{2});
  }

  // Sound listeners: one on channel 2 hears only channel 2, one on -1 hears every
  // channel (all four stream; channel 2 plays 880 Hz, the others 440 Hz).
  {
    const std::shared_ptr<player::DevicePlayer> device = (*devices_)[handle].lock();
    ASSERT_TRUE(device);
    // The mutex is there because a listener may be called on another thread while the test reads.
    // Each listener holds a shared reference, so the samples live as long as the listener does.
    struct Heard {
      std::mutex mutex;
      std::vector<int16_t> pcm;
      size_t calls = 0;
    };
    auto two = std::make_shared<Heard>();
    auto all = std::make_shared<Heard>();
    auto listener = [](std::shared_ptr<Heard> heard) {
      return [heard](const int16_t* samples, size_t count, int32_t rate, int32_t channels) {
        std::lock_guard<std::mutex> guard(heard->mutex);
        if (rate != 8000 || channels != 1) return;
        heard->pcm.insert(heard->pcm.end(), samples, samples + count);
        ++heard->calls;
      };
    };
    ASSERT_TRUE(device->AddAudioListener("two", 2, listener(two)));
    ASSERT_TRUE(device->AddAudioListener("all", -1, listener(all)));
    Pump(1500);
    device->RemoveAudioListener("two");
    device->RemoveAudioListener("all");
    std::lock_guard<std::mutex> g1(two->mutex);
    std::lock_guard<std::mutex> g2(all->mutex);
    EXPECT_GT(two->calls, 10u);
    EXPECT_NEAR(static_cast<double>(all->calls) / static_cast<double>(two->calls), 4.0, 1.0)
        << "every channel's sound reaches the listener on -1";
    // A tone crosses zero twice a cycle, so half the crossings per counted second is its
    // frequency. In one block of 320 samples, 40 ms, 880 Hz has about 35 cycles and 70 crossings:
    // 70 / 2 * 8000 / 320 = 875. Pairs that span two blocks are not compared, which costs at most
    // one crossing a block.
    auto crossings_per_second = [](const std::vector<int16_t>& pcm) {
      size_t crossings = 0, counted = 0;
      for (size_t start = 0; start + 320 <= pcm.size(); start += 320) {
        int peak = 0;
        for (size_t i = start; i < start + 320; ++i) peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
        // Skipped blocks are left out of the divisor as well. Counting them for a tone that is
        // silent half the time would turn 880 into 440, the tone of the other channels.
        if (peak < 500) continue;  // the tone's silent half
        for (size_t i = start + 1; i < start + 320; ++i) crossings += (pcm[i - 1] < 0) != (pcm[i] < 0);
        counted += 320;
      }
      return counted == 0 ? 0.0 : static_cast<double>(crossings) / 2 * 8000 / static_cast<double>(counted);
    };
    EXPECT_NEAR(crossings_per_second(two->pcm), 880, 60) << "only channel 2's tone (a mix would be near 550)";
  }

  // Quitting channel 0 releases only its cell; channel 2 keeps playing.
  Call("quitLivePlay", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(0)});
  ASSERT_TRUE(WaitForEvent(handle, "LiveModeTextureSizeChanged"));
  const Event released = Events(handle, "LiveModeTextureSizeChanged")[0];
  EXPECT_EQ(released.a, id_of[0]);
  EXPECT_EQ(released.b, -1);
  EXPECT_EQ(released.c, 0);
  EXPECT_EQ(SourceSetting(0, 7, "currentFrame"), SourceSetting(0, 7, "emptyFrame"));
  // Time for about eight pictures. If channel 0 were still on the mask, one of them would bind it
  // again and raise the count of LivePlayOK to 3.
  Pump(800);
  EXPECT_EQ(Events(handle, "LivePlayOK").size(), 2u) << "channel 0 is off the mask now";
  EXPECT_EQ(Events(handle, "LiveModeTextureSizeChanged").size(), 1u);
  SavePageShot(2, "nvr_page_2.png");
  EXPECT_NE(SourceSetting(0, static_cast<int32_t>(position_of[2]), "currentFrame"),
            SourceSetting(0, static_cast<int32_t>(position_of[2]), "emptyFrame"));

  // Quitting the rest with reason 1: the last cell shows the time-out picture.
  Call("quitLivePlay", EncodableList{EncodableValue(handle), EncodableValue(-1), EncodableValue(1)});
  ASSERT_TRUE(WaitForEvent(handle, "LiveModeTextureSizeChanged", 2));
  EXPECT_EQ(Events(handle, "LiveModeTextureSizeChanged")[1].c, 2);
  EXPECT_EQ(SourceSetting(0, static_cast<int32_t>(position_of[2]), "currentFrame"),
            SourceSetting(0, static_cast<int32_t>(position_of[2]), "timeOutFrame"));
  EXPECT_TRUE(Events(handle, "livePlayBreakDown").empty());
  p2p_client_destroy(handle);
}

// One channel camera of an NVR stops sending while the others go on: after ten seconds
// on the player's clock only its cell breaks down (the disconnected picture), the
// live play goes on, and the channel's next picture binds it again in the same place.
TEST_F(LivePlayTest, AStalledNvrChannelBreaksDownAloneAndComesBackWithItsPictures) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {NvrFixture()}}}, &error);
  ASSERT_TRUE(camsim) << error;
  fakesound::FakeSoundClock clock;
  const int64_t handle =
      Connect(*camsim, "NVR1",
              p2p::wire::encodeCommand(p2p::wire::kRequestNvrJson, R"({"live_start":{"chns":3,"streammask":0}})"));
  engine::EncodableMap info{{EncodableValue("clientPtr"), EncodableValue(handle)},
                            {EncodableValue("id"), EncodableValue("NVR1")},
                            {EncodableValue("isNvr"), EncodableValue("1")}};
  ASSERT_EQ(Call("updateDeviceInfo", EncodableValue(info)), EncodableValue(true));
  Call("livePlay", EncodableList{EncodableValue(handle),
                                 EncodableValue(EncodableList{EncodableValue(0), EncodableValue(1)}),
                                 EncodableValue(int64_t{0b11})});
  ASSERT_TRUE(WaitForEvent(handle, "LivePlayOK", 2));
  int64_t id_of[2] = {0, 0};
  for (const Event& e : Events(handle, "LivePlayOK")) id_of[e.c] = e.a;
  // Moves the clock 100 ms for every 25 ms of real time, so the 10.5 seconds up to the break take
  // about 2.6. At 10 pictures a second a sending channel is then quiet for about 400 ms on this
  // clock, far from ten seconds; a much larger step per pump would wear that margin away.
  auto run = [&](int64_t ms) {
    for (int64_t passed = 0; passed < ms; passed += 100) {
      clock.advance(100);
      Pump(25);
    }
  };

  // NVR1_1 names channel 1 alone: the device id, an underscore and the channel.
  ASSERT_TRUE(camsim->control({{"cmd", "stall_media"}, {"device", "NVR1_1"}, {"state", "stall"}}));
  run(9000);
  EXPECT_TRUE(Events(handle, "livePlayBreakDown").empty()) << "not before ten seconds";
  run(1500);
  // The clock stands still from here, so the 5 seconds are real time for the event to arrive, not
  // more quiet time.
  ASSERT_TRUE(WaitForEvent(handle, "livePlayBreakDown", 1, 5));
  // Gives a wrong break-down of channel 0 time to show before the count is taken.
  Pump(300);
  const std::vector<Event> broken = Events(handle, "livePlayBreakDown");
  ASSERT_EQ(broken.size(), 1u) << "only the stalled channel";
  EXPECT_EQ(std::make_tuple(broken[0].a, broken[0].b, broken[0].c), std::make_tuple(id_of[1], int64_t{0}, int64_t{1}));
  EXPECT_EQ(SourceSetting(0, 1, "currentFrame"), SourceSetting(0, 1, "disconnectFrame"));
  EXPECT_TRUE(Events(handle, "livePlayStalled").empty()) << "the live play goes on";
  EXPECT_NE(SourceSetting(0, 0, "currentFrame"), SourceSetting(0, 0, "disconnectFrame"));

  ASSERT_TRUE(camsim->control({{"cmd", "stall_media"}, {"device", "NVR1_1"}, {"state", "resume"}}));
  // No new livePlay is sent: the channel's pictures alone bring the third LivePlayOK, after the
  // two of the start.
  ASSERT_TRUE(WaitForEvent(handle, "LivePlayOK", 3));
  const Event again = Events(handle, "LivePlayOK")[2];
  EXPECT_EQ(again.c, 1);
  EXPECT_EQ(again.b, 1) << "in its cell";
  EXPECT_NE(again.a, id_of[1]) << "a new texture";
  run(3000);
  EXPECT_EQ(Events(handle, "livePlayBreakDown").size(), 1u);
  Call("quitLivePlay", EncodableList{EncodableValue(handle), EncodableValue(-1), EncodableValue(0)});
  p2p_client_destroy(handle);
}

// After a snapshot has set the path, a quit with -1 as its last argument writes the last picture
// of each bound cell: channel 0 to the path itself, channel 2 to the same name with _2 before the
// extension. The cells then show those files in place of a placeholder.
TEST_F(LivePlayTest, AQuitWithTheLastPictureWritesEachCellsPicture) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {NvrFixture()}}}, &error);
  ASSERT_TRUE(camsim) << error;
  // chns 5 is 0b101: the device sends only channels 0 and 2, so livePlay's mask of -1, all bits
  // set, still binds just two cells.
  const int64_t handle =
      Connect(*camsim, "NVR1",
              p2p::wire::encodeCommand(p2p::wire::kRequestNvrJson, R"({"live_start":{"chns":5,"streammask":0}})"));
  engine::EncodableMap info{{EncodableValue("clientPtr"), EncodableValue(handle)},
                            {EncodableValue("id"), EncodableValue("NVR1")},
                            {EncodableValue("isNvr"), EncodableValue("1")}};
  Call("updateDeviceInfo", EncodableValue(info));
  Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{EncodableValue(20)}),
                                 EncodableValue(int64_t{-1})});
  ASSERT_TRUE(WaitForEvent(handle, "LivePlayOK", 2));
  Pump(500);
  const fs::path shots = UserDir() / "last";
  fs::create_directories(shots);
  const fs::path base = shots / "cell.jpg";
  // The snapshot path is also the base of the last pictures.
  Call("snapshot", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(0),
                                 EncodableValue(base.string()), EncodableValue(1.0)});
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(base); }));
  // The snapshot's own file goes away once written, so a file found at this path later was made by
  // the quit.
  fs::remove(base);
  Call("quitLivePlay", EncodableList{EncodableValue(handle), EncodableValue(-1), EncodableValue(-1)});
  // The pictures are probed right after these events, with no further wait: both files must be
  // complete by the time the cells are reported released.
  ASSERT_TRUE(WaitForEvent(handle, "LiveModeTextureSizeChanged", 2));
  EXPECT_EQ(ProbeSize(base), std::make_pair(kCellWidth, kCellHeight));
  EXPECT_EQ(ProbeSize(shots / "cell_2.jpg"), std::make_pair(kCellWidth, kCellHeight));
  KeepShot(shots / "cell_2.jpg", "last_picture_channel_2.jpg");
  EXPECT_GT(MeanLevel(base), 40) << "channel 0's last picture, not a black one";
  EXPECT_GT(MeanLevel(shots / "cell_2.jpg"), 40) << "channel 2's last picture (a cell on no shown page)";
  for (const Event& e : Events(handle, "LivePlayOK")) {
    const std::string expected = e.c == 0 ? base.string() : (shots / "cell_2.jpg").string();
    EXPECT_EQ(SourceSetting(0, static_cast<int32_t>(e.b), "currentFrame"), expected);
  }
  p2p_client_destroy(handle);
}

// No snapshot is taken here, so the quit has no path for a last picture and the cell gets the
// time-out picture. The same handle is then started and quit again, first once and then in a quick
// series, to show that a quit leaves the device playable.
TEST_F(LivePlayTest, AQuitWithTheLastPictureButNoPathFallsBackToTheTimeOutPicture) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {CameraFixture("CAM2")}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const int64_t handle = Connect(*camsim, "CAM2", kStartVideo);
  engine::EncodableMap info{{EncodableValue("clientPtr"), EncodableValue(handle)},
                            {EncodableValue("id"), EncodableValue("CAM2")}};
  Call("updateDeviceInfo", EncodableValue(info));
  // Paused before its first frame: bound and reported playing, then paused with that frame.
  Call("setPause", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(true), EncodableValue(-1)});
  Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{EncodableValue(30)}),
                                 EncodableValue(int64_t{-1})});
  // Two pause events are due: 0 when the play is reported, then 1 for the pause asked for
  // beforehand. Waiting for the second makes sure that all three events are in the list.
  ASSERT_TRUE(WaitForEvent(handle, "LivePauseState", 2));
  const std::vector<Event> started = Events(handle);
  ASSERT_GE(started.size(), 3u);
  EXPECT_EQ(started[0].name, "LivePlayOK");
  EXPECT_EQ(std::make_pair(started[1].name, started[1].b), std::make_pair(std::string("LivePauseState"), int64_t{0}));
  EXPECT_EQ(std::make_pair(started[2].name, started[2].b), std::make_pair(std::string("LivePauseState"), int64_t{1}));
  Call("setPause", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(false), EncodableValue(-1)});
  const int32_t position = static_cast<int32_t>(Events(handle, "LivePlayOK")[0].b);
  Call("quitLivePlay", EncodableList{EncodableValue(handle), EncodableValue(-1), EncodableValue(-1)});
  ASSERT_TRUE(WaitForEvent(handle, "LiveModeTextureSizeChanged"));
  EXPECT_EQ(SourceSetting(0, position, "currentFrame"), SourceSetting(0, position, "timeOutFrame"));
  // Started again after the quit: a new source and task, the cell bound anew.
  Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{}), EncodableValue(int64_t{-1})});
  ASSERT_TRUE(WaitForEvent(handle, "LivePlayOK", 2));
  EXPECT_GT(Events(handle, "LivePlayOK")[1].a, Events(handle, "LivePlayOK")[0].a) << "a new texture id";
  Call("quitLivePlay", EncodableList{EncodableValue(handle)});
  ASSERT_TRUE(WaitForEvent(handle, "LiveModeTextureSizeChanged", 2));
  // Starts and quits in quick succession while frames flow: every quit takes the
  // source from under a running loop; the device plays again afterwards.
  for (int i = 0; i < 6; ++i) {
    Call("livePlay",
         EncodableList{EncodableValue(handle), EncodableValue(EncodableList{}), EncodableValue(int64_t{-1})});
    // The wait grows from 0 to 200 ms, while a picture is due about every 67 ms, so the quits can
    // meet the loop at different points, from before a first picture to after several.
    Pump(i * 40);
    Call("quitLivePlay", EncodableList{EncodableValue(handle)});
  }
  // How many of the quick starts bound a cell depends on timing, so the count is read here and the
  // last start must add one.
  const size_t bound_before = Events(handle, "LivePlayOK").size();
  Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{}), EncodableValue(int64_t{-1})});
  ASSERT_TRUE(WaitForEvent(handle, "LivePlayOK", bound_before + 1));
  Call("quitLivePlay", EncodableList{EncodableValue(handle)});
  p2p_client_destroy(handle);
}

// Record cells fed with camsim frames: a registered device texture whose pixels

}  // namespace
}  // namespace livetest
