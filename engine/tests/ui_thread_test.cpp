// The engine's UI turns: what a turn posts runs in it, nested event loops and busy
// posters do not stall the rest, and watched descriptors run their handlers as turns.
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

#include "engine/engine.h"
#include "engine/method_channel.h"
#include "recording_result.h"
#include "wait_for.h"

namespace engine {
namespace ui_turns {

// Runs on the UI thread after everything already posted to Qt.
void AfterPosted(std::function<void()> task) {
  // Queued even when called on the UI thread, so the task does not run inside the caller but when
  // the Qt event loop reaches it. That makes it a marker for where a turn ended.
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

class UiTurnTest : public ::testing::Test {
 protected:
  Engine engine;
  MethodChannel native{engine.native_messenger(), "test/turns"};
  MethodChannel app{engine.app_messenger(), "test/turns"};

  // Only a success calls `on_answer`. An error or a missing handler leaves it uncalled, and the
  // waiting test then fails at its deadline.
  void Invoke(const std::string& method, std::function<void()> on_answer) {
    app.InvokeMethod(
        method, nullptr,
        std::make_unique<MethodResultFunctions>([on_answer](const EncodableValue&) { on_answer(); }, nullptr, nullptr));
  }
};

TEST_F(UiTurnTest, AReplyPostedDuringATurnRunsInIt) {
  int answers = 0;
  // -1 means the marker has not run yet; 0 would mean that it ran before the reply.
  int answers_when_marked = -1;
  native.SetMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult> result) {
    // Posted to Qt before the reply: under one event per message the reply came after it.
    AfterPosted([&] { answers_when_marked = answers; });
    result->Success();
  });
  // The handler posts the marker and then replies. If the reply runs in the same turn, `answers`
  // is already 1 when Qt reaches the marker; as an event of its own it would come later and the
  // marker would see 0.
  Invoke("echo", [&] { ++answers; });
  ASSERT_TRUE(WaitFor([&] { return answers_when_marked >= 0; }));
  EXPECT_EQ(answers_when_marked, 1);
}

TEST_F(UiTurnTest, ANestedEventLoopInsideATaskGetsTheMessagesPostedBeforeIt) {
  native.SetMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> result) { result->Success(); });
  bool inner_answered = false;
  bool outer_done = false;
  Invoke("outer", [&] {
    // A reply callback (inside a turn) that waits for another answer in its own loop.
    QEventLoop loop;
    // Sent while the outer reply callback is still on the stack, so its answer can arrive only if
    // the nested loop starts turns of its own.
    Invoke("inner", [&] {
      inner_answered = true;
      loop.quit();
    });
    // Ends a stalled loop after 20 s, before the outer wait of 30 s gives up, so the failure shows
    // in `inner_answered`. With the loop as context, the timer does not fire once the loop is
    // gone.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    // A quit() before exec() has no effect, so entering the loop after the answer came would block
    // until the timer.
    if (!inner_answered) loop.exec();
    outer_done = true;
  });
  ASSERT_TRUE(WaitFor([&] { return outer_done; }, 30000));
  EXPECT_TRUE(inner_answered);
}

TEST_F(UiTurnTest, ANestedEventLoopInsideATaskWakesForAnAnswerFromAnotherThread) {
  std::thread answering;
  // "outer" is answered directly; "inner" is answered from a thread, so that the reply has to wake
  // a nested loop that is already blocked.
  native.SetMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    if (call.method_name() != "inner") {
      result->Success();
      return;
    }
    answering = std::thread([result = std::shared_ptr<MethodResult>(std::move(result))] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the nested loop blocks first
      result->Success();
    });
  });
  bool inner_answered = false;
  bool outer_done = false;
  Invoke("outer", [&] {
    QEventLoop loop;
    Invoke("inner", [&] {
      inner_answered = true;
      loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    if (!inner_answered) loop.exec();
    outer_done = true;
  });
  ASSERT_TRUE(WaitFor([&] { return outer_done; }, 30000));
  EXPECT_TRUE(inner_answered);
  // Destroying a joinable std::thread terminates the program. It is not joinable if "inner" never
  // reached the handler.
  if (answering.joinable()) answering.join();
}

TEST_F(UiTurnTest, MessagesThatKeepComingLeaveTheEventLoopItsTurns) {
  native.SetMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> result) { result->Success(); });
  bool stop = false;
  int answers = 0;
  // Each answer sends the next call, so there is always another message on its way. The marker
  // posted below runs only if the engine gives control back to Qt between them.
  std::function<void()> again = [&] {
    ++answers;
    if (!stop) Invoke("again", again);
  };
  Invoke("again", again);
  bool other_ran = false;
  AfterPosted([&] { other_ran = true; });
  ASSERT_TRUE(WaitFor([&] { return other_ran; }, 20000));
  // Breaks the chain at the next answer. The drain at the end lets the call in flight finish while
  // the locals captured by reference still exist.
  stop = true;
  EXPECT_GT(answers, 0);
  DrainEvents();
}

TEST_F(UiTurnTest, AWatchedDescriptorsHandlerRunsAsATurnUntilTheWatchEnds) {
  UiThread* ui = engine.GetRegistrarForPlugin("test")->ui_thread();
  ASSERT_NE(ui, nullptr);
  // Non-blocking, so a read with nothing to take fails instead of hanging the UI thread.
  const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  ASSERT_GE(fd, 0);
  int events = 0;
  int events_when_marked = -1;
  engine.app_messenger()->SetMessageHandler("test/watched", [&](const uint8_t*, size_t, BinaryReply) { ++events; });
  int handled = 0;
  auto watch = ui->WatchReadable(fd, [&] {
    uint64_t count = 0;
    // Reading an eventfd returns its 8-byte counter and resets it to 0. Without the read the
    // descriptor would stay readable and the handler would be called again.
    EXPECT_EQ(::read(fd, &count, sizeof count), static_cast<ssize_t>(sizeof count));
    ++handled;
    // Posted before the Send, as in the first test: `events` is 1 at the marker only if the
    // message was delivered within the handler's turn.
    AfterPosted([&] { events_when_marked = events; });
    engine.native_messenger()->Send("test/watched", nullptr, 0);  // delivered in this turn
  });
  const uint64_t one = 1;
  ASSERT_EQ(::write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  ASSERT_TRUE(WaitFor([&] { return events_when_marked >= 0; }, 20000));
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(events_when_marked, 1);

  // Ends the watch before the descriptor is closed. The write after it makes the descriptor
  // readable again, and `handled` staying at 1 shows that nobody reacts.
  watch.reset();
  ASSERT_EQ(::write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  DrainEvents();
  EXPECT_EQ(handled, 1);
  ::close(fd);
}

}  // namespace ui_turns
}  // namespace engine
