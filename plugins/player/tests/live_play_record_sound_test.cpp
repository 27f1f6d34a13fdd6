// Record cells fed with pushed frames in a device texture, and live sound through the
// JACK dummy sound card: rate changes and the live volume.
#include "live_play_fixture.h"

namespace livetest {
namespace {

// show the picture, and a new texture of the new size after a layout change.
TEST_F(LivePlayTest, RecordCellsShowPushedFramesInADeviceTexture) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {CameraFixture("CAM3")}}}, &error);
  ASSERT_TRUE(camsim) << error;
  // Not const, because its address goes into the void* array on the next line. The source reads
  // the stream that Connect has already asked for through kStartVideo, so the handle must stay
  // connected until the source is destroyed near the end.
  int64_t handle = Connect(*camsim, "CAM3", kStartVideo);
  void* arguments[] = {&handle};
  app_source_ptr source = app_source_create(APP_SOURCE_LIVE, arguments, 1, nullptr);
  ASSERT_TRUE(source);
  app_source_start(source.get());
  player::VideoLayoutManager& layouts = *player::VideoLayoutManager::GetInstance();
  // Mode 1 is the record mode, and layout 1 splits the canvas into 2 × 2 cells, so the first
  // texture is checked at the cell size. The layout manager is a singleton that the other tests
  // use too, which is why this test ends by putting layout 1 and mode 0 back.
  layouts.UpdateCurrMode(1);
  layouts.SetLayoutType(1, 1);
  auto device = std::make_shared<device_player::RUVDevice>(handle);
  std::vector<Event> events;
  // Guards the event list. The device that calls back is fed from the feeder thread, while the
  // test thread polls the list through record_events.
  std::mutex events_mutex;
  device->SetRecordCallback([&](const std::string& name, int64_t a, int64_t b, int32_t c, int32_t d) {
    std::lock_guard<std::mutex> guard(events_mutex);
    events.push_back(Event{name, a, b, c, d});
    return 0;
  });
  // Returns copies made under the lock, so the checks below can index the result without holding
  // the mutex.
  auto record_events = [&](const std::string& name) {
    std::lock_guard<std::mutex> guard(events_mutex);
    std::vector<Event> out;
    for (const Event& e : events) {
      if (e.name == name) out.push_back(e);
    }
    return out;
  };
  std::atomic<bool> stop{false};
  // Plays the part of a record loop: it reads a frame and pushes it into the device, and when no
  // frame is ready it sleeps 5 ms instead of spinning. It uses source and device by reference, so
  // both must outlive the join.
  std::thread feeder([&] {
    app_source_frame frame;
    while (!stop) {
      if (app_source_video_read(source.get(), &frame) > 0) {
        (void)device->PushRecordFrame(&frame, 0, 1);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  });
  ASSERT_TRUE(WaitUntil([&] { return !record_events("RecordPlayOK").empty(); }));
  const int64_t first_id = record_events("RecordPlayOK")[0].a;
  EXPECT_GT(first_id, 2026);
  EXPECT_EQ(record_events("RecordPlayOK")[0].c, 0);
  // Decides from the centre pixel alone. For 640 × 360 that is pixel 180 × 640 + 320 = 115520,
  // four bytes each. A red near 0x20 together with a green near 0x30 counts as no video yet, as
  // does pure black; the alpha must be 255. For example (0x22, 0x33) is within 8 of both and is
  // refused. The size must match exactly, so a texture of the old layout fails as well.
  auto shows_video = [&](int64_t id, size_t width, size_t height) {
    const engine::PixelBuffer* frame = engine_->texture_source()->CopyFrame(id, width, height);
    if (frame == nullptr || frame->width != width || frame->height != height) return false;
    const uint8_t* centre = frame->buffer + (height / 2 * width + width / 2) * 4;
    return !(std::abs(centre[0] - 0x20) < 8 && std::abs(centre[1] - 0x30) < 8) && centre[3] == 255 &&
           (centre[0] | centre[1] | centre[2]) != 0;
  };
  EXPECT_TRUE(WaitUntil([&] { return shows_video(first_id, kCellWidth, kCellHeight); }));

  layouts.SetLayoutType(1, 0);  // one cell: the whole canvas
  ASSERT_TRUE(WaitUntil([&] { return !record_events("RecordModeTextureSizeChanged").empty(); }));
  // The event carries the replaced texture id in a and its successor in b. The new id must be
  // larger, which shows that the cell got a new texture rather than a resized old one.
  const Event resized = record_events("RecordModeTextureSizeChanged")[0];
  EXPECT_EQ(resized.a, first_id);
  EXPECT_GT(resized.b, first_id);
  EXPECT_EQ(resized.c, 0);
  EXPECT_TRUE(WaitUntil([&] { return shows_video(resized.b, kCanvasWidth, kCanvasHeight); }));
  if (const engine::PixelBuffer* frame = engine_->texture_source()->CopyFrame(resized.b, kCanvasWidth, kCanvasHeight)) {
    SaveShot(std::vector<uint8_t>(frame->buffer, frame->buffer + frame->width * frame->height * 4),
             static_cast<int>(frame->width), static_cast<int>(frame->height), "record_cell_one_cell_layout.png");
  }
  // From here no new frame can arrive, so the picture expected after the bounds are restored can
  // only be one that the device kept. The join also has to come before the source and the device
  // go away.
  stop = true;
  feeder.join();
  // Bounds outside 1..16384 give no picture (and a size of 0 × 0); valid ones again the last.
  obs_sceneitem_t* item = layouts.FindSceneItemBySource(device->renderTarget(1, 0).source, -1);
  ASSERT_NE(item, nullptr);
  vec2 kept;
  obs_sceneitem_get_bounds(item, &kept);
  // One value below and one above the limits: 0.5 is less than 1 and 20000 is more than 16384.
  // Each pull must return null and leave pixelsSize at 0, so no stale buffer size survives an
  // invalid cell.
  for (const vec2& invalid : {vec2{{{0.5f, 720.0f}}}, vec2{{{20000.0f, 100.0f}}}}) {
    obs_sceneitem_set_bounds(item, &invalid);
    EXPECT_EQ(engine_->texture_source()->CopyFrame(resized.b, kCanvasWidth, kCanvasHeight), nullptr) << invalid.x;
    EXPECT_EQ(device->renderTarget(1, 0).pixelsSize, 0u);
  }
  obs_sceneitem_set_bounds(item, &kept);
  obs_sceneitem_release(item);
  EXPECT_TRUE(shows_video(resized.b, kCanvasWidth, kCanvasHeight));
  app_source_destroy(source.get());
  device.reset();
  layouts.SetLayoutType(1, 1);
  layouts.UpdateCurrMode(0);
  p2p_client_destroy(handle);
}

// Live sound through the loop: the output opens at the stream's rate, follows a type
// change from 7 to 12 (camsim's control line) to 16000 Hz, and the volume request
// points the output at the live volume.
TEST_F(LivePlayTest, LiveSoundFollowsATypeChangeToSixteenKilohertz) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {CameraFixture("CAM4")}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const int64_t handle = Connect(*camsim, "CAM4", kStartVideo);
  // Requests the sound as a stream of its own beside the video; the queue is expected to open at
  // 8000 Hz for it.
  Send(handle, p2p::wire::encodeCommand(p2p::wire::kRequestCgi, "audiostream.cgi?streamid=7&"));
  engine::EncodableMap info{{EncodableValue("clientPtr"), EncodableValue(handle)},
                            {EncodableValue("id"), EncodableValue("CAM4")}};
  Call("updateDeviceInfo", EncodableValue(info));
  Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{EncodableValue(0)}),
                                 EncodableValue(int64_t{-1})});
  ASSERT_TRUE(WaitForEvent(handle, "LivePlayOK"));
  Call("switchAudio", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(true)});
  // An unknown handle gives an empty weak_ptr, and a player of another type fails the cast; both
  // end as null and stop at the assertion. The raw pointer owns nothing: it holds only while the
  // plugin keeps the player, so it is used before the client is destroyed.
  auto* device = dynamic_cast<device_player::RUVDevice*>((*devices_)[handle].lock().get());
  ASSERT_NE(device, nullptr);
  // Reads the flag and the rate under the queue's own lock, so they belong together. An inactive
  // queue reads as 0, which matches neither 8000 nor 16000 and keeps the waits going.
  auto live_rate = [&] {
    std::lock_guard<std::mutex> guard(device->liveQueue().mutex);
    return device->liveQueue().active ? device->liveQueue().sampleRate : 0;
  };
  EXPECT_TRUE(WaitUntil([&] { return live_rate() == 8000 && device_player::PortAudioUsers() == 1; }));
  // Changes the type inside the running stream, without a new request from the client, so the
  // reopening has to be triggered by the frames themselves.
  ASSERT_TRUE(camsim->control({{"cmd", "set_sound_type"}, {"device", "CAM4"}, {"values", {{"type", 12}}}}));
  EXPECT_TRUE(WaitUntil([&] { return live_rate() == 16000; })) << "the output reopened at 16000 Hz";
  EXPECT_TRUE(device->audioOnOf(0));
  Call("setAudioVolume", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(50)});
  EXPECT_FLOAT_EQ(device->audioVolumeOf(0), 0.5f);
  // An exact comparison works because 0.5 has an exact binary form. It reads through the queue's
  // volume pointer, so it checks what the output uses and not just the device's stored value.
  EXPECT_EQ(device->liveQueue().volume->load(), 0.5f);
  Call("switchAudio", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(false)});
  EXPECT_TRUE(WaitUntil([&] { return device_player::PortAudioUsers() == 0; })) << "sound off closes the output";
  Call("quitLivePlay", EncodableList{EncodableValue(handle)});
  ASSERT_TRUE(WaitForEvent(handle, "LiveModeTextureSizeChanged"));
  p2p_client_destroy(handle);
}

