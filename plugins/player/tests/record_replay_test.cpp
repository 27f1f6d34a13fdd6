// Card, cached and local-file replay through the plugin's method channel: camsim
// serves the card recordings over P2P, the compositor draws the record cells under
// the test display, events arrive on the record event channel, and the cache files
// are checked on disk (their "duration" attribute with getfattr).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>
#include <obs.h>

#include "basedeps/main_thread_runner.h"
#include "camsim_fixture.h"
#include "card_listing.h"
#include "channel_calls.h"
#include "compositor_plugin.h"
#include "demux_pictures.h"
#include "replay_fixture.h"
#include "device_player/ruv_device.h"
#include "engine/engine.h"
#include "engine/event_stream.h"
#include "fake_sound.h"
#include "p2p/command_wire.h"
#include "p2p/p2p_client.h"
#include "plugin/desk_player_plugin.h"
#include "media/record_file_reader.h"
#include "plugin/file_attributes.h"
#include "qt_main_thread_runner.h"
#include "record_bytes.h"
#include "scene/video_layout_manager.h"

namespace replaytest {
namespace {

using engine::EncodableList;
using engine::EncodableValue;
using playertest::Pump;
using playertest::WaitUntil;
namespace fs = std::filesystem;

constexpr int kCellWidth = playertest::kReplayCanvasWidth / 2;
constexpr int kCellHeight = playertest::kReplayCanvasHeight / 2;

const std::string kSilent = "20261217100000_010.mp4";
const std::string kLong = "20261217102000_010.mp4";

class RecordReplayTest : public playertest::ReplayFixture {
 protected:
  static int64_t Connect(const testsupport::CamsimFixture& camsim, const std::string& device) {
    int64_t handle = 0;
    EXPECT_EQ(p2p_client_create(device.c_str(), &handle), P2P_OK);
    EXPECT_EQ(p2p_client_connect(handle, camsim.initString().c_str(), 5000), P2P_OK);
    Write(handle, p2p::wire::encodeCommand(p2p::wire::kRequestLogin, p2p::wire::encodeLogin("admin", "pw")));
    engine::EncodableMap info{{EncodableValue("clientPtr"), EncodableValue(handle)},
                              {EncodableValue("id"), EncodableValue(device)}};
    EXPECT_EQ(Call("updateDeviceInfo", EncodableValue(info)), EncodableValue(true));
    return handle;
  }
  static void Send(int64_t handle, const std::string& cgi) {
    Write(handle, p2p::wire::encodeCommand(p2p::wire::kRequestCgi, cgi));
  }
  static void Write(int64_t handle, const std::string& message) {
    EXPECT_EQ(p2p_client_write(handle, 0, message.data(), static_cast<int>(message.size())),
              static_cast<int>(message.size()));
  }
  // The sizes the card lists for a day (get_record_file.cgi), by record name.
  static std::map<std::string, int64_t> CardSizes(int64_t handle, const std::string& day) {
    return playertest::CardSizes(handle, day, 3);
  }
  // recordPlay through the channel: [handle, size, param, type, key, name].
  static EncodableValue RecordPlay(int64_t handle, int64_t size, int32_t param, int32_t type, int32_t key,
                                   const std::string& name) {
    return Call("recordPlay", EncodableList{EncodableValue(handle), EncodableValue(size), EncodableValue(param),
                                            EncodableValue(type), EncodableValue(key), EncodableValue(name)});
  }

  static int64_t RecordPageTexture() {
    return Call("renderRegisterScene2", EncodableList{EncodableValue(int32_t{1}), EncodableValue(int32_t{1}),
                                                      EncodableValue(int32_t{0}), EncodableValue(int32_t{0})})
        .LongValue();
  }
  static fs::path CacheFile(const std::string& id, const std::string& name) {
    return fs::path(player::VideoLayoutManager::GetInstance()->userDir()) / "RecordPlayVideos" / id /
           name.substr(0, 8) / (name + ".kq");
  }
  // The "duration" attribute as getfattr reads it (when installed), else as the
  // attribute store reads it.
  static std::string DurationAttribute(const fs::path& file) {
    QProcess getfattr;
    getfattr.start("getfattr", {"--only-values", "-n", "user.duration", QString::fromStdString(file.string())});
    if (getfattr.waitForFinished(10000) && getfattr.exitCode() == 0) {
      return QString::fromUtf8(getfattr.readAllStandardOutput()).trimmed().toStdString();
    }
    std::string value;
    EXPECT_EQ(player::ReadFileAttribute(file.string(), "duration", value), player::FileAttributeCode::ok);
    return value;
  }
  // The frame numbers and payloads of a recording file in order, from its first key frame.
  using Frames = std::vector<std::pair<uint32_t, std::vector<uint8_t>>>;
  static Frames Payloads(const fs::path& file) {
    Frames payloads;
    app_source_file* reader = app_source_file_create(file.string().c_str());
    if (reader == nullptr) return payloads;
    app_source_frame frame;
    for (int read = 0; (read = app_source_file_read(reader, nullptr, nullptr, &frame)) >= 0;) {
      if (read == 1) payloads.emplace_back(frame.head.frameNumber, frame.payload);
    }
    app_source_file_destroy(reader);
    return payloads;
  }
  static std::vector<uint32_t> FrameNumbers(const Frames& frames) {
    std::vector<uint32_t> numbers;
    for (const auto& frame : frames) numbers.push_back(frame.first);
    return numbers;
  }
  // The same frames (their numbers shown when not).
  static void ExpectSameFrames(const Frames& got, const Frames& expected) {
    EXPECT_EQ(FrameNumbers(got), FrameNumbers(expected));
    EXPECT_TRUE(got == expected) << "payloads differ";
  }
  static void Quit(int64_t handle) {
    Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})});
  }

};

