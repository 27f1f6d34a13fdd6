// The shared library as the runner and the app logic see it: the registration
// entry answers on "app_player_desktop", the viewport calls answer 0 while no
// compositor runs, and the MP4 conversion is reachable by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "desk_player/desk_player_plugin_c_api.h"
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "ffmpeg_tool.h"

namespace {

using engine::EncodableValue;

TEST(PlayerPluginExports, RegistersTheChannelAndAnswersTheViewportCalls) {
  engine::Engine engine;
  DeskPlayerPluginCApiRegisterWithRegistrar(engine.GetRegistrarForPlugin("DeskPlayerPluginCApi")->ref());
  engine::MethodChannel channel(engine.app_messenger(), "app_player_desktop");
  EncodableValue answer;
  bool answered = false;
  channel.InvokeMethod("noOperation", nullptr,
                       std::make_unique<engine::MethodResultFunctions>(
                           [&](const EncodableValue& v) {
                             answer = v;
                             answered = true;
                           },
                           nullptr, nullptr));
  QElapsedTimer timer;
  timer.start();
  while (!answered && timer.elapsed() < 5000) QCoreApplication::processEvents();
  EXPECT_EQ(answer, EncodableValue(true));
  // The compositor has not started: no cell has an item to zoom, but a reset of a
  // valid cell succeeds; a bad mode is refused.
  EXPECT_EQ(AppPlayerDesktopSetSceneItemViewportTransform(0, 1, 0, 2.0, 0.1, 0.1), 0);
  EXPECT_EQ(AppPlayerDesktopSetSceneItemViewportTransform(5, 1, 0, 2.0, 0.1, 0.1), 0);
  EXPECT_EQ(AppPlayerDesktopResetSceneItemViewportTransform(0, 1, 0), 1);
  EXPECT_EQ(AppPlayerDesktopResetSceneItemViewportTransform(3, 1, 0), 0);
}

// A recording of JPEG pictures and A-law sound, written field by field (the test
// links only the shared library). Records: head, 8-byte time (time mode 0xFD), payload.
void AppendRecord(std::vector<uint8_t>& out, uint8_t type, uint32_t play_ms, const std::vector<uint8_t>& payload) {
  const auto le = [&](uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  le(0xA815AA55, 4);
  out.push_back(type);
  out.push_back(0);      // stream id
  le(0, 2);              // milliseconds
  le(play_ms, 4);        // time: play ms
  le(0, 4);              // frame number
  le(payload.size(), 4);
  out.insert(out.end(), {0, 0, 0xFD, 0, 0, 0, 0, 0});  // tag, variant, time mode, reserved, channel, codec
  le(type == 3 ? 10 : 0, 2);  // rate: 10 fps
  le(0, 2);
  le(1700000000000ull + play_ms, 8);
  out.insert(out.end(), payload.begin(), payload.end());
}

TEST(PlayerPluginExports, ConvertsARecordingToMp4ByName) {
  using SaveFn = int32_t (*)(const char*, const char*, int32_t, int32_t, int32_t);
  const auto save = reinterpret_cast<SaveFn>(dlsym(RTLD_DEFAULT, "app_source_save_mp4"));
  ASSERT_NE(save, nullptr) << "not exported";

  QTemporaryDir dir;
  const std::filesystem::path folder = dir.path().toStdString();
  std::string log;
  ASSERT_TRUE(playertest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120", "-frames:v", "1",
                                     QString::fromStdString((folder / "picture.jpg").string())},
                                    &log))
      << log;
  std::ifstream in(folder / "picture.jpg", std::ios::binary);
  const std::vector<uint8_t> jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> recording;
  for (uint32_t i = 0; i < 10; ++i) {
    AppendRecord(recording, 3, i * 100, jpeg);
    AppendRecord(recording, 7, i * 100, std::vector<uint8_t>(800, 0xD5));
  }
  const auto source = folder / "record.kq";
  std::ofstream(source, std::ios::binary)
      .write(reinterpret_cast<const char*>(recording.data()), static_cast<std::streamsize>(recording.size()));

  const auto target = folder / "record.mp4";
  ASSERT_GE(save(source.c_str(), target.c_str(), 255, 0, 0), 0);
  QProcess probe;
  probe.start("ffprobe", {"-v", "error", "-count_frames", "-show_streams", "-of", "json",
                          QString::fromStdString(target.string())});
  ASSERT_TRUE(probe.waitForFinished(60000));
  const auto streams = nlohmann::json::parse(probe.readAllStandardOutput().toStdString(), nullptr, false)["streams"];
  ASSERT_EQ(streams.size(), 2u) << streams.dump();
  EXPECT_EQ(streams[0]["codec_name"], "mjpeg");
  EXPECT_EQ(streams[0]["width"], 160);
  EXPECT_EQ(streams[0]["nb_read_frames"], "10");
  EXPECT_EQ(streams[1]["codec_name"], "aac");

  // A source that is not there, or a track it does not hold: negative, no file.
  const auto failed = folder / "failed.mp4";
  EXPECT_LT(save((folder / "missing.kq").c_str(), failed.c_str(), 255, 0, 0), 0);
  EXPECT_LT(save(source.c_str(), failed.c_str(), 0b100, 0, 0), 0);
  EXPECT_LT(save(nullptr, failed.c_str(), 255, 0, 0), 0);
  EXPECT_FALSE(std::filesystem::exists(failed));
}

}  // namespace
