// Event channels: listen and cancel with arguments, events from other threads,
// events after cancel or from a replaced sink dropped.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <mutex>
#include <thread>

#include "engine/engine.h"
#include "engine/event_channel.h"
#include "engine/event_stream.h"
#include "engine/method_channel.h"
#include "wait_for.h"

namespace engine {
namespace {

// Native side that keeps every sink it was given and the arguments it saw.
struct NativeStream {
  // Entry n belongs to the n-th listen. Sinks stay here after a cancel or a newer listen, so a
  // test can send through one that is no longer current.
  std::vector<std::shared_ptr<EventSink>> sinks;
  std::vector<std::string> calls;  // "listen <args>" / "cancel <args>"
  // Set before a listen to have that listen refused. The handler moves it out, so it refuses one
  // listen and the next is accepted.
  std::unique_ptr<StreamHandlerError> listen_error;

  // Both lambdas capture `this`, so this object has to stay alive and in place for as long as the
  // handler can be called.
  std::unique_ptr<StreamHandler> Handler() {
    return std::make_unique<StreamHandlerFunctions>(
        [this](const EncodableValue* args, std::unique_ptr<EventSink> sink) -> std::unique_ptr<StreamHandlerError> {
          calls.push_back("listen " + (args ? ToDebugString(*args) : "none"));
          // Stored even when the listen is about to be refused; RefusedListenIsReported sends
          // through such a sink.
          sinks.push_back(std::move(sink));
          return std::move(listen_error);
        },
        [this](const EncodableValue* args) -> std::unique_ptr<StreamHandlerError> {
          calls.push_back("cancel " + (args ? ToDebugString(*args) : "none"));
          return nullptr;
        });
  }
};

class EventChannelTest : public ::testing::Test {
 protected:
  void SetUp() override { channel.SetStreamHandler(native.Handler()); }

  // Sends `values` through `sink` from a worker thread.
  static void SendFromWorker(EventSink* sink, int first, int count) {
    // The join means every value has been handed to the sink when this returns, and the raw
    // pointer is not used afterwards. Delivery to the stream may still be pending, so callers wait
    // or drain before they check.
    std::thread([=] {
      for (int i = first; i < first + count; ++i) sink->Success(EncodableValue(int32_t{i}));
    }).join();
  }

  // Declared first and so destroyed last: the channel and the stream below use its messengers.
  // `native` likewise precedes the channel that holds its handler.
  Engine engine;
  NativeStream native;
  EventChannel channel{engine.native_messenger(), "test/events"};
  EventStream stream{engine.app_messenger(), "test/events"};
  std::vector<int32_t> events;
  bool events_on_ui = true;