TEST_F(RecordReplayTest, ACardRecordingPlaysWhileItDownloadsAndIsCached) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {playertest::CardCamera()}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const int64_t handle = Connect(*camsim, "CAM1");
  const int64_t page = RecordPageTexture();
  ASSERT_GT(page, 0);
  std::vector<uint8_t> empty;
  ASSERT_TRUE(WaitUntil([&] {
    empty = PullCell(page);
    return !empty.empty();
  }));

  // The recording's size is what the card lists; the download sends exactly it.
  const int64_t silent_size = CardSizes(handle, "20261217")[kSilent];
  ASSERT_GT(silent_size, 0);

  Send(handle, "livestream.cgi?streamid=4&filename=" + kSilent + "&");
  ASSERT_EQ(RecordPlay(handle, silent_size, 0, 0, 0, kSilent), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFileLoadDone_" + kSilent));
  const Event done = Events(handle, "RecordFileLoadDone_" + kSilent)[0];
  EXPECT_EQ(done.a, 100);
  EXPECT_EQ(done.b, silent_size);
  EXPECT_GE(done.d, 2);  // 45 frames at 15 a second
  const fs::path cached = CacheFile("CAM1", kSilent);
  ASSERT_TRUE(fs::exists(cached)) << cached;
  EXPECT_GE(static_cast<int64_t>(fs::file_size(cached)), silent_size);
  EXPECT_EQ(DurationAttribute(cached), std::to_string(done.d));
  std::string kept;
  EXPECT_EQ(player::ReadFileAttribute(cached.string(), "kept_by_replay", kept), player::FileAttributeCode::ok)
      << "what a replay keeps is in the cache's bound";

  ASSERT_TRUE(WaitForEvent(handle, "RecordPlayOK"));
  std::vector<uint8_t> shown;
  ASSERT_TRUE(WaitUntil([&] {
    shown = PullCell(page);
    return MeanDifference(shown, empty) > 5;
  })) << "the record cell shows the recording";
  SaveShot(page, "record_cell_playing.png");
  ASSERT_TRUE(WaitForEvent(handle, "RecordFilePlayEnd_" + kSilent));
  const std::vector<Event> progress = Events(handle, "RecordFilePlayProgress_" + kSilent);
  ASSERT_GE(progress.size(), 3u);  // a key frame a second
  EXPECT_EQ(progress[0].a, 0);
  EXPECT_NEAR(progress[1].a, 1000, 100);
  EXPECT_EQ(Events(handle, "RecordFilePlayEnd_" + kSilent).size(), 1u);
  EXPECT_TRUE(Events(handle, "RecordFileNoAudio_" + kSilent).empty()) << "sound is off";

  // The complete cached copy answers at once: nothing is downloaded.
  auto& device = Device(handle);
  EXPECT_EQ(device.RecordPlay(0, silent_size, 0, 0, kSilent, nullptr), 1);
  // A shorter copy is deleted and downloaded again.
  fs::resize_file(cached, static_cast<uintmax_t>(silent_size / 2));
  events_->clear();
  Send(handle, "livestream.cgi?streamid=4&filename=" + kSilent + "&");
  ASSERT_EQ(RecordPlay(handle, silent_size, 0, 0, 0, kSilent), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFileLoadDone_" + kSilent));
  EXPECT_GE(static_cast<int64_t>(fs::file_size(cached)), silent_size);

  // The cached copy plays as type 2 from a picked second; its attribute stays.
  ASSERT_TRUE(WaitForEvent(handle, "RecordFilePlayEnd_" + kSilent));
  ASSERT_EQ(Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})}),
            EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordModeTextureSizeChanged"));
  EXPECT_EQ(Events(handle, "RecordModeTextureSizeChanged")[0].b, -1);
  // Without its "duration" attribute the cached copy gets it written.
  ASSERT_EQ(player::RemoveFileAttribute(cached.string(), "duration"), player::FileAttributeCode::ok);
  events_->clear();
  ASSERT_EQ(RecordPlay(handle, silent_size, 0, 2, 1, kSilent), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFileLoadDone_" + kSilent));
  EXPECT_EQ(Events(handle, "RecordFileLoadDone_" + kSilent)[0].d, done.d) << "written with the duration";
  EXPECT_EQ(DurationAttribute(cached), std::to_string(done.d));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFilePlayProgress_" + kSilent));
  EXPECT_EQ(Events(handle, "RecordFilePlayProgress_" + kSilent)[0].a, 0) << "the picked second is the new base";

  // After the end the replay task reads on: a new start at second 1 brings frames
  // back to it (no second task starts) and progress restarts at 0.
  ASSERT_TRUE(WaitForEvent(handle, "RecordFilePlayEnd_" + kSilent));
  events_->clear();
  ASSERT_EQ(RecordPlay(handle, silent_size, 0, 2, 1, kSilent), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFileLoadDone_" + kSilent));
  EXPECT_EQ(Events(handle, "RecordFileLoadDone_" + kSilent)[0].d, 0) << "the attribute is there: left";
  ASSERT_TRUE(WaitForEvent(handle, "RecordFilePlayProgress_" + kSilent, 2));
  EXPECT_TRUE(Events(handle, "RecordPlayOK").empty()) << "the same cell goes on";
  EXPECT_EQ(Events(handle, "RecordFilePlayProgress_" + kSilent)[0].a, 0);
  EXPECT_EQ(Events(handle, "RecordFilePlayProgress_" + kSilent)[1].a, 1000);
  ASSERT_TRUE(WaitForEvent(handle, "RecordFilePlayEnd_" + kSilent));

  ASSERT_EQ(Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})}),
            EncodableValue(true));
  EXPECT_TRUE(WaitUntil([&] { return MeanDifference(PullCell(page), empty) < 2; }, 5))
      << "the record cell is back to the empty picture";
  p2p_client_destroy(handle);
}

