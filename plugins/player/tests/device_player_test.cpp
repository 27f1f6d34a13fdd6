// The device player's state and controls without a compositor: defaults, the
// description, pause masks and NVR slots, volumes, speeds, zoom, the recording
// switch, callbacks, the snapshot file names and the JPEG writer's rules.
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>

#include "device_player/audio_output_queue.h"
#include "device_player/jpeg_writer.h"
#include "device_player/ruv_device.h"
#include "device_player/snapshot_path.h"
#include "record_bytes.h"

namespace deviceplayertest {
namespace {

using device_player::RUVDevice;
namespace fs = std::filesystem;

// Drives an RUVDevice and its helper functions directly and reads the outcome through value
// accessors, with no picture or sound output. Most device tests use a handle that has no client
// behind it, so they cover state changes and refusals rather than playback. Modes run from 0 to 2
// and channels from 0 to 15, and many cases probe the first value outside those ranges. The last
// tests leave the device aside and check the sound queue, the snapshot paths and the JPEG files,
// which are read back with ffprobe.
player::StringMap Nvr() { return {{"id", "NVR1"}, {"isNvr", "1"}}; }

TEST(DevicePlayerState, ANewDeviceHasTheDefaultsOfItsTables) {
  RUVDevice d(7);
  EXPECT_EQ(d.clientHandle(), 7);
  for (int mode = 0; mode < 3; ++mode) {
    EXPECT_FLOAT_EQ(d.audioVolumeOf(mode), 1.0f);
    EXPECT_FALSE(d.audioOnOf(mode));
    EXPECT_EQ(d.audioChannelOf(mode), -1);
    EXPECT_TRUE(d.modeFrameHookOf(mode));
    for (int c = 0; c < 16; ++c) {
      device_player::RenderTarget& t = d.renderTarget(mode, c);
      EXPECT_TRUE(t.renderToBuffer && t.mutexReady);
      EXPECT_FALSE(t.bound || t.cachedItem);
      EXPECT_EQ(t.textureId, 0);
    }
  }
  EXPECT_DOUBLE_EQ(d.recordSpeedValue(), 1.0);
  EXPECT_DOUBLE_EQ(d.cloudSpeedValue(), 1.0);
  EXPECT_EQ(d.deviceAudioRateValue(), 8000);
  EXPECT_EQ(d.talkSampleRateValue(), 8000);
  EXPECT_EQ(d.cloudFpsValue(), 15);
  EXPECT_TRUE(d.talkG711Value());
  // All bits set means that each of the eight slot bytes is 0xFF, the value of a slot that is not
  // paused.
  EXPECT_EQ(d.nvrSlotPauseValue(), ~uint64_t{0});
  EXPECT_EQ(d.liveChannelMaskValue(), -1);
  EXPECT_TRUE(d.GetLivePositions().empty());
  d.QuitLivePlay(-1, 0);  // nothing plays: resets the live cells and returns
  EXPECT_FALSE(d.liveTaskRunning());
}

TEST(DevicePlayerState, LivePlayWithoutASourceStartsNothingAndSendsNothing) {
  RUVDevice d(987654);  // no client handle of that number
  int events = 0;
  EXPECT_EQ(d.LivePlay(
                {}, [&](const std::string&, int64_t, int64_t, int32_t, int32_t) { return ++events; }, -1),
            0);
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(d.liveTaskRunning());
  EXPECT_EQ(d.liveChannelMaskValue(), -1) << "a negative mask keeps the old one";
  EXPECT_TRUE(d.GetLivePositions().empty()) << "an empty list keeps the old one";
  // The mask and the positions are stored although no source is found and the callback is null, so
  // the return value 0 does not mean that nothing changed.
  EXPECT_EQ(d.LivePlay({4, 7}, nullptr, 5), 0);
  EXPECT_EQ(d.liveChannelMaskValue(), 5);
  EXPECT_EQ(d.GetLivePositions(), (std::vector<int32_t>{4, 7}));
}

TEST(DevicePlayerState, DescriptionAndNvrRecordFiles) {
  RUVDevice d(1);
  // "TRUE" counts because text is true unless it is one of the few false words; the empty first
  // key passes the choice on to this one.
  d.UpdateDeviceInfo({{"id", "CAM1"}, {"audio_16k", ""}, {"support_audio16k", "TRUE"}});
  EXPECT_EQ(d.deviceAudioRateValue(), 16000);
  EXPECT_FALSE(d.isNvrDevice());
  EXPECT_EQ(d.nvrRecordFileCount(), 0u);
  // "0" is a value, so it settles the rate at 8000 and the "1" in the second key is never looked
  // at.
  d.UpdateDeviceInfo({{"id", "CAM1"}, {"audio_16k", "0"}, {"support_audio16k", "1"}, {"isNvr", "true"}});
  EXPECT_EQ(d.deviceAudioRateValue(), 8000) << "the second key is read only when the first is empty";
  EXPECT_FALSE(d.isNvrDevice()) << "only \"1\" makes an NVR";
  d.UpdateDeviceInfo(Nvr());
  EXPECT_TRUE(d.isNvrDevice());
  EXPECT_EQ(d.nvrRecordFileCount(), 16u);
  EXPECT_EQ(d.GetDeviceInfoValue("id", "-"), "NVR1");
}

TEST(DevicePlayerState, PauseMasksAndNvrSlots) {
  struct Case {
    int32_t mode;
    int32_t recordType;
    bool paused;
    int32_t index;
    uint64_t liveMask;
    uint64_t recordMask;
    uint64_t cloudMask;
    uint64_t slotWord;
  };
  constexpr uint64_t kFree = ~uint64_t{0};
  // Index -1 addresses a whole mode: 32 bits for live, 8 for record and cloud. A single index sets
  // one bit, so 3 gives 0x8 and 15 gives 0x8000. With record type 3, mode 1 leaves the masks alone
  // and writes slot bytes instead: slot 2 is bits 16 to 23, which turn from FF to 02.
  const Case cases[] = {
      {0, 0, true, -1, 0xFFFFFFFF, 0, 0, kFree},
      {0, 0, true, 3, 0x8, 0, 0, kFree},
      {0, 0, true, 16, 0, 0, 0, kFree},  // out of range: nothing
      {1, 0, true, -1, 0, 0xFF, 0, kFree},
      {1, 0, true, 2, 0, 0x4, 0, kFree},
      {2, 0, true, -1, 0, 0, 0xFF, kFree},
      {2, 0, true, 15, 0, 0, 0x8000, kFree},
      {1, 3, true, 2, 0, 0, 0, 0xFFFFFFFFFF02FFFF},  // slot 2 holds its own index
      {1, 3, true, 9, 0, 0, 0, kFree},               // refused: slots are 0..7
      {1, 3, true, -1, 0, 0, 0, 0x0706050403020100},
      {1, 4, true, 20, 0, 0, 0, kFree},  // per-channel files: nothing here
      {5, 0, true, -1, 0, 0, 0, kFree},  // invalid mode
  };
  for (const Case& c : cases) {
    // A new device for each case keeps the masks of one row out of the next.
    RUVDevice d(1);
    d.SetRecordTypeForTest(c.recordType);
    d.SetPause(c.mode, c.paused, c.index);
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " type " << c.recordType << " index " << c.index);
    EXPECT_EQ(d.livePauseMaskValue(), c.liveMask);
    EXPECT_EQ(d.recordPauseMaskValue(), c.recordMask);
    EXPECT_EQ(d.cloudPauseMaskValue(), c.cloudMask);
    EXPECT_EQ(d.nvrSlotPauseValue(), c.slotWord);
  }
  RUVDevice d(1);
  d.SetPause(0, true, -1);
  // 0xFFFFFFFF without bit 3 (0x8) leaves 0xFFFFFFF7.
  d.SetPause(0, false, 3);
  EXPECT_EQ(d.livePauseMaskValue(), 0xFFFFFFF7u) << "resuming one channel clears its bit only";
}

TEST(DevicePlayerState, SlotBytesAreCheckedAndSetInPlace) {
  std::atomic<uint64_t> word{~uint64_t{0}};
  // Byte 2 starts at bit 16, counted from the low end, so only the third pair of hex digits from
  // the right changes.
  device_player::SetSlotByte(word, 2, 5);
  EXPECT_EQ(word.load(), 0xFFFFFFFFFF05FFFFu);
  EXPECT_EQ(device_player::GetSlotByte(word.load(), 2), 5);
  EXPECT_EQ(device_player::GetSlotByte(word.load(), 7), 0xFF);
  device_player::SetSlotByte(word, 8, 1);  // no exception, nothing changed
  EXPECT_EQ(word.load(), 0xFFFFFFFFFF05FFFFu);
  // An index out of range reads as 0xFF, the same as a free slot, so a caller cannot tell the two
  // apart by the value.
  EXPECT_EQ(device_player::GetSlotByte(word.load(), -1), 0xFF);
}

TEST(DevicePlayerState, VolumesGainSpeedsZoomAndSound) {
  RUVDevice d(1);
  // The percentage is divided by 100 and held between 0 and 1.5: 40 gives 0.4, -5 gives 0, and
  // both 150 and 200 give 1.5. The microphone gain follows the same rule.
  const std::pair<int32_t, float> volumes[] = {{200, 1.5f}, {-5, 0.0f}, {40, 0.4f}, {150, 1.5f}};
  for (const auto& [percent, volume] : volumes) {
    d.SetAudioVolume(1, percent, -1);
    EXPECT_FLOAT_EQ(d.audioVolumeOf(1), volume) << percent;
    d.SetAudioInputVolume(percent);
    EXPECT_FLOAT_EQ(d.micGainValue(), volume) << percent;
  }
  d.SetAudioVolume(3, 50, -1);  // ignored
  d.SetReplaySpeed(2, 2.0);
  EXPECT_DOUBLE_EQ(d.cloudSpeedValue(), 1.0) << "no cloud source";
  // The three refusals have different reasons: a third argument of 11, a channel past 15, and
  // valid arguments for a cell that has no source.
  EXPECT_FALSE(d.DigitalZoom(0, 0, 11));
  EXPECT_FALSE(d.DigitalZoom(0, 16, 4));
  EXPECT_FALSE(d.DigitalZoom(0, 0, 4)) << "no source in the cell";
  d.SwitchAudio(0, true, 2);
  EXPECT_TRUE(d.audioOnOf(0));
  EXPECT_EQ(d.audioChannelOf(0), 2);
  d.SwitchAudio(4, true, 2);  // ignored
  d.SetModeFrameHook(3, false);
  // Checked over all modes, so that a write for mode 3 that landed in a neighbour's cell would
  // show.
  for (int mode = 0; mode < 3; ++mode) EXPECT_TRUE(d.modeFrameHookOf(mode));
  d.SetModeFrameHook(1, false);
  EXPECT_FALSE(d.modeFrameHookOf(1));
}

TEST(DevicePlayerState, RecordingSwitchOnCamerasAndNvrs) {
  RUVDevice camera(1);
  // A limit of 0 seconds does not mean unlimited: the writer gets the default of 1800.
  camera.SwitchRecordLive(1, 0);
  EXPECT_EQ(camera.liveRecordWriter().enabled.load(), 1);
  EXPECT_EQ(camera.liveRecordWriter().limitSeconds.load(), 1800);
  EXPECT_EQ(camera.nvrRecordMaskValue(), 0u) << "a camera only has its live file";

  RUVDevice nvr(2);
  nvr.UpdateDeviceInfo(Nvr());
  // 0x5 has bits 0 and 2 set, so channels 0 and 2 record and the other fourteen writers stay off.
  nvr.SwitchRecordLive(0x5, 0);
  for (size_t c = 0; c < 16; ++c) {
    EXPECT_EQ(nvr.nvrRecordWriter(c).enabled.load(), c == 0 || c == 2 ? 1 : 0) << c;
    if (c == 0 || c == 2) {
      EXPECT_EQ(nvr.nvrRecordWriter(c).limitSeconds.load(), 1800);
    }
  }
  // As a mask, -1 would name every channel. The call is refused as a whole, so the earlier 0x5
  // stays and channel 1 remains off.
  nvr.SwitchRecordLive(-1, 60);  // refused for the channel files
  EXPECT_EQ(nvr.nvrRecordMaskValue(), 0x5u);
  EXPECT_EQ(nvr.nvrRecordWriter(1).enabled.load(), 0);
}

TEST(DevicePlayerState, RecordCallbacksAndReplayStarts) {
  RUVDevice d(3);
  std::vector<std::string> seen;
  // With neither a record callback nor a mode callback set, the event is dropped without a call
  // through an empty function.
  d.InvokeRecordCallback("nobody", 0, 0, 0, 0);  // both empty: nothing
  EXPECT_FALSE(d.GetModeCallback(1));
  EXPECT_FALSE(d.GetModeCallback(7));
  d.playRecordFileSource(25);  // no record source: nothing starts
  d.SetRecordCallback([&](const std::string& e, int64_t a, int64_t, int32_t, int32_t) {
    seen.push_back(e + ":" + std::to_string(a));
    return 0;
  });
  d.InvokeRecordCallback("RecordPlayOK", 2027, 0, 0, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"RecordPlayOK:2027"}));
  // The flag stays false throughout, so the two true answers below come from the other arguments
  // alone.
  std::atomic<bool> stop{false};
  EXPECT_TRUE(d.CacheTaskShouldStop(2, 0, stop));
  EXPECT_FALSE(d.CacheTaskShouldStop(0, 0, stop));
  EXPECT_TRUE(d.CacheTaskShouldStop(0, 1, stop)) << "another task holds the scope";
}

