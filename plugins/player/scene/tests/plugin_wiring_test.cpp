// The plugin's default services reach this compositor: "initialOBS" answers on the
// running compositor (the fixture's, started once for the process; the plugin's own
// start from cold is the live and replay cases'), a page texture comes back through
// the plugin's external textures and the engine, its H.264 capture sends packets on
// the page-share video channel, and unregistering answers through the method channel.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "basedeps/main_thread_runner.h"
#include "engine/engine.h"
#include "engine/event_stream.h"
#include "engine/method_channel.h"
#include "engine/method_result.h"
#include "ffmpeg_tool.h"
#include "plugin/desk_player_plugin.h"
#include "qt_main_thread_runner.h"
#include "scene/video_layout_manager.h"
#include "scene_fixture.h"

namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

using QueuedRunner = playertest::QtMainThreadRunner;

bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  return true;
}

struct Answer {
  bool done = false;
  bool error = false;
  EncodableValue value;
};

Answer CallWith(engine::Engine& engine, const std::string& method, EncodableValue arguments) {
  engine::MethodChannel channel(engine.app_messenger(), "app_player_desktop");
  auto answer = std::make_shared<Answer>();
  channel.InvokeMethod(method, std::make_unique<EncodableValue>(std::move(arguments)),
                       std::make_unique<engine::MethodResultFunctions>(
                           [answer](const EncodableValue& v) {
                             answer->value = v;
                             answer->done = true;
                           },
                           [answer](const std::string&, const std::string&, const EncodableValue&) {
                             answer->error = true;
                             answer->done = true;
                           },
                           [answer] { answer->done = true; }));
  EXPECT_TRUE(WaitUntil([&] { return answer->done; })) << method;
  return *answer;
}

Answer Call(engine::Engine& engine, const std::string& method, EncodableList arguments) {
  return CallWith(engine, method, EncodableValue(std::move(arguments)));
}

// The page's H.264 road: packets of an odd-sized request are even-sized, start with
// a key frame and play in ffprobe; the stop answers once.
void CheckH264Capture(engine::Engine& engine, int64_t texture) {
  std::vector<EncodableValue> packets;
  engine::EventStream video(engine.app_messenger(), "app_page_share_video_eChannel");
  video.Listen(EncodableValue("page_share_h264"), [&](const EncodableValue& e) { packets.push_back(e); });
  const auto capture = [texture](const char* session, int32_t width) {
    return EncodableValue(EncodableMap{{EncodableValue("sessionId"), EncodableValue(session)},
                                       {EncodableValue("textureId"), EncodableValue(texture)},
                                       {EncodableValue("width"), EncodableValue(width)},
                                       {EncodableValue("height"), EncodableValue(int32_t{719})},
                                       {EncodableValue("framesPerSecond"), EncodableValue(int32_t{10})},
                                       {EncodableValue("bitrate"), EncodableValue(int32_t{500000})}});
  };
  EXPECT_EQ(CallWith(engine, "startPageShareH264", capture("h1", 3841)).value, EncodableValue(false));
  ASSERT_EQ(CallWith(engine, "startPageShareH264", capture("h1", 1279)).value, EncodableValue(true));
  ASSERT_TRUE(WaitUntil([&] { return packets.size() >= 8; }));
  const EncodableValue stop(EncodableMap{{EncodableValue("sessionId"), EncodableValue("h1")},
                                         {EncodableValue("textureId"), EncodableValue(texture)}});
  EXPECT_EQ(CallWith(engine, "stopPageShareH264", stop).value, EncodableValue(true));
  EXPECT_EQ(CallWith(engine, "stopPageShareH264", stop).value, EncodableValue(false));

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string path = folder.filePath("capture.h264").toStdString();
  std::ofstream file(path, std::ios::binary);
  for (size_t i = 0; i < packets.size(); ++i) {
    const auto* event = packets[i].GetIf<EncodableMap>();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->at(EncodableValue("sessionId")), EncodableValue("h1"));
    EXPECT_EQ(event->at(EncodableValue("width")), EncodableValue(int32_t{1278}));
    EXPECT_EQ(event->at(EncodableValue("height")), EncodableValue(int32_t{718}));
    if (i == 0) EXPECT_EQ(event->at(EncodableValue("keyFrame")), EncodableValue(true));
    const auto* data = event->at(EncodableValue("data")).GetIf<std::vector<uint8_t>>();
    ASSERT_NE(data, nullptr);
    file.write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
  }
  file.close();
  const nlohmann::json probe = playertest::ProbeStreams(path);
  ASSERT_TRUE(probe.contains("streams")) << probe.dump();
  ASSERT_EQ(probe["streams"].size(), 1u);
  EXPECT_EQ(probe["streams"][0].value("codec_name", ""), "h264");
  EXPECT_EQ(probe["streams"][0].value("width", 0), 1278);
  EXPECT_EQ(probe["streams"][0].value("height", 0), 718);
  EXPECT_EQ(probe["streams"][0].value("nb_read_frames", ""), std::to_string(packets.size()));
}