// The card sends at an upload limit, so that the long download still runs when the same
// request comes again however busy the machine is (at the link's speed it may end first).
TEST_F(RecordReplayTest, DownloadsRefuseASecondStartAndReportMissingSound) {
  std::string error;
  nlohmann::json camera = playertest::CardCamera();
  camera["card"]["download_kib_per_s"] = 128;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {camera}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const int64_t handle = Connect(*camsim, "CAM1");
  auto sizes = CardSizes(handle, "20261217");
  const int64_t long_size = sizes[kLong];
  ASSERT_GT(long_size, 0);
  Send(handle, "livestream.cgi?streamid=4&filename=" + kLong + "&");
  ASSERT_EQ(RecordPlay(handle, long_size, 0, 0, 0, kLong), EncodableValue(true));
  // During the download the same request only reports it.
  EXPECT_EQ(Device(handle).RecordPlay(0, long_size, 0, 0, kLong, nullptr), 1);
  ASSERT_TRUE(WaitForEvent(handle, "record_dowloading"));
  EXPECT_EQ(Events(handle, "record_dowloading")[0].a, handle);
  ASSERT_TRUE(WaitForEvent(handle, "RecordFilePlayProgress_" + kLong));

  // Pause and resume: one "LocalPauseState" each.
  Call("setPause", EncodableList{EncodableValue(handle), EncodableValue(1), EncodableValue(true), EncodableValue(-1)});
  ASSERT_TRUE(WaitForEvent(handle, "LocalPauseState"));
  Pump(300);
  Call("setPause", EncodableList{EncodableValue(handle), EncodableValue(1), EncodableValue(false), EncodableValue(-1)});
  ASSERT_TRUE(WaitForEvent(handle, "LocalPauseState", 2));
  Pump(300);
  const auto pauses = Events(handle, "LocalPauseState");
  ASSERT_EQ(pauses.size(), 2u);
  EXPECT_EQ(pauses[0].b, 1);
  EXPECT_EQ(pauses[1].b, 0);
  // Quit once the download is whole: none of its bytes is left on the channel the next
  // download reads.
  ASSERT_TRUE(WaitForEvent(handle, "RecordFileLoadDone_" + kLong));
  Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})});

  // A recording without sound played with sound on: missing sound, then the end, once each.
  events_->clear();
  Call("switchAudio", EncodableList{EncodableValue(handle), EncodableValue(1), EncodableValue(true)});
  Send(handle, "livestream.cgi?streamid=4&filename=" + kSilent + "&");
  ASSERT_EQ(RecordPlay(handle, sizes[kSilent], 0, 0, 0, kSilent), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFilePlayEnd_" + kSilent));
  Pump(500);
  std::vector<std::string> order;
  for (const Event& e : Events(handle)) {
    if (e.name == "RecordFileNoAudio_" + kSilent || e.name == "RecordFilePlayEnd_" + kSilent) order.push_back(e.name);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"RecordFileNoAudio_" + kSilent, "RecordFilePlayEnd_" + kSilent}));
  Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})});
  p2p_client_destroy(handle);
}