  EventStream::OnEvent Collect() {
    return [this](const EncodableValue& e) {
      // Stays false once a single event has come on another thread, so one check at the end covers
      // all of them.
      events_on_ui = events_on_ui && QThread::currentThread() == QCoreApplication::instance()->thread();
      events.push_back(std::get<int32_t>(e));
    };
  }
};

TEST_F(EventChannelTest, ListenReceiveCancelCycle) {
  // The id is an int64_t, which the debug text marks with an L: 7 arrives as "7L". The int
  // arguments of the next test print as plain "1" and "2".
  stream.Listen(EncodableMap{{"id", int64_t{7}}}, Collect());
  ASSERT_TRUE(WaitFor([&] { return native.sinks.size() == 1; }));
  EXPECT_EQ(native.calls[0], "listen {\"id\": 7L}");
  EXPECT_TRUE(stream.listening());

  SendFromWorker(native.sinks[0].get(), 0, 50);
  ASSERT_TRUE(WaitFor([&] { return events.size() == 50; }));
  for (int32_t i = 0; i < 50; ++i) EXPECT_EQ(events[i], i);
  EXPECT_TRUE(events_on_ui);

  // The stream stops listening at once, while the native side learns of it only through the event
  // loop; hence the plain check first and the wait for the second call after it.
  stream.Cancel(EncodableValue("bye"));
  EXPECT_FALSE(stream.listening());
  ASSERT_TRUE(WaitFor([&] { return native.calls.size() == 2; }));
  EXPECT_EQ(native.calls[1], "cancel \"bye\"");

  // The native side drops events after cancel: nothing reaches even a raw handler.
  int raw_messages = 0;
  // Counts whatever crosses the channel. Checking `events` alone could not tell an event dropped
  // by the native side from one dropped by the stream.
  engine.app_messenger()->SetMessageHandler("test/events",
                                            [&](const uint8_t*, size_t, BinaryReply) { ++raw_messages; });
  SendFromWorker(native.sinks[0].get(), 100, 5);
  native.sinks[0]->EndOfStream();
  // Something that must not happen cannot be waited for, so the posted work is run and the counts
  // are checked afterwards.
  DrainEvents();
  EXPECT_EQ(raw_messages, 0);
  EXPECT_EQ(events.size(), 50u);
}

TEST_F(EventChannelTest, NewListenSilencesTheOldSink) {
  stream.Listen(EncodableValue(1), Collect());
  ASSERT_TRUE(WaitFor([&] { return native.sinks.size() == 1; }));
  stream.Listen(EncodableValue(2), Collect());
  ASSERT_TRUE(WaitFor([&] { return native.sinks.size() == 2; }));
  // The running stream was cancelled before the new listen.
  EXPECT_EQ(native.calls, (std::vector<std::string>{"listen 1", "cancel none", "listen 2"}));

  // The old sink sends first: if its 0, 1, 2 got through, they would come before 10, 11, 12 and
  // the comparison below would fail.
  SendFromWorker(native.sinks[0].get(), 0, 3);
  SendFromWorker(native.sinks[1].get(), 10, 3);
  ASSERT_TRUE(WaitFor([&] { return events.size() == 3; }));
  // The wait ends at the third event; draining lets a surplus one show up before the exact
  // comparison.
  DrainEvents();
  EXPECT_EQ(events, (std::vector<int32_t>{10, 11, 12}));
}

TEST_F(EventChannelTest, ErrorsAndEndOfStream) {
  std::vector<std::string> errors;
  bool done = false;
  stream.Listen(EncodableValue(), Collect(), [&](const MethodError& e) { errors.push_back(e.code + ":" + e.message); },
                [&] { done = true; });
  ASSERT_TRUE(WaitFor([&] { return native.sinks.size() == 1; }));
  // An error does not end the stream: the end sent next must still arrive, and it clears
  // listening() without a Cancel().
  native.sinks[0]->Error("E_STREAM", "broken", EncodableValue(int32_t{1}));
  native.sinks[0]->EndOfStream();
  native.sinks[0]->Success(EncodableValue(int32_t{5}));  // after the end: dropped
  ASSERT_TRUE(WaitFor([&] { return done; }));
  DrainEvents();
  EXPECT_EQ(errors, std::vector<std::string>{"E_STREAM:broken"});
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(stream.listening());
}

TEST_F(EventChannelTest, RefusedListenIsReported) {
  native.listen_error = std::make_unique<StreamHandlerError>(StreamHandlerError{"E_BUSY", "busy", EncodableValue()});
  std::string refused;
  // The last callback takes the refusal, apart from the stream's own error and end callbacks,
  // which are left null here.
  stream.Listen(EncodableValue(), Collect(), nullptr, nullptr, [&](const MethodError& e) { refused = e.code; });
  ASSERT_TRUE(WaitFor([&] { return !refused.empty(); }));
  EXPECT_EQ(refused, "E_BUSY");
  EXPECT_FALSE(stream.listening());
  // The refused listen's sink stays quiet.
  native.sinks[0]->Success(EncodableValue(int32_t{1}));
  DrainEvents();
  EXPECT_TRUE(events.empty());
}

TEST(EventChannel, CancelWithoutListenIsAnError) {
  Engine engine;
  NativeStream native;
  // The EventChannel is a temporary that is gone after this statement, yet the cancel below must
  // be answered: the handler stays registered without it.
  EventChannel(engine.native_messenger(), "e").SetStreamHandler(native.Handler());
  std::string reply_code;
  // Sends the bare "cancel" call through a method channel on the same name, with no EventStream
  // and no earlier listen involved.
  MethodChannel(engine.app_messenger(), "e")
      .InvokeMethod("cancel", nullptr,
                    std::make_unique<MethodResultFunctions>(
                        nullptr, [&](const std::string& code, const std::string&, const EncodableValue&) { reply_code = code; },
                        nullptr));
  ASSERT_TRUE(WaitFor([&] { return !reply_code.empty(); }));
  EXPECT_EQ(reply_code, "error");
  // The error comes from the channel itself; the stream handler is not asked.
  EXPECT_TRUE(native.calls.empty());
}

}  // namespace
}  // namespace engine
