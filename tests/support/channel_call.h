// Calls a method channel from the app logic's side and waits (running the event loop)
// for the native side's answer. For tests of plugins and runner channels.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

namespace testsupport {

struct ChannelAnswer {
  std::optional<engine::EncodableValue> success;
  std::string errorCode;  // set when the answer was an error
  std::string errorMessage;
  bool notImplemented = false;
  bool answered = false;  // false: no answer within the time limit
};

inline ChannelAnswer CallChannel(engine::BinaryMessenger* app_messenger, const std::string& channel,
                                 const std::string& method, std::unique_ptr<engine::EncodableValue> arguments,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  auto answer = std::make_shared<ChannelAnswer>();
  engine::MethodChannel(app_messenger, channel)
      .InvokeMethod(method, std::move(arguments),
                    std::make_unique<engine::MethodResultFunctions>(
                        [answer](const engine::EncodableValue& value) {
                          answer->success = value;
                          answer->answered = true;
                        },
                        [answer](const std::string& code, const std::string& message, const engine::EncodableValue&) {
                          answer->errorCode = code;
                          answer->errorMessage = message;
                          answer->answered = true;
                        },
                        [answer] {
                          answer->notImplemented = true;
                          answer->answered = true;
                        }));
  QElapsedTimer timer;
  timer.start();
  while (!answer->answered && timer.elapsed() < timeout.count()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return *answer;
}

}  // namespace testsupport