// The camera's live tone through the live loop to the sound card, for G.711 and IMA
// ADPCM, and "setAudioVolume" 50 halving its level.
TEST_F(LivePlayTest, LiveSoundReachesTheSoundCardAndFollowsTheVolume) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {CameraFixture("CAM5")}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const int64_t handle = Connect(*camsim, "CAM5", kStartVideo);
  engine::EncodableMap info{{EncodableValue("clientPtr"), EncodableValue(handle)},
                            {EncodableValue("id"), EncodableValue("CAM5")}};
  Call("updateDeviceInfo", EncodableValue(info));
  Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{EncodableValue(0)}),
                                 EncodableValue(int64_t{-1})});
  ASSERT_TRUE(WaitForEvent(handle, "LivePlayOK"));
  Call("switchAudio", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(true)});
  double level[3] = {};
  const char* streams[3] = {"audiostream.cgi?streamid=7&", "audiostream.cgi?streamid=1&adpcm_ver=1&",
                            "audiostream.cgi?streamid=7&"};
  // Runs 0 and 2 use the same codec, so their ratio shows the volume alone; run 1 checks the ADPCM
  // path by its frequency. The volume changes before the request of run 2, and the pump lets sound
  // from the previous run drain before the recording is cleared.
  for (int run = 0; run < 3; ++run) {
    if (run == 2) Call("setAudioVolume", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(50)});
    Send(handle, p2p::wire::encodeCommand(p2p::wire::kRequestCgi, streams[run]));
    Pump(1500);  // the tone sounds for half of every second
    soundDevice_->clearRecording();
    Pump(2000);
    const auto recorded = soundDevice_->recorded();
    const double hz = testsupport::ToneFrequency(recorded, testsupport::JackSoundFixture::kRate);
    level[run] = testsupport::ToneLevel(recorded);
    std::printf("live %s: %.1f Hz, level %.4f\n", streams[run], hz, level[run]);
    EXPECT_NEAR(hz, 440, 30) << streams[run];  // live trims under load add a few crossings
  }
  // A level of 0.20 in run 0 and 0.10 in run 2 gives 0.5; ratios from 0.43 to 0.57 pass.
  EXPECT_NEAR(level[2] / level[0], 0.5, 0.07) << "volume 50";
  Call("quitLivePlay", EncodableList{EncodableValue(handle)});
  ASSERT_TRUE(WaitForEvent(handle, "LiveModeTextureSizeChanged"));
  p2p_client_destroy(handle);
}

