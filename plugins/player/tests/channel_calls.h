// Calls on the plugin's method channel from a test that runs the engine on its own
// thread: waits that keep the Qt event loop turning, and a call that waits for its
// reply.
#pragma once

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/method_channel.h"
#include "engine/method_result.h"

namespace playertest {

inline bool WaitUntil(const std::function<bool()>& done, int seconds = 15) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  return true;
}

inline void Pump(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
}

// Calls `method` on "app_player_desktop" and waits for its reply (null for an error).
inline engine::EncodableValue CallMethod(engine::Engine& engine, const std::string& method,
                                         engine::EncodableValue arguments) {
  engine::MethodChannel channel(engine.app_messenger(), "app_player_desktop");
  auto answer = std::make_shared<std::pair<bool, engine::EncodableValue>>();
  channel.InvokeMethod(
      method, std::make_unique<engine::EncodableValue>(std::move(arguments)),
      std::make_unique<engine::MethodResultFunctions>(
          [answer](const engine::EncodableValue& v) {
            answer->second = v;
            answer->first = true;
          },
          [answer](const std::string&, const std::string&, const engine::EncodableValue&) { answer->first = true; },
          [answer] { answer->first = true; }));
  EXPECT_TRUE(WaitUntil([&] { return answer->first; })) << method;
  return answer->second;
}

}  // namespace playertest