// A download given up in the middle: the app stops the camera, whose send buffer still
// holds a part of the file, then quits the player (or starts a time line on the other
// record channel). The next download on the session gets its own file's bytes, never
// the rest of the old one. A camera still sending when the drain's time is up fails
// the next start until its channel is quiet again.
TEST_F(RecordReplayTest, ADownloadAfterAStoppedOneReadsOnlyItsOwnFile) {
  nlohmann::json camera = playertest::CardCamera();
  camera["card"]["download_kib_per_s"] = 64;
  camera["card"]["download_queue_kib"] = 48;
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {camera}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const int64_t handle = Connect(*camsim, "CAM1");
  auto sizes = CardSizes(handle, "20261217");
  ASSERT_GT(sizes[kLong], 0);
  auto download = [&](const std::string& name) {
    Send(handle, "livestream.cgi?streamid=4&filename=" + name + "&");
    return RecordPlay(handle, sizes[name], 0, 0, 0, name);
  };
  auto downloadWhole = [&](const std::string& name) {
    events_->clear();
    EmptyReplayCaches();
    EXPECT_EQ(download(name), EncodableValue(true));
    EXPECT_TRUE(WaitForEvent(handle, "RecordFileLoadDone_" + name));
    Quit(handle);
    return Payloads(CacheFile("CAM1", name));
  };
  auto giveUp = [&](const std::string& name) {
    events_->clear();
    EmptyReplayCaches();
    ASSERT_EQ(download(name), EncodableValue(true));
    ASSERT_TRUE(WaitForEvent(handle, "RecordFilePlayProgress_" + name));
    Send(handle, "livestream.cgi?streamid=17&");
    Quit(handle);
    EXPECT_TRUE(Events(handle, "RecordFileLoadDone_" + name).empty()) << "given up before its end";
  };
  // What the files hold, from downloads with nothing before them.
  const auto silent = downloadWhole(kSilent);
  const auto longer = downloadWhole(kLong);
  ASSERT_FALSE(silent.empty());
  ASSERT_FALSE(longer.empty());

  for (const auto& [next, expected] : {std::pair{kSilent, &silent}, std::pair{kLong, &longer}}) {
    SCOPED_TRACE(next);
    giveUp(kLong);
    ExpectSameFrames(downloadWhole(next), *expected);
  }

  // A time line started over a card file that still downloads, with no stop between
  // (the camera ends the download and still sends what it queued): the download's
  // channel is read empty beside the time line, and the next download reads its own file.
  events_->clear();
  EmptyReplayCaches();
  ASSERT_EQ(download(kLong), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFilePlayProgress_" + kLong));
  const std::string timeline = "20261217100000";
  Send(handle, "livestream.cgi?streamid=5&recch=3&key=79&framenum=0&ntsamp=1797501600&");
  ASSERT_EQ(RecordPlay(handle, 0, 3 + 256, 1, 79, timeline), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFileLoadDone_" + timeline));
  Quit(handle);
  ExpectSameFrames(downloadWhole(kSilent), silent);

  // A drain whose time is up before it could see the camera quiet: as a camera that
  // still sends when the time is up.
  Device(handle).SetChannelDrainLimitsForTest({.quietMs = 400, .totalMs = 300});
  giveUp(kLong);
  Device(handle).SetChannelDrainLimitsForTest({});
  EXPECT_EQ(download(kSilent), EncodableValue(false)) << "the channel may still carry the old file";
  Send(handle, "livestream.cgi?streamid=17&");
  // The refused start's drain reads both away; a start after it reads its own file.
  Quit(handle);
  ExpectSameFrames(downloadWhole(kSilent), silent);
  p2p_client_destroy(handle);
}

TEST_F(RecordReplayTest, ATimeLineIsCachedWhenPlayedFromItsStart) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {playertest::CardCamera()}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const int64_t handle = Connect(*camsim, "CAM1");
  const std::string name = "20261217100000";
  // ntsamp: the recording's start on the device clock.
  const std::string start = "livestream.cgi?streamid=5&recch=2&key=77&framenum=5&ntsamp=1797501600&";
  Send(handle, start);
  ASSERT_EQ(RecordPlay(handle, 0, 2, 1, 77, name), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFileLoadDone_" + name));
  EXPECT_EQ(Events(handle, "RecordFileLoadDone_" + name)[0].a, 1);
  const fs::path cached = CacheFile("CAM1", name);
  EXPECT_TRUE(fs::exists(cached));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFilePlayProgress_" + name));
  // Frame 5 is no key frame: the picture starts at the next key frame, frame 15,
  // 10 frames after the start of the stream.
  EXPECT_NEAR(Events(handle, "RecordFilePlayProgress_" + name)[0].a, 667, 10);
  Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})});

  // Played from a picked position (256 added): not cached.
  fs::remove(cached);
  events_->clear();
  Send(handle, "livestream.cgi?streamid=5&recch=3&key=78&framenum=0&ntsamp=1797501600&");
  ASSERT_EQ(RecordPlay(handle, 0, 3 + 256, 1, 78, name), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFileLoadDone_" + name));
  EXPECT_EQ(Events(handle, "RecordFileLoadDone_" + name)[0].a, -1);
  EXPECT_FALSE(fs::exists(cached));
  Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})});
  p2p_client_destroy(handle);
}

// A start while a time line plays puts a new source under the playing replay: its first
// empty reads (before the device sends) are no end of the recording. A replay paused
// and then quit, as the app stops one, starts unpaused the next time.
TEST_F(RecordReplayTest, ARestartOverAPlayingTimeLineIsNoEndAndAQuitDropsThePause) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {playertest::CardCamera()}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const int64_t handle = Connect(*camsim, "CAM1");
  const std::string name = "20261217102000";  // 20 s
  auto stream = [&](int channel, int key, int frame) {
    Send(handle, "livestream.cgi?streamid=5&recch=" + std::to_string(channel) + "&key=" + std::to_string(key) +
                     "&framenum=" + std::to_string(frame) + "&ntsamp=1797502800&");
  };
  stream(2, 77, 0);
  ASSERT_EQ(RecordPlay(handle, 0, 2, 1, 77, name), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFileLoadDone_" + name));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFilePlayProgress_" + name));

  events_->clear();
  ASSERT_EQ(RecordPlay(handle, 0, 3 + 256, 1, 78, name), EncodableValue(true));
  Pump(1000);
  EXPECT_TRUE(Events(handle, "RecordFilePlayEnd_" + name).empty()) << "the device has not sent yet";
  events_->clear();
  stream(3, 78, 150);
  EXPECT_TRUE(WaitForEvent(handle, "RecordFilePlayProgress_" + name)) << "the new stream plays";
  EXPECT_TRUE(Events(handle, "RecordFilePlayEnd_" + name).empty());

  Call("setPause", EncodableList{EncodableValue(handle), EncodableValue(int32_t{1}), EncodableValue(true),
                                 EncodableValue(int32_t{-1})});
  Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})});
  events_->clear();
  stream(2, 79, 0);
  ASSERT_EQ(RecordPlay(handle, 0, 2, 1, 79, name), EncodableValue(true));
  EXPECT_TRUE(WaitForEvent(handle, "RecordFilePlayProgress_" + name)) << "the quit left no pause behind";
  Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})});
  p2p_client_destroy(handle);
}

TEST_F(RecordReplayTest, LocalRecordingsPlayByPath) {
  playertest::TempDir dir;
  // A recording of two key frames a second apart.
  playertest::Bytes file;
  for (uint32_t i = 0; i < 30; ++i) {
    playertest::Append(file, playertest::RecordBytes({.type = static_cast<uint8_t>(i % 15 == 0 ? 0 : 1),
                                                      .time = i * 66,
                                                      .payload = {0, 0, 0, 1, 0x65, 0x88}}));
  }
  const fs::path path = dir.path() / "local.kq";
  playertest::WriteFile(path, file);
  const int64_t handle = 424242;
  auto play = [&](const std::string& p) {
    return Call("playFileByPath", EncodableList{EncodableValue(handle), EncodableValue(p), EncodableValue(false),
                                                EncodableValue(int64_t{-1})});
  };
  ASSERT_EQ(play(path.string()), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFilePlayProgress_" + path.string()));
  EXPECT_EQ(Device(handle).PlayFileByPath((dir.path() / "." / "local.kq").string(), 0, 0, nullptr), 1)
      << "the same file: only its seek and sound";
  EXPECT_EQ(play(""), EncodableValue(false));
  EXPECT_EQ(play((dir.path() / "missing.kq").string()), EncodableValue(false));
  EXPECT_EQ(Device(handle).PlayFileByPath((dir.path() / "missing.kq").string(), 0, 0, nullptr), -2);
  Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})});
}

