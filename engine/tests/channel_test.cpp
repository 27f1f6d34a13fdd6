// The messenger pair and method channels, end to end on one engine.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <thread>

#include "engine/engine.h"
#include "engine/method_channel.h"
#include "recording_result.h"
#include "wait_for.h"

namespace engine {
namespace {

// Runs both ends of a messenger pair inside one engine and checks what comes back. The fixture
// holds the engine and one channel per side under the same name: a test installs a handler on the
// native side, sends from the app side, and pumps events until the answer is recorded. Handlers
// and answers are expected on the UI thread, whichever thread sent or replied, and a call is
// answered once at most. The last test owns its engine itself, so that it can destroy it while
// calls are still open.
class ChannelTest : public ::testing::Test {
 protected:
  // Must stay above the channels: they take their messengers from it, and members are destroyed in
  // reverse order.
  Engine engine;
  MethodChannel native{engine.native_messenger(), "test/channel"};
  MethodChannel app{engine.app_messenger(), "test/channel"};

  // Invokes on the app side and waits for the answer.
  void Invoke(const std::string& method, EncodableValue arguments, RecordingResult& result) {
    // The channel takes over the arguments, but the forwarding wrapper holds only the address of
    // `result`, which therefore has to outlive the call.
    app.InvokeMethod(method, std::make_unique<EncodableValue>(std::move(arguments)),
                     std::make_unique<ForwardingResult>(&result));
    // ASSERT leaves only this helper. After a timeout the calling test goes on, with the failure
    // already recorded.
    ASSERT_TRUE(WaitFor([&] { return result.answers > 0; }));
    // Pumps once more so that a wrong second answer would be counted too.
    DrainEvents();
  }
};

TEST_F(ChannelTest, AnswersReachTheAppSide) {
  native.SetMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    EXPECT_TRUE(OnUiThread());
    const std::string& m = call.method_name();
    if (m == "echo") result->Success(*call.arguments());
    if (m == "fail") result->Error("E_BAD", "it failed", EncodableValue(int32_t{42}));
    if (m == "refuse") result->NotImplemented();
    // any other method: the result is dropped unanswered
  });
  struct Case {
    const char* method;
    RecordingResult::Kind kind;
    EncodableValue value;
    std::string code;
  };
  // The last two rows expect the same outcome: a result destroyed unanswered looks to the caller
  // just like an explicit refusal.
  const Case cases[] = {
      {"echo", RecordingResult::Kind::success, EncodableMap{{"textureId", int64_t{3}}}, ""},
      {"fail", RecordingResult::Kind::error, int32_t{42}, "E_BAD"},
      {"refuse", RecordingResult::Kind::notImplemented, EncodableValue(), ""},
      {"dropped", RecordingResult::Kind::notImplemented, EncodableValue(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    RecordingResult result;
    Invoke(c.method, c.value, result);
    EXPECT_EQ(result.kind, c.kind);
    EXPECT_EQ(result.value, c.value);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.answers, 1);
    EXPECT_TRUE(result.thread == QCoreApplication::instance()->thread());
  }
}

TEST_F(ChannelTest, ReplyFromWorkerThreadArrivesOnceOnUiThread) {
  // Lives outside the handler because the handler starts it while Invoke pumps events, and the
  // test joins it afterwards.
  std::thread worker;
  native.SetMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult> result) {
    worker = std::thread([result = std::move(result)] {
      result->Success(EncodableValue("from worker"));
      // The result is already answered here, so this call and the next must have no effect.
      result->Success(EncodableValue("again"));
      result->Error("late");
    });
  });
  RecordingResult result;
  Invoke("work", EncodableValue(), result);
  // Joining before the last drain means that the extra answers have been attempted by then;
  // otherwise a count of one would prove little.
  worker.join();
  DrainEvents();
  EXPECT_EQ(result.answers, 1);
  EXPECT_EQ(result.kind, RecordingResult::Kind::success);
  EXPECT_EQ(result.value, EncodableValue("from worker"));
  EXPECT_TRUE(result.thread == QCoreApplication::instance()->thread());
}

TEST_F(ChannelTest, UnhandledChannelGetsEmptyReply) {
  RecordingResult result;
  // The channel is a temporary and is gone before the answer arrives, so a pending call must not
  // depend on it.
  MethodChannel(engine.app_messenger(), "nobody/listens")
      .InvokeMethod("x", nullptr, std::make_unique<ForwardingResult>(&result));
  ASSERT_TRUE(WaitFor([&] { return result.answers > 0; }));
  EXPECT_EQ(result.kind, RecordingResult::Kind::notImplemented);

  // A handler on the sending side does not answer: only the other side's counts.
  app.SetMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> r) { r->Success(); });
  // Starts at -1 so that "no reply yet" differs from a reply of size 0.
  int reply_size = -1;
  engine.app_messenger()->Send("test/channel", nullptr, 0,
                               [&](const uint8_t*, size_t size) { reply_size = static_cast<int>(size); });
  ASSERT_TRUE(WaitFor([&] { return reply_size >= 0; }));
  EXPECT_EQ(reply_size, 0);
}

