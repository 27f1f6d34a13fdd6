/*
 * Runs a real AiCommandPipeServer on a socket in a temporary folder and checks it from both sides.
 * The test body plays the app: it calls the server's channel methods, and its handler records each
 * request and answers through answer_. Clients run on threads of their own or in a separate
 * process, because the test's thread must keep its event loop turning for requests to be answered.
 * SpinUntil is that loop, and waits of the tests on this thread go through it. One case needs a
 * server under another user and starts this same binary again as a helper.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>

#include "ai_command_pipe_server.h"
#include "basedeps/main_thread_runner.h"
#include "channel_call.h"
#include "engine/engine.h"
#include "engine/method_call.h"
#include "engine/method_channel.h"
#include "engine/method_result.h"
#include "main_thread_runner.h"
#include "probe_figures.h"

namespace runner::pipe_test {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

// Replies are compared byte for byte, so key order and spacing count here. The server's closing
// newline is added where the texts are used.
const std::string kReadFailed = R"({"code": "read_failed", "message": "Failed to read AI command request", "ok": false})";
const std::string kTimedOut = R"({"code": "request_timeout", "message": "AI command handler timed out", "ok": false})";

// Keeps the event loop running while it waits, since the app's answers are delivered on this
// thread. The condition is asked once more after the loop, so it must give the same result when
// repeated. With a condition that stays false this is a plain wait of limit_ms.
bool SpinUntil(const std::function<bool()>& done, int limit_ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < limit_ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// Returns a connected descriptor that the caller must close, or -1 when there is no listener.
int Connect(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies at most one byte less than the array holds; with the zeroed struct the path stays
  // terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL matters because the
    // server may close before it has read everything, and the resulting SIGPIPE would end the
    // whole test run.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    // Given up quietly: whether the server cut the request short is judged by its reply.
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

// Reads until the other side closes, so a reply is complete only if the server closes the
// connection after it.
std::string ReadToEnd(int fd) {
  std::string out;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

// One client exchange on a thread of its own, so that the UI thread can answer.
std::future<std::string> Exchange(const std::string& path, std::string bytes, bool close_write = false) {
  // The async policy forces a real thread; a deferred task would run inside get() and block the
  // event loop that has to answer it. The future's destructor waits for that thread, so a client
  // cannot outlive its test.
  return std::async(std::launch::async, [path, bytes = std::move(bytes), close_write] {
    const int fd = Connect(path);
    // A marker of its own, so that a refused connection differs from one closed without a reply,
    // which gives "".
    if (fd < 0) return std::string("<refused>");
    SendAll(fd, bytes);
    // Closes the sending half alone; the server sees the end of the input and can still send its
    // reply.
    if (close_write) ::shutdown(fd, SHUT_WR);
    std::string reply = ReadToEnd(fd);
    ::close(fd);
    return reply;
  });
}

// Polls the future without blocking and calls get() only once it is ready. Waiting in get() from
// the start would stop the event loop and, with it, the answer being waited for.
std::string Await(std::future<std::string>& reply, int limit_ms = 10000) {
  const bool ready =
      SpinUntil([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, limit_ms);
  return ready ? reply.get() : std::string("<no reply>");
}

// Gives each test its own folder, engine and server, with a default handler that answers
// {"ok":true}. Tests change answer_ to hold, vary or refuse the answer, and look at requests_ to
// see what reached the app.
class AiCommandPipeServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The runner is one per process, so the first test sets it and later ones find it there.
    if (!IMainThreadRunner::instance()) IMainThreadRunner::setInstance(std::make_unique<MainThreadRunner>());
    ASSERT_TRUE(folder_.isValid());
    server_ = std::make_unique<AiCommandPipeServer>(engine_.native_messenger(), folder_.path().toStdString());
    app_channel_.SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> r) {
      ASSERT_EQ(call.method_name(), "handlePipeCommand");
      const auto& map = std::get<EncodableMap>(*call.arguments());
      requests_.push_back(std::get<std::string>(map.at(EncodableValue("request"))));
      answer_(std::move(r));
    });
  }
  void TearDown() override {
    // The server goes first, while the engine and the channel it uses still exist.
    server_.reset();
    app_channel_.SetMethodCallHandler(nullptr);
  }

  // Goes in through the app's messenger, as a call from the app would. A missing success reply is
  // recorded as a failure and gives an empty map.
  EncodableMap CallServer(const std::string& method, std::optional<EncodableValue> arguments = std::nullopt) {
    auto answer = testsupport::CallChannel(engine_.app_messenger(), kAiCommandPipeChannel, method,
                                           arguments ? std::make_unique<EncodableValue>(*arguments) : nullptr);
    EXPECT_TRUE(answer.success.has_value()) << method;
    return answer.success ? std::get<EncodableMap>(*answer.success) : EncodableMap{};
  }
  EncodableMap StartAs(const std::string& name, std::optional<EncodableValue> timeout = std::nullopt) {
    EncodableMap arguments{{EncodableValue("pipeName"), EncodableValue(name)}};
    // Left out entirely when not given, so that a missing timeout can be tested apart from an
    // invalid one.
    if (timeout) arguments[EncodableValue("timeoutMs")] = *timeout;
    return CallServer("startServer", EncodableValue(arguments));
  }
  std::string PathOf(const std::string& name) const { return folder_.path().toStdString() + "/" + name; }
  // The socket exists and accepts.
  void StartServing(const std::string& name = "tolmek_test_ai_command",
                    std::optional<EncodableValue> timeout = std::nullopt) {
    ASSERT_EQ(StartAs(name, timeout).at(EncodableValue("code")), EncodableValue("ok"));
    // Read before the probe connects. Waiting for the count to pass it makes sure the probe is
    // already counted, so a later rise in accepted() belongs to the test's own client.
    const uint64_t seen = server_->accepted();
    ASSERT_TRUE(WaitForListener(PathOf(name)));
    ASSERT_TRUE(SpinUntil([&] { return server_->accepted() > seen; }));  // the probe is taken
  }
  // Until a connect succeeds (the socket file exists from bind(), before listen()). The
  // probe is one empty connection, which the server answers and closes.
  bool WaitForListener(const std::string& path) {
    bool connected = false;  // one probe only: SpinUntil asks once more at its end
    return SpinUntil([&] {
      if (connected) return true;
      const int fd = Connect(path);
      if (fd >= 0) ::close(fd);
      return connected = fd >= 0;
    });
  }

  QTemporaryDir folder_;
  engine::Engine engine_;
  engine::MethodChannel app_channel_{engine_.app_messenger(), kAiCommandPipeChannel};
  std::unique_ptr<AiCommandPipeServer> server_;
  std::vector<std::string> requests_;
  // Used unless a test puts in its own; the server adds the newline, so clients read {"ok":true}
  // and a line feed.
  std::function<void(std::unique_ptr<engine::MethodResult>)> answer_ = [](auto r) {
    r->Success(EncodableValue("{\"ok\":true}"));
  };
};

// Runs each case on a new connection and compares both the reply and what the app was given. The
// line feed ends the request and is not part of it, while a carriage return is kept.
TEST_F(AiCommandPipeServerTest, FramesOneRequestLinePerConnection) {
  StartServing();
  struct Case {
    const char* name;
    std::string bytes;
    bool close_write;
    std::optional<std::string> request;  // what the app logic gets; none: not called
    std::string reply;
  };
  // The limit counts the request without its line feed: this many letters and a line feed pass,
  // one letter more is answered read_failed and does not reach the app.
  const std::string limit(AiCommandPipeServer::kMaxRequestBytes, 'a');
  const std::vector<Case> cases = {
      {"exactly the limit", limit + "\n", false, limit, "{\"ok\":true}\n"},
      {"one byte over", limit + "a\n", false, std::nullopt, kReadFailed + "\n"},
      {"CR LF keeps the CR", "x\r\n", false, "x\r", "{\"ok\":true}\n"},
      {"only the first of two lines", "one\ntwo\n", false, "one", "{\"ok\":true}\n"},
      {"a lone LF", "\n", false, std::nullopt, kReadFailed + "\n"},
      {"no LF, then closed", "nolf", true, "nolf", "{\"ok\":true}\n"},
      {"nothing, then closed", "", true, std::nullopt, kReadFailed + "\n"},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so the count below is that of this connection alone.
    requests_.clear();
    auto reply = Exchange(PathOf("tolmek_test_ai_command"), c.bytes, c.close_write);
    EXPECT_EQ(Await(reply), c.reply) << c.name;
    if (c.request) {
      ASSERT_EQ(requests_.size(), 1u) << c.name;
      EXPECT_EQ(requests_[0].size(), c.request->size()) << c.name;
      // Compared as a truth value so that a mismatch does not print two texts of the full limit
      // length; the size check above already narrows it down.
      EXPECT_TRUE(requests_[0] == *c.request) << c.name;
    } else {
      EXPECT_TRUE(requests_.empty()) << c.name;
    }
  }
}

// Shows that requests are handed to the app one at a time: the second is connected but not
// delivered until the first has its answer.
TEST_F(AiCommandPipeServerTest, ASecondClientIsServedAfterTheFirst) {
  StartServing();
  std::vector<std::unique_ptr<engine::MethodResult>> held;
  // Keeps the result object instead of answering, which leaves the server waiting until the test
  // calls Success.
  answer_ = [&](std::unique_ptr<engine::MethodResult> r) { held.push_back(std::move(r)); };
  auto first = Exchange(PathOf("tolmek_test_ai_command"), "first\n");
  ASSERT_TRUE(SpinUntil([&] { return held.size() == 1; }));
  auto second = Exchange(PathOf("tolmek_test_ai_command"), "second\n");
  // The second waits in the listen queue while the first is answered.
  SpinUntil([] { return false; }, 100);
  // After 100 ms with the event loop running, a request handed over too early would show up here.
  EXPECT_EQ(requests_, std::vector<std::string>{"first"});
  held[0]->Success(EncodableValue("one"));
  EXPECT_EQ(Await(first), "one\n");
  ASSERT_TRUE(SpinUntil([&] { return held.size() == 2; }));
  held[1]->Success(EncodableValue("two"));
  EXPECT_EQ(Await(second), "two\n");
  EXPECT_EQ(requests_, (std::vector<std::string>{"first", "second"}));
}

// Covers each way a handler can end a call. Text passes through unchanged plus a newline; other
// outcomes become a JSON error with a code of its own.
TEST_F(AiCommandPipeServerTest, EachKindOfAnswerBecomesItsReply) {
  StartServing();
  using Answer = std::function<void(engine::MethodResult&)>;
  struct Case {
    const char* name;
    Answer answer;
    std::string reply;
  };
  const std::string invalid =
      R"({"code": "invalid_lumo_response", "message": "AI command handler did not return a JSON string", "ok": false})";
  const std::vector<Case> cases = {
      {"text", [](auto& r) { r.Success(EncodableValue("{\"a\":1}")); }, "{\"a\":1}"},
      {"a map", [](auto& r) { r.Success(EncodableValue(EncodableMap{})); }, invalid},
      {"nothing", [](auto& r) { r.Success(); }, invalid},
      {"empty text", [](auto& r) { r.Success(EncodableValue("")); },
       R"({"code": "empty_response", "message": "AI command handler returned empty response", "ok": false})"},
      {"an error, escaped", [](auto& r) { r.Error("e\"1", "line\nnext\x01", EncodableValue(7)); },
       R"({"code": "e\"1", "message": "line\nnext\u0001", "ok": false})"},
      {"not implemented", [](auto& r) { r.NotImplemented(); },
       R"({"code": "lumo_handler_missing", "message": "AI command Lumo handler is not registered", "ok": false})"},
  };
  for (const auto& c : cases) {
    answer_ = [&c](std::unique_ptr<engine::MethodResult> r) { c.answer(*r); };
    auto reply = Exchange(PathOf("tolmek_test_ai_command"), "{}\n");
    EXPECT_EQ(Await(reply), c.reply + "\n") << c.name;
  }
  // With no handler on the channel at all, the caller must get the same reply as from a handler
  // that reports not implemented.
  app_channel_.SetMethodCallHandler(nullptr);
  auto reply = Exchange(PathOf("tolmek_test_ai_command"), "{}\n");
  EXPECT_EQ(Await(reply),
            R"({"code": "lumo_handler_missing", "message": "AI command Lumo handler is not registered", "ok": false})"
            "\n");
}

// The client is answered after 150 ms with the timeout text, yet the request has reached the app
// and the result object remains usable.
TEST_F(AiCommandPipeServerTest, ALateAnswerTimesOutButTheCommandStillRuns) {
  StartServing("late", EncodableValue(int32_t{150}));
  std::unique_ptr<engine::MethodResult> held;
  answer_ = [&](std::unique_ptr<engine::MethodResult> r) { held = std::move(r); };
  auto reply = Exchange(PathOf("late"), "slow\n");
  EXPECT_EQ(Await(reply), kTimedOut + "\n");
  EXPECT_EQ(requests_, std::vector<std::string>{"slow"});
  // The handler must really have been called, or the late Success below would prove nothing.
  ASSERT_TRUE(held);
  held->Success(EncodableValue("too late"));  // nobody reads it; nothing breaks
}

// Checks what startServer accepts: which timeouts are used and which fall back to 30000 ms, which
// names are refused, and that a refusal leaves the running server alone.
TEST_F(AiCommandPipeServerTest, StartReadsNameAndTimeout) {
  struct Case {
    const char* name;
    std::optional<EncodableValue> timeout;
    int32_t expected;
  };
  // For 64-bit numbers the low 32 bits count: 2^32 + 7 gives 7, while 0xFFFFFFFF reads as -1 and,
  // like other values that are not positive, falls back to the default. Real numbers and text are
  // not converted.
  const std::vector<Case> cases = {
      {"zero", EncodableValue(int32_t{0}), 30000},
      {"negative", EncodableValue(int32_t{-5}), 30000},
      {"a real number", EncodableValue(2.5), 30000},
      {"missing", std::nullopt, 30000},
      {"text", EncodableValue("5000"), 30000},
      {"5000", EncodableValue(int32_t{5000}), 5000},
      {"int64 low bits", EncodableValue(int64_t{(int64_t{1} << 32) + 7}), 7},
      {"int64 negative low bits", EncodableValue(int64_t{0xFFFFFFFF}), 30000},
  };
  for (const auto& c : cases) {
    // Each round starts the server again under the same name while it is still running, which has
    // to succeed too.
    const auto status = StartAs("t", c.timeout);
    EXPECT_EQ(status.at(EncodableValue("code")), EncodableValue("ok")) << c.name;
    EXPECT_EQ(server_->timeout_ms(), c.expected) << c.name;
  }
  const auto started = StartAs("tolmek_a");
  // Compares the whole map, so an extra key would fail as well as a missing one.
  EXPECT_EQ(started, (EncodableMap{{EncodableValue("ok"), EncodableValue(true)},
                                   {EncodableValue("code"), EncodableValue("ok")},
                                   {EncodableValue("message"), EncodableValue("AI command pipe server started")},
                                   {EncodableValue("pipeName"), EncodableValue("tolmek_a")},
                                   {EncodableValue("pipePath"), EncodableValue(PathOf("tolmek_a"))}}));

  // Names that are missing or could leave the folder leave the running server running.
  const std::vector<std::optional<EncodableValue>> refused = {
      std::nullopt,          EncodableValue(""),       EncodableValue(int32_t{3}), EncodableValue("a/b"),
      EncodableValue(".."), EncodableValue("."),      EncodableValue("a b"),      EncodableValue(std::string(101, 'n'))};
  for (const auto& name : refused) {
    EncodableMap arguments;
    if (name) arguments[EncodableValue("pipeName")] = *name;
    const auto status = CallServer("startServer", EncodableValue(arguments));
    EXPECT_EQ(status.at(EncodableValue("code")), EncodableValue("invalid_pipe_name"));
    // A refused name is not echoed back.
    EXPECT_EQ(status.count(EncodableValue("pipeName")), 0u);
    // The name has to be checked before the running server is touched; otherwise a bad call would
    // stop a good server.
    EXPECT_TRUE(server_->running());
    EXPECT_EQ(server_->pipe_path(), PathOf("tolmek_a"));
  }
  // Arguments that are a bare string instead of a map are treated like a missing name.
  EXPECT_EQ(CallServer("startServer", EncodableValue("tolmek_a")).at(EncodableValue("code")),
            EncodableValue("invalid_pipe_name"));
  // 100 letters are within the name rule and 101 are not. The start itself may still fail, because
  // folder and name together can exceed what a socket address holds, so only the name error is
  // ruled out.
  EXPECT_NE(StartAs(std::string(100, 'n')).at(EncodableValue("code")), EncodableValue("invalid_pipe_name"));
}

TEST_F(AiCommandPipeServerTest, StateAndStopBeforeAndAfterAStart) {
  // Before a first start the reply has no name or path; ok is false here although the code is
  // "ok", as it follows the running state.
  EXPECT_EQ(CallServer("getState"), (EncodableMap{{EncodableValue("ok"), EncodableValue(false)},
                                                  {EncodableValue("code"), EncodableValue("ok")},
                                                  {EncodableValue("message"), EncodableValue("stopped")},
                                                  {EncodableValue("running"), EncodableValue(false)}}));
  // Stopping a server that was never started counts as success.
  EXPECT_EQ(CallServer("stopServer"), (EncodableMap{{EncodableValue("ok"), EncodableValue(true)},
                                                    {EncodableValue("code"), EncodableValue("ok")},
                                                    {EncodableValue("message"),
                                                     EncodableValue("AI command pipe server stopped")}}));
  StartServing("p");
  auto state = CallServer("getState");
  EXPECT_EQ(state.at(EncodableValue("message")), EncodableValue("running"));
  EXPECT_EQ(state.at(EncodableValue("running")), EncodableValue(true));

  struct stat info {};
  ASSERT_EQ(::stat(PathOf("p").c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const auto stopped = CallServer("stopServer");
  EXPECT_EQ(stopped.at(EncodableValue("pipeName")), EncodableValue("p"));
  EXPECT_EQ(stopped.at(EncodableValue("pipePath")), EncodableValue(PathOf("p")));
  // Stopping has to remove the socket file as well, not just close the listener.
  EXPECT_NE(::stat(PathOf("p").c_str(), &info), 0);
  EXPECT_EQ(Connect(PathOf("p")), -1);
  state = CallServer("getState");
  EXPECT_EQ(state.at(EncodableValue("message")), EncodableValue("stopped"));
  // The last name is still reported after the stop, unlike in the state before the first start.
  EXPECT_EQ(state.at(EncodableValue("pipeName")), EncodableValue("p"));
  EXPECT_TRUE(testsupport::CallChannel(engine_.app_messenger(), kAiCommandPipeChannel, "noSuchMethod", nullptr)
                  .notImplemented);
}

// The folder part adds 76 characters and the name 60, which with the separator is 137 even before
// the outer folder, more than the 108 bytes of a Linux socket address. The name alone is valid, so
// the failure comes from the path.
TEST_F(AiCommandPipeServerTest, APathTooLongForASocketFailsToStart) {
  QTemporaryDir deep(folder_.path() + "/" + QString(70, 'd') + "XXXXXX");
  ASSERT_TRUE(deep.isValid());
  server_.reset();  // one handler per channel
  server_ = std::make_unique<AiCommandPipeServer>(engine_.native_messenger(), deep.path().toStdString());
  const auto status = StartAs(std::string(60, 'n'));
  EXPECT_EQ(status.at(EncodableValue("code")), EncodableValue("start_failed"));
  EXPECT_EQ(status.at(EncodableValue("message")), EncodableValue("Failed to start AI command pipe server"));
  // Unlike a refused name, a failed start does tell which path was tried.
  EXPECT_EQ(status.count(EncodableValue("pipePath")), 1u);
}

// Two situations at the same path: a socket file nobody listens on, which the server must take
// over, and one with a live listener, which it must leave alone until that listener is gone.
TEST_F(AiCommandPipeServerTest, ALeftSocketIsReplacedAndALiveOneWaitedFor) {
  // A socket file without a listener, as a crashed run leaves it.
  const auto bound = [](const std::string& path, bool listening) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Without listen() the file exists but connections are refused, just like the file of a
    // process that has ended.
    if (listening) ::listen(fd, 4);
    return fd;
  };
  ::close(bound(PathOf("left"), false));
  StartServing("left");
  auto reply = Exchange(PathOf("left"), "x\n");
  EXPECT_EQ(Await(reply), "{\"ok\":true}\n");

  const int other = bound(PathOf("held"), true);
  // StartAs instead of StartServing, whose probe would reach the other listener and then wait for
  // a count that does not rise. The start reports ok although the path is still taken.
  ASSERT_EQ(StartAs("held").at(EncodableValue("code")), EncodableValue("ok"));
  SpinUntil([] { return false; }, 300);
  struct stat info {};
  ASSERT_EQ(::stat(PathOf("held").c_str(), &info), 0);  // still the other's socket
  ::close(other);
  ::unlink(PathOf("held").c_str());
  // The other listener is closed and its file removed, so a connection that succeeds now can only
  // reach the server under test.
  ASSERT_TRUE(WaitForListener(PathOf("held")));
  auto served = Exchange(PathOf("held"), "y\n");
  EXPECT_EQ(Await(served), "{\"ok\":true}\n");
}

// Stop is called on the thread that would also deliver the app's answer, so it must not wait for
// that answer, nor for a client that sends nothing. The client still gets a reply in both cases.
TEST_F(AiCommandPipeServerTest, StopReturnsPromptlyWhileAClientWaits) {
  struct Case {
    const char* name;
    std::string bytes;  // a silent client, or one whose answer never comes
    std::string reply;
  };
  const std::vector<Case> cases = {{"silent client", "", kReadFailed + "\n"},
                                   {"answer never comes", "wait\n", kTimedOut + "\n"}};
  std::vector<std::unique_ptr<engine::MethodResult>> held;
  answer_ = [&](std::unique_ptr<engine::MethodResult> r) { held.push_back(std::move(r)); };
  for (const auto& c : cases) {
    StartServing("s");
    requests_.clear();
    const uint64_t before = server_->accepted();
    auto reply = Exchange(PathOf("s"), c.bytes);
    // The server holds the connection (and, with a line, waits for its answer).
    ASSERT_TRUE(SpinUntil([&] { return server_->accepted() > before; })) << c.name;
    // With a line sent, waits until the app has the request, so that Stop meets the server waiting
    // for an answer and not still reading.
    if (!c.bytes.empty()) ASSERT_TRUE(SpinUntil([&] { return requests_.size() == 1; })) << c.name;
    QElapsedTimer timer;
    timer.start();
    server_->Stop();
    // Far below the default timeout of 30000 ms, so a Stop that sat out the wait would be noticed.
    EXPECT_LT(timer.elapsed(), 100) << c.name;
    EXPECT_EQ(Await(reply), c.reply) << c.name;
  }
}

// The client sends nothing and keeps its sending side open, so the 100 ms limit is the only thing
// that can end the connection. The limit is set before the start.
TEST_F(AiCommandPipeServerTest, AConnectionSilentTooLongIsAnsweredReadFailed) {
  server_->set_idle_limit(std::chrono::milliseconds(100));
  StartServing("idle");
  auto reply = Exchange(PathOf("idle"), "");
  EXPECT_EQ(Await(reply), kReadFailed + "\n");
  EXPECT_TRUE(requests_.empty());
}

// The hostile callers' script (ai_pipe_hostile_callers.py) against the server's socket.
class HostileCallers {
 public:
  HostileCallers(const std::string& path, int idle, int dribblers, int bytes, double interval) {
    // Lets the script's error output through to the test log and keeps its standard output for
    // NextLine.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start("/usr/bin/python3", {AI_PIPE_HOSTILE_CALLERS, QString::fromStdString(path), QString::number(idle),
                                        QString::number(dribblers), QString::number(bytes), QString::number(interval)});
  }
  // Ends the script whatever state a failed test left it in, and waits so that no process object
  // is destroyed while its process runs.
  ~HostileCallers() {
    process_.kill();
    process_.waitForFinished(3000);
  }
  // The next line it printed, the event loop running meanwhile; an empty object when none came.
  QJsonObject NextLine(int limit_ms) {
    // Also stops when the script has ended, so a missing interpreter fails at once instead of
    // using up the limit. The empty object then reads as 0 connected and fails the assertion of
    // the caller.
    SpinUntil([&] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; }, limit_ms);
    return process_.canReadLine() ? QJsonDocument::fromJson(process_.readLine()).object() : QJsonObject{};
  }
  void EndInput() { process_.closeWriteChannel(); }

 private:
  QProcess process_;
};

// Eighteen callers that never send a byte and one that sends a byte now and then hold their
// connections; a real caller behind them is answered at once, while they still wait.
TEST_F(AiCommandPipeServerTest, CallersThatSendNoLineHoldNoOneUp) {
  // Long enough that no caller ends by the idle limit during the test; room for the real caller
  // has to come from somewhere else.
  server_->set_idle_limit(std::chrono::seconds(60));
  StartServing("stuck");
  HostileCallers stuck(PathOf("stuck"), 18, 1, 1000, 0.5);
  // 18 idle callers and 1 slow one; the real caller connects only after all 19 are in.
  ASSERT_EQ(stuck.NextLine(10000)["connected"].toInt(), 19);

  // Made just before the real caller connects and told as soon as the reply has been checked,
  // which keeps the script's start-up out of it.
  const testsupport::ProbeFigures probe("ai_pipe_caller_behind_stuck_ones");
  auto reply = Exchange(PathOf("stuck"), "real\n");
  EXPECT_EQ(Await(reply, 20000), "{\"ok\":true}\n");
  probe.answered();
  EXPECT_EQ(requests_, std::vector<std::string>{"real"});

  stuck.EndInput();
  const QJsonObject ended = stuck.NextLine(10000);
  // Sixteen at once: the longest waiting made room for the later ones, "read_failed".
  int answered = 0;
  for (const QJsonValue& idle : ended["idle"].toArray()) {
    // An idle caller that was answered shows its reply as text; one that got none has another kind
    // of value and counts as still held.
    if (idle.isString()) {
      EXPECT_EQ(idle.toString().toStdString(), kReadFailed + "\n");
      ++answered;
    }
  }
  // Callers that were never answered can be at most as many as the server holds at once. With room
  // for sixteen, at least two of the eighteen must have been turned away.
  EXPECT_LE(ended["idle"].toArray().size() - answered, static_cast<int>(AiCommandPipeServer::kMaxCallers));
}

// The idle limit is a deadline for the whole request: a byte now and then does not renew it.
TEST_F(AiCommandPipeServerTest, ACallerDribblingItsLineEndsAtItsDeadline) {
  // The line needs about 4 seconds (40 bytes, 0.1 s apart), well past this limit. If each byte
  // renewed the limit, all 40 would be sent before the reply.
  server_->set_idle_limit(std::chrono::milliseconds(500));
  StartServing("dribble");
  HostileCallers dribbler(PathOf("dribble"), 0, 1, 40, 0.1);
  ASSERT_EQ(dribbler.NextLine(10000)["connected"].toInt(), 1);
  const QJsonObject ended = dribbler.NextLine(20000);
  const QJsonObject caller = ended["dribblers"].toArray().at(0).toObject();
  EXPECT_EQ(caller["reply"].toString().toStdString(), kReadFailed + "\n");
  EXPECT_LT(caller["sentBeforeReply"].toInt(), 40) << "answered only once the line stopped coming";
  EXPECT_TRUE(requests_.empty());
}

// Root only: the server runs under another uid (setpriv), and a root client, which the
// socket's mode does not stop, is closed unanswered by the peer check.
TEST_F(AiCommandPipeServerTest, APeerOfAnotherUserIsClosedUnanswered) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  // Outside this process's private temporary folder, which the other user cannot enter.
  char made[] = "/tmp/ai-pipe-peer-XXXXXX";
  ASSERT_NE(::mkdtemp(made), nullptr);
  const std::string folder = made;
  // mkdtemp makes the folder accessible to its owner alone, so it is handed to the user the server
  // will run as.
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  const std::string self = QCoreApplication::applicationFilePath().toStdString();
  // The child becomes this same test binary under the other uid, limited to the helper test; the
  // folder reaches it through the environment. If the exec fails, _exit ends the child without
  // running the parent's exit handlers, and the loop below notices that it is gone.
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("AI_PIPE_SERVER_FOLDER", folder.c_str(), 1);
    ::execl("/usr/bin/setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", self.c_str(),
            "--gtest_filter=AiCommandPipeServerHelper.ServesUntilKilled", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const std::string path = folder + "/other";
  int status = 0;
  bool exited = false;
  const bool serving = SpinUntil([&] {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return true;
    // Once the child has been collected, exited keeps waitpid from being called again; SpinUntil
    // asks the condition once more after it has come true, and a second call would find no child.
    exited = exited || ::waitpid(child, &status, WNOHANG) == child;
    return exited;
  }) && !exited;
  if (exited) {
    // The other user cannot reach this binary or its libraries (a build under a private
    // home folder): the case cannot be set up here, which says nothing of the server.
    std::filesystem::remove_all(folder);
    GTEST_SKIP() << "the test binary cannot run as uid 65534 from " << self;
  }
  // The socket file is there from bind(), before listen(): a refused connect is a server
  // not yet listening, tried again.
  std::string reply = "<not served>";
  // Only a refused connection is tried again. If the socket never appeared, reply keeps its marker
  // and the final check fails.
  if (serving) {
    QElapsedTimer waited;
    waited.start();
    do {
      auto exchange = Exchange(path, "{}\n");
      reply = Await(exchange);
    } while (reply == "<refused>" && waited.elapsed() < 5000);
  }
  ::kill(child, SIGTERM);
  ::waitpid(child, &status, 0);
  std::filesystem::remove_all(folder);
  // Empty means connected and closed without a byte. A server that had taken the request would
  // have sent "answered", and the markers for refused or unserved connections differ as well.
  EXPECT_EQ(reply, "");
}

// The other user's server of the case above; skipped in every other run.
TEST(AiCommandPipeServerHelper, ServesUntilKilled) {
  // Set by the parent test alone, so an ordinary run of all tests skips this one at once.
  const char* folder = std::getenv("AI_PIPE_SERVER_FOLDER");
  if (!folder) GTEST_SKIP() << "runs only as the helper of APeerOfAnotherUserIsClosedUnanswered";
  if (!IMainThreadRunner::instance()) IMainThreadRunner::setInstance(std::make_unique<MainThreadRunner>());
  engine::Engine engine;
  engine::MethodChannel(engine.app_messenger(), kAiCommandPipeChannel)
      .SetMethodCallHandler([](const engine::MethodCall&, std::unique_ptr<engine::MethodResult> r) {
        r->Success(EncodableValue("answered"));
      });
  AiCommandPipeServer server(engine.native_messenger(), folder);
  // The name has to match the "/other" path the parent looks for.
  ASSERT_TRUE(server.Start("other", 0));
  // The parent normally ends this process much earlier; the limit keeps it from staying behind if
  // the parent is gone.
  SpinUntil([] { return false; }, 20000);
}

}  // namespace
}  // namespace runner::pipe_test
