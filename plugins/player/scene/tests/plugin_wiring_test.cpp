// The plugin's default services reach this compositor: "initialOBS" starts it on
// the pool, a page texture comes back through the plugin's external textures and
// the engine, and unregistering answers through the method channel.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdlib>

#include "qt_main_thread_runner.h"
#include "basedeps/main_thread_runner.h"
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "engine/method_result.h"
#include "plugin/desk_player_plugin.h"
#include "scene/video_layout_manager.h"

namespace {

using engine::EncodableList;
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

Answer Call(engine::Engine& engine, const std::string& method, EncodableList arguments) {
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

TEST(SceneThroughThePlugin, StartRenderAndUnregisterThroughTheMethodChannel) {
  const char* display = std::getenv("CORVANE_TEST_DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "CORVANE_TEST_DISPLAY is not set";
  setenv("DISPLAY", display, 1);
  QTemporaryDir config_home;
  setenv("XDG_CONFIG_HOME", config_home.path().toUtf8().constData(), 1);
  IMainThreadRunner::setInstance(std::make_unique<QueuedRunner>());
  {
    engine::Engine engine;
    player::VideoLayoutManager::GetInstance()->SetCanvas(player::CanvasSettings{320, 180, 10});
    player::DeskPlayerPlugin::RegisterWithRegistrar(engine.GetRegistrarForPlugin("DeskPlayerPluginCApi"));

    const std::string app_path = QCoreApplication::applicationDirPath().toStdString();
    const Answer started = Call(engine, "initialOBS",
                                {EncodableValue(app_path), EncodableValue(96.0), EncodableValue(""),
                                 EncodableValue(""), EncodableValue(int32_t{64}), EncodableValue(int32_t{16}),
                                 EncodableValue(int32_t{16})});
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
    }));

    const Answer removed = Call(engine, "unregistRenderScene", {EncodableValue(*id)});
    EXPECT_FALSE(removed.error);
    EXPECT_EQ(removed.value, EncodableValue(true));
    const Answer again = Call(engine, "unregistRenderScene", {EncodableValue(*id)});
    EXPECT_TRUE(again.error);
  }
  IMainThreadRunner::setInstance(nullptr);
}

}  // namespace
