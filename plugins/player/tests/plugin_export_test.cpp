// The shared library as the runner and the app logic see it: the registration
// entry answers on "app_player_desktop", and the viewport calls answer 0 while no
// compositor runs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "desk_player/desk_player_plugin_c_api.h"
#include "engine/engine.h"
#include "engine/method_channel.h"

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

}  // namespace