// The sound of an interleaved NVR replay on the sound card: pausing the slot that shows
// the sound's channel silences it and resuming brings it back, "setAudioVolume" 50 in
// record mode halves it, and switching the sound off silences it. camsim's card sound is
// a quiet square wave, so the loud-part floor is low.
TEST_F(LivePlayTest, NvrReplaySoundFollowsPauseVolumeAndSwitch) {
  // The card file of channel 2 starts at the same time that recordPlay asks for below; the two
  // must be changed together.
  const nlohmann::json nvr = {
      {"id", "NVRS"}, {"kind", "nvr"}, {"password", "pw"},
      {"channels", {{{"chn", 2}, {"card", {{"files", {{{"start", "20261217100000"}, {"frames", 900}, {"sound", true}}}}}}}}}};
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {nvr}}}, &error);
  ASSERT_TRUE(camsim) << error;
  // The empty start message means no live stream is requested, so whatever the sound card hears
  // comes from the replay.
  const int64_t handle = Connect(*camsim, "NVRS", "");
  engine::EncodableMap info{{EncodableValue("clientPtr"), EncodableValue(handle)},
                            {EncodableValue("id"), EncodableValue("NVRS")}, {EncodableValue("isNvr"), EncodableValue("1")}};
  Call("updateDeviceInfo", EncodableValue(info));
  Send(handle, p2p::wire::encodeCommand(p2p::wire::kRequestNvrJson,
                                        R"({"pb_ctrl":{"chns":4,"pause":0,"speed":1,"ptime":[],"pindex":0}})"));
  Call("switchAudio", EncodableList{EncodableValue(handle), EncodableValue(1), EncodableValue(true), EncodableValue(2)});
  // One byte per slot, lowest first: clearing the low byte and adding 2 gives 0xFFFFFFFFFFFFFF02,
  // so slot 0 holds channel 2 and the seven other bytes stay 0xFF.
  const int64_t slotMap = static_cast<int64_t>(~uint64_t{0xFF} | uint64_t{2});  // slot 0 shows channel 2
  ASSERT_EQ(Call("recordPlay", EncodableList{EncodableValue(handle), EncodableValue(slotMap), EncodableValue(2),
                                             EncodableValue(3), EncodableValue(11), EncodableValue("20261217100000")}),
            EncodableValue(true));
  constexpr float kFloor = 0.0002f;
  // Waits until the last change has taken effect, then measures a fresh 1.5 s. The settling time
  // keeps sound from before a pause or a switch out of the recording, since the silent cases are
  // compared with exactly 0.0.
  auto level = [&](int settleMs) {
    Pump(settleMs);
    soundDevice_->clearRecording();
    Pump(1500);
    return testsupport::ToneLevel(soundDevice_->recorded(), kFloor);
  };
  const auto pause = [&](bool paused) {
    Call("setPause", EncodableList{EncodableValue(handle), EncodableValue(1), EncodableValue(paused), EncodableValue(0)});
  };
  // The reference for the ratios below. It must be above zero, or the later divisions and the
  // checks for silence would prove nothing.
  const double playing = level(2000);
  std::printf("NVR replay sound: level %.5f\n", playing);
  ASSERT_GT(playing, 0.0) << "the replay's sound reached the sound card";
  pause(true);
  EXPECT_EQ(level(300), 0.0) << "the paused slot shows the sound's channel";
  pause(false);
  EXPECT_NEAR(level(500) / playing, 1.0, 0.15) << "resumed";
  Call("setAudioVolume", EncodableList{EncodableValue(handle), EncodableValue(1), EncodableValue(50)});
  const double half = level(300);
  std::printf("NVR replay sound at volume 50: level %.5f\n", half);
  EXPECT_NEAR(half / playing, 0.5, 0.1) << "volume 50";
  Call("switchAudio", EncodableList{EncodableValue(handle), EncodableValue(1), EncodableValue(false), EncodableValue(2)});
  EXPECT_EQ(level(300), 0.0) << "sound off";
  Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})});
  p2p_client_destroy(handle);
}

}  // namespace
}  // namespace livetest