TEST(DevicePlayerState, PushRefusesWhatItCannotShow) {
  RUVDevice d(4);
  app_source_frame frame;
  // The payload is filled at first so that the refusals below come from the type, the channel, the
  // mode or the null pointer, and not from an empty frame.
  frame.payload = {1, 2, 3};
  const std::pair<uint8_t, int32_t> codecs[] = {{0, 27}, {1, 27}, {3, 7}, {16, 173}, {17, 173}, {6, 0}, {7, 0}};
  for (const auto& [type, codec] : codecs) EXPECT_EQ(device_player::CodecIdOfFrameType(type), codec) << int(type);
  EXPECT_EQ(device_player::PushFlagsOfFrameType(0), 0x21u);
  EXPECT_EQ(device_player::PushFlagsOfFrameType(1), 0x01u);
  EXPECT_EQ(device_player::PushFlagsOfFrameType(16), 0x21u);
  frame.head.type = 6;  // sound: skipped with its log
  EXPECT_FALSE(d.PushRecordFrame(&frame, 0, 1));
  frame.head.type = 0;
  EXPECT_FALSE(d.PushRecordFrame(&frame, 16, 1));
  EXPECT_FALSE(d.PushRecordFrame(&frame, 0, 3));
  EXPECT_FALSE(d.PushRecordFrame(nullptr, 0, 1));
  // Type, channel and mode are valid again here, which leaves the empty payload as the only reason
  // to refuse.
  frame.payload.clear();
  EXPECT_FALSE(d.PushRecordFrame(&frame, 0, 1));
}