// The mean colour (R, G, B) of cell `index` of the record page (two by two).
std::array<double, 3> CellColour(const engine::PixelBuffer& frame, int index) {
  const int x0 = (index % 2) * kCellWidth;
  const int y0 = (index / 2) * kCellHeight;
  std::array<double, 3> sum{};
  int count = 0;
  // The middle of the cell, away from the grid lines.
  for (int y = y0 + kCellHeight / 4; y < y0 + 3 * kCellHeight / 4; ++y) {
    for (int x = x0 + kCellWidth / 4; x < x0 + 3 * kCellWidth / 4; ++x) {
      const uint8_t* p = frame.buffer + (static_cast<size_t>(y) * frame.width + static_cast<size_t>(x)) * 4;
      for (int c = 0; c < 3; ++c) sum[static_cast<size_t>(c)] += p[c];
      ++count;
    }
  }
  for (double& v : sum) v /= count;
  return sum;
}

TEST_F(RecordReplayTest, AMediaFileWithThreeVideoStreamsPlaysInThreeCells) {
  playertest::TempDir dir;
  const fs::path path = dir.path() / "three lenses.mp4";
  ASSERT_TRUE(playertest::MakeColourMp4(path, {0, 1, 2}, true, 8));
  const int64_t page = RecordPageTexture();
  ASSERT_GT(page, 0);
  const int64_t handle = 434343;
  ASSERT_EQ(Call("playFileByPath", EncodableList{EncodableValue(handle), EncodableValue(path.string()),
                                                 EncodableValue(false), EncodableValue(int64_t{-1})}),
            EncodableValue(true));
  // Red, green and blue in cells 0, 1 and 2.
  const std::array<std::array<double, 3>, 3> expected{{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}};
  std::array<std::array<double, 3>, 3> seen{};
  const bool shown = WaitUntil([&] {
    (void)PullCell(page);
    const engine::PixelBuffer* frame = engine_->texture_source()->CopyFrame(page, kCanvasWidth, kCanvasHeight);
    if (frame == nullptr || frame->width != static_cast<size_t>(kCanvasWidth)) return false;
    bool all = true;
    for (int cell = 0; cell < 3; ++cell) {
      seen[static_cast<size_t>(cell)] = CellColour(*frame, cell);
      for (int c = 0; c < 3; ++c) {
        all = all && std::abs(seen[static_cast<size_t>(cell)][static_cast<size_t>(c)] -
                              expected[static_cast<size_t>(cell)][static_cast<size_t>(c)]) < 40;
      }
    }
    return all;
  }, 20);
  EXPECT_TRUE(shown) << "cells: " << seen[0][0] << "," << seen[0][1] << "," << seen[0][2] << " / " << seen[1][0]
                     << "," << seen[1][1] << "," << seen[1][2] << " / " << seen[2][0] << "," << seen[2][1] << ","
                     << seen[2][2];
  SaveShot(page, "media_file_three_cells.png");
  Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})});
}

// A cell's own texture, pulled as a view does (on each frame notice and in between),
// hands out whole pictures only: never a blank one before the first picture or
// between two. A file at half the compositor's rate leaves ticks without a new
// picture, where a cell drawn before the compositor took the source's picture came
// out blank.
TEST_F(RecordReplayTest, ACellTextureHandsOutWholePicturesOnly) {
  playertest::TempDir dir;
  const fs::path path = dir.path() / "pattern.mp4";
  ASSERT_TRUE(playertest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=7.5", "-t", "8", "-c:v",
                                     "libx264", "-pix_fmt", "yuv420p", QString::fromStdString(path.string())}));
  Call("updateCurrMode", EncodableList{EncodableValue(int32_t{1})});
  Call("setLayoutType", EncodableList{EncodableValue(int32_t{1}), EncodableValue(int32_t{4})});  // nine cells
  Call("setPageId", EncodableList{EncodableValue(int32_t{1}), EncodableValue(int32_t{4}), EncodableValue(int32_t{0})});
  const int64_t handle = 454545;
  ASSERT_EQ(Call("playFileByPath", EncodableList{EncodableValue(handle), EncodableValue(path.string()),
                                                 EncodableValue(false), EncodableValue(int64_t{-1})}),
            EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordPlayOK"));
  const int64_t cell = Events(handle, "RecordPlayOK").front().a;
  int pulls = 0;
  int blank = 0;
  int coloured = 0;
  auto pull = [&] {
    const engine::PixelBuffer* frame = engine_->texture_source()->CopyFrame(cell, 213, 120);
    if (frame == nullptr || frame->buffer == nullptr) return;
    ++pulls;
    bool whole = true;
    bool colour = false;
    for (size_t i = 0; i < frame->width * frame->height; i += 7) {
      const uint8_t* p = frame->buffer + i * 4;
      whole = whole && p[3] == 255;
      colour = colour || p[0] > 100 || p[1] > 100 || p[2] > 100;
    }
    if (!whole) ++blank;
    if (colour) ++coloured;
  };
  const int subscription = engine_->texture_source()->Subscribe(cell, pull);
  for (int i = 0; i < 150; ++i) {
    Pump(20);
    pull();
  }
  engine_->texture_source()->Unsubscribe(subscription);
  Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})});
  Call("setLayoutType", EncodableList{EncodableValue(int32_t{1}), EncodableValue(int32_t{1})});
  Call("updateCurrMode", EncodableList{EncodableValue(int32_t{0})});
  EXPECT_GT(pulls, 100);
  EXPECT_EQ(blank, 0) << "of " << pulls << " pictures handed out";
  EXPECT_GT(coloured, pulls / 2) << "the test pattern shows";
}

