/*
 * Sends one method call and waits for whichever comes first: an answer, the deadline or the
 * messenger dropping the handlers. All of these write to one SharedReply, which keeps the first
 * value and ignores the rest, so the waiting coroutine resumes once. Each way a call can end gives
 * a ChannelReply, so callers check ok() and need no other path.
 */
#include "platform/channel_call.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QThread>

#include "core/clock.h"
#include "engine/method_channel.h"
#include "platform/shared_reply.h"

namespace platform {

namespace {

// Ends a call whose handlers went without an answer, on the UI thread.
void endUnanswered(const std::shared_ptr<SharedReply<ChannelReply>>& reply, const std::string& channel,
                   const std::string& method) {
  // The usual case: the handlers are also released after a normal answer, and then there is
  // nothing to end.
  if (reply->ready()) return;
  auto end = [reply, text = "no answer to " + method + " on channel " + channel + ": the messenger went"] {
    reply->set(ChannelReply{ChannelReply::Kind::Error, {}, kChannelGoneCode, text});
  };
  QCoreApplication* app = QCoreApplication::instance();
  // Setting the reply resumes the waiting coroutine on the current thread, so from another thread
  // the work is queued to the application's thread. Without an application object it runs right
  // here.
  if (app && app->thread() != QThread::currentThread()) {
    QMetaObject::invokeMethod(app, end, Qt::QueuedConnection);
  } else {
    end();
  }
}

}  // namespace

QCoro::Task<ChannelReply> invokeChannel(engine::BinaryMessenger* messenger, std::string channel, std::string method,
                                        std::unique_ptr<engine::EncodableValue> arguments,
                                        std::chrono::milliseconds deadline) {
  if (!messenger) {
    co_return ChannelReply{ChannelReply::Kind::Error, {}, "no_messenger", "the app messenger is not set"};
  }
  auto reply = std::make_shared<SharedReply<ChannelReply>>();
  // The handlers' last copy going unanswered (a messenger that shut down with the call
  // queued drops it) ends the call: a coroutine left waiting for ever would keep what
  // its frame holds alive.
  std::shared_ptr<void> unanswered(nullptr, [reply, channel, method](void*) { endUnanswered(reply, channel, method); });
  // Each of the three handlers holds a copy of unanswered; its deleter runs when the last copy is
  // gone.
  auto onSuccess = [reply, unanswered](const engine::EncodableValue& value) {
    reply->set(ChannelReply{ChannelReply::Kind::Success, value, {}, {}});
  };
  auto onError = [reply, unanswered](const std::string& code, const std::string& message,
                                     const engine::EncodableValue&) {
    reply->set(ChannelReply{ChannelReply::Kind::Error, {}, code, message});
  };
  auto onNotImplemented = [reply, channel, unanswered] {
    reply->set(ChannelReply{
        ChannelReply::Kind::NotImplemented, {}, "not_implemented", "no handler answered on channel " + channel});
  };
  // The timer holds reply but not unanswered, since a copy here would hide a dropped call until
  // the deadline.
  core::TimerHandle timer = core::Clock::instance().singleShot(deadline, nullptr, [reply, channel, method, deadline] {
    reply->set(ChannelReply{
        ChannelReply::Kind::Error,
        {},
        kChannelTimeoutCode,
        "no answer to " + method + " on channel " + channel + " within " + std::to_string(deadline.count()) + " ms"});
  });
  // The frame gives up its own copy before sending. Kept, it would live as long as the wait
  // itself, and the deleter could never end that wait.
  unanswered.reset();
  engine::MethodChannel(messenger, channel)
      .InvokeMethod(method, std::move(arguments),
                    std::make_unique<engine::MethodResultFunctions>(std::move(onSuccess), std::move(onError),
                                                                    std::move(onNotImplemented)));
  ChannelReply answer = co_await SharedReply<ChannelReply>::wait(reply);
  // After an early answer the timer is no longer needed, and cancelling it spares a pointless
  // timeout reply.
  timer.cancel();
  co_return answer;
}

}  // namespace platform
