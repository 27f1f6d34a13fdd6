#include "platform/channel_call.h"

#include <QCoroTask>

#include "core/clock.h"
#include "engine/method_channel.h"
#include "platform/shared_reply.h"

namespace platform {

QCoro::Task<ChannelReply> invokeChannel(engine::BinaryMessenger* messenger, std::string channel, std::string method,
                                        std::unique_ptr<engine::EncodableValue> arguments,
                                        std::chrono::milliseconds deadline) {
  if (!messenger) {
    co_return ChannelReply{ChannelReply::Kind::Error, {}, "no_messenger", "the app messenger is not set"};
  }
  auto reply = std::make_shared<SharedReply<ChannelReply>>();
  auto onSuccess = [reply](const engine::EncodableValue& value) {
    reply->set(ChannelReply{ChannelReply::Kind::Success, value, {}, {}});
  };
  auto onError = [reply](const std::string& code, const std::string& message, const engine::EncodableValue&) {
    reply->set(ChannelReply{ChannelReply::Kind::Error, {}, code, message});
  };
  auto onNotImplemented = [reply, channel] {
    reply->set(ChannelReply{
        ChannelReply::Kind::NotImplemented, {}, "not_implemented", "no handler answered on channel " + channel});
  };
  core::TimerHandle timer = core::Clock::instance().singleShot(deadline, nullptr, [reply, channel, method, deadline] {
    reply->set(ChannelReply{
        ChannelReply::Kind::Error,
        {},
        kChannelTimeoutCode,
        "no answer to " + method + " on channel " + channel + " within " + std::to_string(deadline.count()) + " ms"});
  });
  engine::MethodChannel(messenger, channel)
      .InvokeMethod(method, std::move(arguments),
                    std::make_unique<engine::MethodResultFunctions>(onSuccess, onError, onNotImplemented));
  ChannelReply answer = co_await SharedReply<ChannelReply>::wait(reply);
  timer.cancel();
  co_return answer;
}

}  // namespace platform