// The compositor's ticks held back (the graphics context held on this thread, which
// the render thread must enter for every tick): a cell's first picture, and the first
// picture after a seek, reach its texture all the same. The file has no B-frames, as
// the cameras' streams (a decoder that reorders would hand out a frame from before
// the seek first).
TEST_F(RecordReplayTest, ACellsFirstPictureAndTheFirstAfterASeekNeedNoCompositorTick) {
  playertest::TempDir dir;
  const fs::path path = dir.path() / "red-then-blue.mp4";
  ASSERT_TRUE(playertest::RunFfmpeg(
      {"-f", "lavfi", "-i", "color=c=red:s=640x360:r=15:d=6", "-f", "lavfi", "-i", "color=c=blue:s=640x360:r=15:d=6",
       "-filter_complex", "[0:v][1:v]concat=n=2:v=1[v]", "-map", "[v]", "-c:v", "libx264", "-g", "15", "-bf", "0",
       "-pix_fmt", "yuv420p", QString::fromStdString(path.string())}));
  std::atomic<int> ticks{0};
  auto count_tick = [](void* counter, uint32_t, uint32_t) { static_cast<std::atomic<int>*>(counter)->fetch_add(1); };
  obs_add_main_render_callback(count_tick, &ticks);
  // Red or blue in the middle of the cell's newest picture; 0 while it shows neither.
  auto colour_of = [](int64_t cell) -> char {
    const engine::PixelBuffer* frame = engine_->texture_source()->CopyFrame(cell, 320, 180);
    if (frame == nullptr || frame->buffer == nullptr || frame->width == 0 || frame->height == 0) return 0;
    const uint8_t* p = frame->buffer + ((frame->height / 2) * frame->width + frame->width / 2) * 4;
    if (p[0] > 150 && p[2] < 90) return 'r';
    if (p[2] > 150 && p[0] < 90) return 'b';
    return 0;
  };
  const int64_t handle = 565656;
  int64_t cell = -1;
  obs_enter_graphics();
  const int ticks_held = ticks.load();
  ASSERT_EQ(Call("playFileByPath", EncodableList{EncodableValue(handle), EncodableValue(path.string()),
                                                 EncodableValue(false), EncodableValue(int64_t{-1})}),
            EncodableValue(true));
  const bool bound = WaitForEvent(handle, "RecordPlayOK", 1, 10);
  if (bound) cell = Events(handle, "RecordPlayOK").front().a;
  const bool first_shown = bound && WaitUntil([&] { return colour_of(cell) == 'r'; }, 10);
  const int ticks_first = ticks.load() - ticks_held;
  obs_leave_graphics();
  ASSERT_TRUE(bound);
  EXPECT_TRUE(first_shown) << "the first picture came without a tick";
  EXPECT_EQ(ticks_first, 0);

  Pump(500);  // played on the ticks for a while
  EXPECT_EQ(colour_of(cell), 'r');
  obs_enter_graphics();
  const int ticks_before_seek = ticks.load();
  ASSERT_EQ(Call("playFileByPath", EncodableList{EncodableValue(handle), EncodableValue(path.string()),
                                                 EncodableValue(false), EncodableValue(int64_t{8})}),
            EncodableValue(true));
  const bool seek_shown = WaitUntil([&] { return colour_of(cell) == 'b'; }, 10);
  const int ticks_seek = ticks.load() - ticks_before_seek;
  obs_leave_graphics();
  EXPECT_TRUE(seek_shown) << "the picture after the seek came without a tick";
  EXPECT_EQ(ticks_seek, 0);

  Pump(300);
  EXPECT_EQ(colour_of(cell), 'b') << "the ticks go on from the seek";
  obs_remove_main_render_callback(count_tick, &ticks);
  Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})});
}

// An NVR whose channel cameras 2 and 5 (and, on NVR2, 20) have 10 s recordings.
nlohmann::json NvrFixture(const std::string& id, std::vector<int> channels) {
  nlohmann::json cameras = nlohmann::json::array();
  for (int chn : channels) {
    cameras.push_back({{"chn", chn}, {"card", {{"files", {{{"start", "20261217100000"}, {"frames", 150}}}}}}});
  }
  return {{"id", id}, {"kind", "nvr"}, {"password", "pw"}, {"channels", cameras}};
}

// Eight slot bytes, slot 0 first; the rest free.
int64_t SlotMap(std::vector<uint8_t> channels) {
  uint64_t map = ~uint64_t{0};
  for (size_t k = 0; k < channels.size(); ++k) {
    map &= ~(uint64_t{0xFF} << (8 * k));
    map |= uint64_t{channels[k]} << (8 * k);
  }
  return static_cast<int64_t>(map);
}