TEST_F(ChannelTest, RawReplyArrivesOnceAndDroppedReplyIsEmpty) {
  std::vector<std::thread> workers;
  engine.native_messenger()->SetMessageHandler("raw", [&](const uint8_t* message, size_t, BinaryReply reply) {
    // Returning destroys the only copy of the reply, and that is what sends the empty answer.
    if (message[0] == 'd') return;  // dropped without an answer
    // Two copies of the reply, answered from two threads.
    for (uint8_t b : {uint8_t{1}, uint8_t{2}}) {
      // Each thread owns its copy of the reply and of the byte. Either may win, so the test checks
      // the size and not which byte arrived.
      workers.emplace_back([reply, b] { reply(&b, 1); });
    }
  });
  std::vector<size_t> answered_sizes;
  std::vector<size_t> dropped_sizes;
  const uint8_t answer = 'a';
  const uint8_t drop = 'd';
  engine.app_messenger()->Send("raw", &answer, 1, [&](const uint8_t*, size_t size) {
    EXPECT_TRUE(OnUiThread());
    answered_sizes.push_back(size);
  });
  engine.app_messenger()->Send("raw", &drop, 1, [&](const uint8_t*, size_t size) { dropped_sizes.push_back(size); });
  ASSERT_TRUE(WaitFor([&] { return !answered_sizes.empty() && !dropped_sizes.empty(); }));
  for (auto& w : workers) w.join();
  DrainEvents();
  EXPECT_EQ(answered_sizes, std::vector<size_t>{1});
  // One element with the value 0, not an empty list: the dropped message is answered once, with no
  // bytes.
  EXPECT_EQ(dropped_sizes, std::vector<size_t>{0});
}

TEST_F(ChannelTest, UndecodableCallIsAnsweredWithDecodeError) {
  bool handler_called = false;
  native.SetMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult>) { handler_called = true; });
  // Type 7 is a string and 200 its size, but one byte follows, so the method name runs past the
  // end.
  const uint8_t garbage[] = {7, 200, 'x'};
  RecordingResult result;
  engine.app_messenger()->Send("test/channel", garbage, sizeof garbage, [&](const uint8_t* reply, size_t size) {
    StandardMethodCodec::GetInstance().DecodeAndProcessResponseEnvelope(reply, size, &result);
  });
  ASSERT_TRUE(WaitFor([&] { return result.answers > 0; }));
  EXPECT_FALSE(handler_called);
  EXPECT_EQ(result.kind, RecordingResult::Kind::error);
  EXPECT_EQ(result.code, "decode_error");
}

TEST_F(ChannelTest, MessagesFromOneThreadKeepTheirOrder) {
  std::vector<int32_t> seen;
  bool all_on_ui = true;
  native.SetMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    all_on_ui = all_on_ui && OnUiThread();
    seen.push_back(std::get<int32_t>(*call.arguments()));
    result->Success();
  });
  std::thread sender([this] {
    for (int32_t i = 0; i < 200; ++i) app.InvokeMethod("n", std::make_unique<EncodableValue>(i));
  });
  // The join blocks the UI thread, so sending must not wait for a handler to run.
  sender.join();
  ASSERT_TRUE(WaitFor([&] { return seen.size() == 200; }));
  for (int32_t i = 0; i < 200; ++i) ASSERT_EQ(seen[i], i);
  EXPECT_TRUE(all_on_ui);
}

TEST_F(ChannelTest, RemovedHandlerNoLongerAnswers) {
  native.SetMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> r) { r->Success(); });
  // An empty handler unregisters the channel, which then answers like one that never had a
  // handler.
  native.SetMethodCallHandler(nullptr);
  RecordingResult result;
  Invoke("x", EncodableValue(), result);
  EXPECT_EQ(result.kind, RecordingResult::Kind::notImplemented);
}

TEST(EngineShutdown, PendingAndLateRepliesAreDropped) {
  // Declared outside the block so that the unanswered result outlives its engine.
  std::unique_ptr<MethodResult> kept;
  RecordingResult pending;
  {
    Engine engine;
    MethodChannel(engine.native_messenger(), "c").SetMethodCallHandler(
        [&](const MethodCall&, std::unique_ptr<MethodResult> r) { kept = std::move(r); });
    MethodChannel(engine.app_messenger(), "c").InvokeMethod("m", nullptr, std::make_unique<ForwardingResult>(&pending));
    ASSERT_TRUE(WaitFor([&] { return kept != nullptr; }));
    // Still queued when the engine goes away.
    RecordingResult never;
    // No events are pumped between this call and the closing brace, so the handler cannot have
    // seen it.
    MethodChannel(engine.app_messenger(), "c").InvokeMethod("m", nullptr, std::make_unique<ForwardingResult>(&never));
  }
  // Answers from another thread after the engine is gone; the result may not reach for the
  // messenger any more.
  std::thread([&] { kept->Success(EncodableValue(1)); }).join();
  kept.reset();
  DrainEvents();
  EXPECT_EQ(pending.answers, 0);
}

}  // namespace
}  // namespace engine