TEST(DevicePlayerState, TalkPacketDurations) {
  // The time is bytes / 2 samples over the rate, rounded up and held between 20 and 120 ms. 640
  // bytes at 8000 give 320 samples or 40 ms; 641 give a little more and become 41. 100 bytes would
  // last 6.25 ms and are raised to 20, while 4096 would last 256 ms and are cut to 120.
  const std::tuple<size_t, int32_t, int32_t> cases[] = {{640, 8000, 40},   {641, 8000, 41},   {100, 8000, 20},
                                                        {4096, 8000, 120}, {1280, 16000, 40}, {0, 16000, 20}};
  for (const auto& [bytes, rate, ms] : cases) {
    EXPECT_EQ(device_player::TalkPacketDurationMs(bytes, rate), ms) << bytes << " " << rate;
  }
}

TEST(LiveSoundQueue, HoldsAtMostTheLimitAndCountsMilliseconds) {
  device_player::AudioOutputQueue queue;
  const std::vector<uint8_t> block(640, 1);  // 40 ms at 8 kHz, 16-bit mono
  queue.PushLive(block.data(), block.size(), 300);
  EXPECT_EQ(queue.BufferedMs(), 0) << "no rate yet";
  // The first block was queued before the rate was known and counts as soon as the rate is set.
  queue.sampleRate = 8000;
  EXPECT_EQ(queue.BufferedMs(), 40);
  // Ten blocks would be 400 ms. Eight are still 320, above the limit of 300, so the queue drops
  // from the front until seven remain, which is 280 ms.
  for (int i = 0; i < 9; ++i) queue.PushLive(block.data(), block.size(), 300);
  EXPECT_EQ(queue.BufferedMs(), 280) << "the oldest blocks went";
  EXPECT_EQ(queue.blocks.size(), 7u);
  queue.PushLive(nullptr, 10, 300);
  queue.PushLive(block.data(), 0, 300);
  EXPECT_EQ(queue.blocks.size(), 7u);
  // The same 4480 bytes last half as long with two channels: 4480 / (8000 * 2 * 2) is 0.14
  // seconds.
  queue.channels = 2;
  EXPECT_EQ(queue.BufferedMs(), 140);
  queue.ResetLocked();
  EXPECT_TRUE(queue.blocks.empty());
  EXPECT_FALSE(queue.active);
  EXPECT_EQ(queue.sampleRate, 0);
}