TEST_F(RecordReplayTest, AnNvrStreamShowsItsSlotsAndEndsWhenAChannelStaysUnmapped) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start(
      {{"devices", {NvrFixture("NVR1", {2, 5}), NvrFixture("NVR2", {2, 20})}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const int64_t page = RecordPageTexture();
  const std::string name = "20261217100000";
  const int64_t handle = Connect(*camsim, "NVR1");
  Write(handle, p2p::wire::encodeCommand(p2p::wire::kRequestNvrJson,
                                         R"({"pb_ctrl":{"chns":36,"pause":0,"speed":1,"ptime":[],"pindex":0}})"));
  ASSERT_EQ(RecordPlay(handle, SlotMap({2, 5}), 2, 3, 11, name), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordPlayOK", 2));
  std::set<int64_t> shown;
  for (const Event& e : Events(handle, "RecordPlayOK")) shown.insert(e.c);
  EXPECT_EQ(shown, (std::set<int64_t>{2, 5}));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFilePlayProgress_" + name, 2));
  EXPECT_EQ(Events(handle, "RecordFilePlayProgress_" + name)[0].c, 2);
  EXPECT_NEAR(Events(handle, "RecordFilePlayProgress_" + name)[1].a, 1000, 10);
  Pump(500);
  SaveShot(page, "nvr_slots_2_5.png");

  // Channel 5 leaves the map: only its cell is released; its frames then match no
  // slot, and the 30th ends the replay of every channel.
  ASSERT_EQ(Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(SlotMap({2}))}),
            EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordModeTextureSizeChanged"));
  const auto released = Events(handle, "RecordModeTextureSizeChanged");
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].c, 5);
  EXPECT_EQ(released[0].b, -1);
  ASSERT_TRUE(WaitForEvent(handle, "nvrRecordPlayBreakDown", 16, 10));
  std::set<int64_t> released_after;
  for (const Event& e : Events(handle, "RecordModeTextureSizeChanged")) released_after.insert(e.c);
  EXPECT_EQ(released_after, (std::set<int64_t>{2, 5}));
  // Channel 2's cell shows the disconnected picture (dark red).
  EXPECT_TRUE(WaitUntil([&] {
    const std::vector<uint8_t> cell = PullCell(page);
    const size_t center = (static_cast<size_t>(kCellHeight / 2) * kCellWidth + kCellWidth / 2) * 4;
    return cell.size() > center + 2 && cell[center] > cell[center + 1] + 20 && cell[center] > cell[center + 2] + 20;
  }, 5));
  SaveShot(page, "nvr_break_down.png");
  Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})});
  p2p_client_destroy(handle);

  // A frame of channel 20 ends the replay at once.
  events_->clear();
  const int64_t second = Connect(*camsim, "NVR2");
  Write(second, p2p::wire::encodeCommand(p2p::wire::kRequestNvrJson,
                                         R"({"pb_ctrl":{"chns":1048580,"pause":0,"speed":1,"ptime":[],"pindex":0}})"));
  ASSERT_EQ(RecordPlay(second, SlotMap({2}), 2, 3, 12, name), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(second, "nvrRecordPlayBreakDown", 16, 10));
  EXPECT_LE(Events(second, "RecordFilePlayProgress_" + name).size(), 1u) << "ended on its first frames";
  Call("quitRecordPlay", EncodableList{EncodableValue(second), EncodableValue(int64_t{-1})});
  p2p_client_destroy(second);
}

TEST_F(RecordReplayTest, NvrChannelFilesPlayFromTheCache) {
  const int64_t handle = 515151;
  engine::EncodableMap info{{EncodableValue("clientPtr"), EncodableValue(handle)},
                            {EncodableValue("id"), EncodableValue("NVR1")}};
  ASSERT_EQ(Call("updateDeviceInfo", EncodableValue(info)), EncodableValue(true));
  const std::string name = "20261217110000";
  const fs::path file = fs::path(player::VideoLayoutManager::GetInstance()->userDir()) / "RecordPlayVideos" /
                        "NVR1_3" / "20261217" / (name + ".kq");
  fs::create_directories(file.parent_path());
  playertest::Bytes bytes;
  for (uint32_t i = 0; i < 20; ++i) {
    playertest::Append(bytes, playertest::RecordBytes({.type = static_cast<uint8_t>(i % 10 == 0 ? 0 : 1),
                                                       .time = i * 100, .payload = {0, 0, 0, 1, 0x65, 0x88}}));
  }
  playertest::WriteFile(file, bytes);
  ASSERT_EQ(RecordPlay(handle, SlotMap({3}), 3, 4, 0, name), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFilePlayEnd_" + name));
  const auto done = Events(handle, "RecordFileLoadDone_" + name);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].c, 3);
  EXPECT_EQ(done[0].d, 1) << "the missing duration attribute was written";
  const auto progress = Events(handle, "RecordFilePlayProgress_" + name);
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_EQ(progress[0].a, 0);
  EXPECT_EQ(progress[1].a, 1000);
  EXPECT_EQ(progress[1].c, 3);
  EXPECT_EQ(Events(handle, "RecordFilePlayEnd_" + name).size(), 1u);
  std::string duration;
  EXPECT_EQ(player::ReadFileAttribute(file.string(), "duration", duration), player::FileAttributeCode::ok);
  EXPECT_EQ(duration, "1");
  Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})});
}