// The plugin's main-thread runner for the case's life.
class QueuedRunnerInstalled {
 public:
  QueuedRunnerInstalled() { IMainThreadRunner::setInstance(std::make_unique<QueuedRunner>()); }
  ~QueuedRunnerInstalled() { IMainThreadRunner::setInstance(nullptr); }
  QueuedRunnerInstalled(const QueuedRunnerInstalled&) = delete;
  QueuedRunnerInstalled& operator=(const QueuedRunnerInstalled&) = delete;
};

// The fixture starts the compositor (on the test display and a configuration folder
// of the process's own) before the plugin comes, however the cases are run.
using SceneThroughThePlugin = scenetest::SceneTest;

TEST_F(SceneThroughThePlugin, StartRenderCaptureAndUnregisterThroughTheMethodChannel) {
  const QueuedRunnerInstalled runner;
  // Declared before the engine: the plugin gives its part back as the engine ends.
  const TexturePartAside plugin_part;
  {
    engine::Engine engine;
    player::DeskPlayerPlugin::RegisterWithRegistrar(engine.GetRegistrarForPlugin("DeskPlayerPluginCApi"));

    const std::string app_path = QCoreApplication::applicationDirPath().toStdString();
    const Answer started =
        Call(engine, "initialOBS",
             {EncodableValue(app_path), EncodableValue(96.0), EncodableValue(""), EncodableValue(""),
              EncodableValue(int32_t{64}), EncodableValue(int32_t{16}), EncodableValue(int32_t{16})});
    ASSERT_EQ(started.value, EncodableValue(true));

    const Answer texture = Call(engine, "renderRegisterScene2",
                                {EncodableValue(int32_t{0}), EncodableValue(int32_t{0}), EncodableValue(int32_t{3}),
                                 EncodableValue(int32_t{0})});
    const int64_t* id = texture.value.GetIf<int64_t>();
    ASSERT_NE(id, nullptr);
    ASSERT_GT(*id, 0);
    // A free cell shows the empty picture (0x1E grey) over the whole canvas.
    EXPECT_TRUE(WaitUntil([&] {
      const engine::PixelBuffer* frame = engine.texture_source()->CopyFrame(*id, 320, 180);
      if (frame == nullptr || frame->width != 320 || frame->height != 180) return false;
      const uint8_t* centre = frame->buffer + (90 * 320 + 160) * 4;
      return std::abs(centre[0] - 0x1E) <= 12 && std::abs(centre[1] - 0x1E) <= 12 && std::abs(centre[2] - 0x1E) <= 12;
    }, 15000));

    CheckH264Capture(engine, *id);

    const Answer removed = Call(engine, "unregistRenderScene", {EncodableValue(*id)});
    EXPECT_FALSE(removed.error);
    EXPECT_EQ(removed.value, EncodableValue(true));
    const Answer again = Call(engine, "unregistRenderScene", {EncodableValue(*id)});
    EXPECT_TRUE(again.error);
  }
}

}  // namespace