TEST(SnapshotFiles, ChannelPathsBesideTheBasePath) {
  // The channel goes before the last dot of the file name, so "cam.front.png" keeps its inner dot.
  // A leading dot starts a name and not an extension, hence ".hidden_1". A backslash also ends the
  // directory part, but the path is joined again with a slash. A negative channel gives an empty
  // path.
  const std::tuple<std::string, int32_t, std::string> cases[] = {
      {"/shots/cam.front.png", 3, "/shots/cam.front_3.png"},
      {"/shots/cam.jpg", 0, "/shots/cam_0.jpg"},
      {"/shots/cam", 2, "/shots/cam_2"},
      {"/shots/.hidden", 1, "/shots/.hidden_1"},
      {"C:\\shots\\cam.front.png", 3, "C:\\shots/cam.front_3.png"},
      {"/shots/cam.png", -1, ""},
  };
  for (const auto& [path, channel, expected] : cases) {
    EXPECT_EQ(device_player::MakeChannelSnapshotPath(path, channel), expected) << path << " " << channel;
  }
}

// Runs ffprobe on the file and expects one line such as "mjpeg,32,18". A missing tool, a timeout,
// an error exit or another codec gives {0, 0}, which matches none of the expected sizes, so the
// test fails rather than skips.
std::pair<int, int> ProbeSize(const fs::path& file) {
  QProcess probe;
  probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name,width,height",
                          "-of", "csv=p=0", QString::fromStdString(file.string())});
  if (!probe.waitForFinished(20000) || probe.exitCode() != 0) return {0, 0};
  const QStringList fields = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().split(',');
  if (fields.size() != 3 || fields[0] != "mjpeg") return {0, 0};
  return {fields[1].toInt(), fields[2].toInt()};
}