// A device that takes the time-line start but sends nothing: after ten seconds on the
// player's clock the replay ends as broken, not as a recording at its end. Once the
// device sends again a new start plays the recording to its end.
TEST_F(RecordReplayTest, AStalledTimeLineEndsAsBrokenAndANewStartPlaysToTheEnd) {
  fakesound::FastSoundClock clock(5);
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {playertest::CardCamera()}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const int64_t handle = Connect(*camsim, "CAM1");
  const std::string name = "20261217100000";
  const std::string start = "livestream.cgi?streamid=5&recch=2&key=77&framenum=0&ntsamp=1797501600&";
  auto play = [&] {
    Send(handle, start);
    return RecordPlay(handle, 0, 2 + 256, 1, 77, name);
  };
  ASSERT_TRUE(camsim->control({{"cmd", "stall_media"}, {"device", "CAM1"}, {"state", "stall"}}));
  const int64_t asked = clock.NowMs();
  ASSERT_EQ(play(), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFileLoadBreak_" + name, 1, 10));
  const Event broken = Events(handle, "RecordFileLoadBreak_" + name)[0];
  EXPECT_GE(broken.b, 10000) << "the quiet time";
  EXPECT_GE(clock.NowMs() - asked, 10000);
  Pump(500);
  EXPECT_TRUE(Events(handle, "RecordFilePlayEnd_" + name).empty()) << "not taken as the end";
  EXPECT_TRUE(Events(handle, "RecordFileLoadDone_" + name).empty());
  EXPECT_EQ(Events(handle, "RecordFileLoadBreak_" + name).size(), 1u) << "the replay is not started again";

  // The user's stop reaches the device before it sends again, so nothing of the held
  // start is left to follow.
  Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})});
  const std::string stop = "livestream.cgi?streamid=17&";
  Send(handle, stop);
  ASSERT_TRUE(camsim->waitForLog([&](const nlohmann::json& line) { return line.value("command", "") == stop; }));
  ASSERT_TRUE(camsim->control({{"cmd", "stall_media"}, {"device", "CAM1"}, {"state", "resume"}}));
  events_->clear();
  ASSERT_EQ(play(), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFilePlayEnd_" + name, 1, 10));
  EXPECT_FALSE(Events(handle, "RecordFilePlayProgress_" + name).empty());
  EXPECT_TRUE(Events(handle, "RecordFileLoadBreak_" + name).empty());
  Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})});
  p2p_client_destroy(handle);
}

// The session closes under a card file that is still coming in (the link was taken
// down): the transfer did not complete, so the replay plays out what came and ends as
// broken, never as played to its end, and is not started again over the dead session.
TEST_F(RecordReplayTest, ASessionClosedUnderADownloadEndsItsReplayAsBroken) {
  nlohmann::json camera = playertest::CardCamera();
  camera["card"]["download_kib_per_s"] = 24;
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {camera}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const int64_t handle = Connect(*camsim, "CAM1");
  const int64_t size = CardSizes(handle, "20261217")[kLong];
  ASSERT_GT(size, 0);
  Send(handle, "livestream.cgi?streamid=4&filename=" + kLong + "&");
  ASSERT_EQ(RecordPlay(handle, size, 0, 0, 0, kLong), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFilePlayProgress_" + kLong));
  ASSERT_TRUE(camsim->control({{"cmd", "close_sessions"}, {"device", "CAM1"}}));
  ASSERT_TRUE(WaitUntil([&] {
    return !Events(handle, "RecordFileLoadBreak_" + kLong).empty() || !Events(handle, "RecordFilePlayEnd_" + kLong).empty();
  }, 10));
  Pump(500);
  EXPECT_TRUE(Events(handle, "RecordFilePlayEnd_" + kLong).empty()) << "not taken as the end";
  EXPECT_TRUE(Events(handle, "RecordFileLoadDone_" + kLong).empty());
  EXPECT_EQ(Events(handle, "RecordFileLoadBreak_" + kLong).size(), 1u);
  Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})});
  p2p_client_destroy(handle);
}

// An NVR that stops sending in the middle of its replay: a paused replay waits however
// long; playing, it breaks down after ten seconds on the player's clock.
TEST_F(RecordReplayTest, AnNvrReplayThatStallsBreaksDownUnlessPaused) {
  fakesound::FastSoundClock clock(5);
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {NvrFixture("NVR1", {2, 5})}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const std::string name = "20261217100000";
  const int64_t handle = Connect(*camsim, "NVR1");
  Write(handle, p2p::wire::encodeCommand(p2p::wire::kRequestNvrJson,
                                         R"({"pb_ctrl":{"chns":36,"pause":0,"speed":1,"ptime":[],"pindex":0}})"));
  ASSERT_EQ(RecordPlay(handle, SlotMap({2, 5}), 2, 3, 11, name), EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "RecordFilePlayProgress_" + name, 2));
  auto pause = [&](bool paused) {
    Call("setPause", EncodableList{EncodableValue(handle), EncodableValue(1), EncodableValue(paused),
                                   EncodableValue(-1)});
  };
  pause(true);
  ASSERT_TRUE(camsim->control({{"cmd", "stall_media"}, {"device", "NVR1"}, {"state", "stall"}}));
  const int64_t stalled = clock.NowMs();
  ASSERT_TRUE(WaitUntil([&] { return clock.NowMs() - stalled >= 15000; }, 10));
  EXPECT_TRUE(Events(handle, "nvrRecordPlayBreakDown").empty()) << "paused";

  // Taken before the resume: the loop's last paused pass comes at most one pass earlier.
  const int64_t played = clock.NowMs();
  pause(false);
  ASSERT_TRUE(WaitForEvent(handle, "nvrRecordPlayBreakDown", 16, 10));
  EXPECT_GE(clock.NowMs() - played, 9900);
  const std::vector<Event> breakdowns = Events(handle, "nvrRecordPlayBreakDown");
  std::set<int64_t> channels;
  for (const Event& e : breakdowns) channels.insert(e.c);
  EXPECT_TRUE(channels.count(2) && channels.count(5)) << "both shown channels break down";
  EXPECT_TRUE(Events(handle, "RecordFilePlayEnd_" + name).empty());
  ASSERT_TRUE(camsim->control({{"cmd", "stall_media"}, {"device", "NVR1"}, {"state", "resume"}}));
  Call("quitRecordPlay", EncodableList{EncodableValue(handle), EncodableValue(int64_t{-1})});
  p2p_client_destroy(handle);
}

}  // namespace
}  // namespace replaytest