TEST(JpegWriter, ScaleRuleAndFailures) {
  playertest::TempDir dir;
  std::vector<uint8_t> picture(64 * 36 * 4);
  // Four bytes make a pixel. Each fourth byte is 255 and the others vary, so the picture is not
  // one flat colour.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : i * 7);
  // Only a scale between 0 and 1 shrinks the picture: 0.5 turns 64x36 into 32x18, while 1.5 and 0
  // keep the full size. At 0.01 the sides would be 0.64 and 0.36, and each is held at 1 pixel.
  const std::tuple<float, int, int> scales[] = {{0.5f, 32, 18}, {1.5f, 64, 36}, {0.0f, 64, 36}, {0.01f, 1, 1}};
  int n = 0;
  for (const auto& [scale, width, height] : scales) {
    const fs::path file = dir.path() / ("s" + std::to_string(n++) + ".jpg");
    ASSERT_TRUE(device_player::WriteJpegFile(picture.data(), 64, 36, file.c_str(), scale, 90)) << scale;
    EXPECT_EQ(ProbeSize(file), std::make_pair(width, height)) << scale;
  }
  EXPECT_FALSE(device_player::WriteJpegFile(nullptr, 64, 36, (dir.path() / "x.jpg").c_str(), 1.0f, 90));
  EXPECT_FALSE(device_player::WriteJpegFile(picture.data(), 0, 36, (dir.path() / "x.jpg").c_str(), 1.0f, 90));
  EXPECT_FALSE(device_player::WriteJpegFile(picture.data(), 64, 36, nullptr, 1.0f, 90));
  EXPECT_FALSE(device_player::WriteJpegFile(picture.data(), 64, 36, "", 1.0f, 90));
  // The writer does not create directories, so a path below a missing one fails and leaves nothing
  // behind.
  const fs::path missing = dir.path() / "no" / "such" / "x.jpg";
  EXPECT_FALSE(device_player::WriteJpegFile(picture.data(), 64, 36, missing.c_str(), 1.0f, 90));
  EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
}  // namespace deviceplayertest
