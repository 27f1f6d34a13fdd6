/*
 * Runs the HTTP client against real sockets and checks what its callers receive: an answer, or an
 * error with a type and, where the server answered in full, the response. Ordinary routes come
 * from a threaded loopback server whose gate can hold an answer back, while damaged, oversized and
 * redirecting answers come from CannedServer on the test's own event loop. Timeout tests replace
 * the app clock, so limits of many seconds pass at once. Where a request must not leave the
 * client, the tests compare the server's request count before and after.
 */
#include "cloud_api/http/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <QCoroTask>
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "cloud_api/http/cancel_token.h"
#include "cloud_api/http/http_hooks.h"
#include "canned_server.h"
#include "reserved_port.h"
#include "cloud_api/http/cache_options.h"
#include "cloud_api/http/interceptor.h"
#include "cloud_api/http/response_cache.h"
#include "core/fake_clock.h"
#include "loopback_server.h"

using namespace std::chrono_literals;

namespace cloud_api::http {
namespace {

using Type = HttpError::Type;

// Turns the event loop until the task ends. The client's network events need that loop, and so
// does CannedServer, which answers from the same thread.
HttpResult await(QCoro::Task<HttpResult>&& task) { return QCoro::waitFor(std::move(task)); }

// Records what passes it and may answer in place of the server.
struct RecordingInterceptor : Interceptor {
  std::string name;
  std::vector<std::string>* trace;
  // Left empty, the request goes on to the next interceptor; once set, it ends the chain and
  // stands as the answer.
  std::optional<HttpResponse> answer;
  RecordingInterceptor(std::string n, std::vector<std::string>* t) : name(std::move(n)), trace(t) {}
  std::optional<HttpResponse> onRequest(RequestOptions& request) override {
    trace->push_back(name + ":request");
    // Appending rather than replacing makes the header record the order: after A and then B it
    // reads "AB".
    request.headers["X-Trace"] = request.header("X-Trace").value_or("") + name;
    return answer;
  }
  void onResponse(HttpResponse&) override { trace->push_back(name + ":response"); }
  void onError(HttpError&) override { trace->push_back(name + ":error"); }
};

// Registers the routes before the server starts, anew for each test, so hit counts and the gate
// begin fresh. Several routes echo what they received, which lets a test check what truly went
// over the wire instead of what the client meant to send.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.get("/json", [](const httplib::Request& request, httplib::Response& response) {
      response.set_header("X-Seen-Trace", request.get_header_value("X-Trace"));
      response.set_header("X-Seen-Hook", request.get_header_value("X-Hook"));
      response.set_content(R"({"b":1,"a":[true]})", "application/json");
    });
    server_.get("/text",
                [](const httplib::Request&, httplib::Response& response) { response.set_content("1", "text/plain"); });
    server_.get("/missing", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content(R"({"code":404})", "application/json");
    });
    server_.get("/echo-query", [](const httplib::Request& request, httplib::Response& response) {
      nlohmann::json params = nlohmann::json::object();
      for (const auto& [name, value] : request.params) params[name] = value;
      response.set_content(params.dump(), "application/json");
    });
    server_.get("/held", [this](const httplib::Request&, httplib::Response& response) {
      // Blocks the server's handler until the test opens the gate, so the request stays unanswered
      // for as long as a test needs.
      server_.waitAtGate();
      response.set_content("late", "text/plain");
    });
    server_.post("/held", [this](const httplib::Request&, httplib::Response& response) {
      server_.waitAtGate();
      response.set_content("late", "text/plain");
    });
    server_.post("/upload", [](const httplib::Request& request, httplib::Response& response) {
      nlohmann::json parts = nlohmann::json::object();
      for (const auto& [name, part] : request.files)
        parts[name] = {{"filename", part.filename}, {"content", part.content}};
      response.set_content(parts.dump(), "application/json");
    });
    server_.post("/any", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("{}", "application/json");
    });
    server_.get("/file", [](const httplib::Request&, httplib::Response& response) {
      // 100000 + 3 bytes; the download test checks for the exact size 100003.
      response.set_content(std::string(100000, 'x') + "end", "application/octet-stream");
    });
    server_.start();
  }

  LoopbackServer server_;
};

TEST_F(HttpClientTest, AnswersCarryStatusBodyAndHeadersAndTheStatusRuleDecidesSuccess) {
  HttpClient client(ClientSettings::withTimeouts(server_.url(""), std::chrono::seconds(5)));
  const HttpResult json = await(client.get("/json"));
  ASSERT_TRUE(json.ok()) << json.error().message;
  EXPECT_EQ(json.response().statusCode, 200);
  EXPECT_EQ(json.response().data, Json::parse(R"({"b":1,"a":[true]})"));
  EXPECT_EQ(json.response().realUri, server_.url("/json"));
  EXPECT_EQ(json.response().header("Content-Type").value_or(""), "application/json");

  const HttpResult text = await(client.get("/text"));
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.response().data, Json("1"));  // not JSON by its type: stays text

  const HttpResult missing = await(client.get("/missing"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().type, Type::BadResponse);
  ASSERT_TRUE(missing.error().response);
  EXPECT_EQ(missing.error().response->statusCode, 404);
  // The body of an error status is decoded like that of a success, so callers can read the
  // server's own code from it.
  EXPECT_EQ(missing.error().response->data["code"], 404);

  auto everything = ClientSettings::withTimeouts(server_.url(""), std::chrono::seconds(5));
  // Success is decided by this rule alone: the same 404 that was a BadResponse above now comes
  // back as an ordinary response.
  everything.validateStatus = ClientSettings::acceptEveryStatus;
  HttpClient lenient(everything);
  const HttpResult accepted = await(lenient.get("/missing"));
  ASSERT_TRUE(accepted.ok());
  EXPECT_EQ(accepted.response().statusCode, 404);
}

TEST_F(HttpClientTest, QueryValuesCannotChangeTheAddressShape) {
  HttpClient client(ClientSettings::withTimeouts(server_.url(""), std::chrono::seconds(5)));
  // The values hold characters that have a meaning in an address. Pasted in raw, "86&admin=1"
  // would reach the server as code=86 plus a second parameter admin=1, and '#' would cut off the
  // rest. Comparing the whole echoed object also catches an extra parameter.
  const HttpResult result = await(client.get("/echo-query", {{"code", "86&admin=1"}, {"name", "a b/+?#"}}));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.response().data, Json::parse(R"({"code":"86&admin=1","name":"a b/+?#"})"));
}

TEST_F(HttpClientTest, InterceptorsAndHooksSeeEveryRequestAndAnswerInOrder) {
  std::vector<std::string> trace;
  auto first = std::make_shared<RecordingInterceptor>("A", &trace);
  auto second = std::make_shared<RecordingInterceptor>("B", &trace);
  HttpClient client(ClientSettings::withTimeouts(server_.url(""), std::chrono::seconds(5)));
  client.addInterceptor(first);
  client.addInterceptor(second);

  std::vector<int> answered;
  std::vector<Type> failed;
  // Hooks are registered for the process and not for one client, and these capture local variables
  // by reference. They have to be removed with the returned number before the test returns, or a
  // later request would write into dead variables.
  const int hooks = addHooks({[&](RequestOptions& request) {
                                trace.push_back("hook:request");
                                request.headers["X-Hook"] = "added";
                              },
                              [&](const HttpResponse& response) {
                                trace.push_back("hook:response");
                                answered.push_back(response.statusCode);
                              },
                              [&](const HttpError& error) {
                                trace.push_back("hook:error");
                                failed.push_back(error.type);
                              }});
  // A hook that throws must not fail the request: the calls below still succeed and the other
  // hooks still run.
  const int throwing = addHooks({[](RequestOptions&) { throw std::runtime_error("hook fault"); }, nullptr, nullptr});

  const HttpResult result = await(client.get("/json"));
  ASSERT_TRUE(result.ok());
  // The server echoes the header it saw, so "AB" proves that A ran before B and that both changes
  // were sent.
  EXPECT_EQ(result.response().header("X-Seen-Trace"), "AB");
  EXPECT_EQ(result.response().header("X-Seen-Hook"), "added");
  // Responses pass the interceptors in the order they were added, not in reverse.
  EXPECT_EQ(trace, (std::vector<std::string>{"hook:request", "A:request", "B:request", "A:response", "B:response",
                                             "hook:response"}))
      << "the hooks before the first interceptor and after the last";

  trace.clear();
  EXPECT_FALSE(await(client.get("/missing")).ok());
  // A refused status takes the error path alone: no interceptor or hook hears of a response, so
  // `answered` still holds just the first 200.
  EXPECT_EQ(trace, (std::vector<std::string>{"hook:request", "A:request", "B:request", "A:error", "B:error", "hook:error"}));
  EXPECT_EQ(answered, std::vector<int>{200});
  EXPECT_EQ(failed, std::vector<Type>{Type::BadResponse});

  // An answer from an interceptor stands for the server's: nothing goes on the wire,
  // and the response hook reads it like one (the POST cache's answers).
  trace.clear();
  const int hitsBefore = server_.hits();
  first->answer = HttpResponse{.statusCode = 200, .data = "from interceptor"};
  const HttpResult local = await(client.get("/json"));
  ASSERT_TRUE(local.ok());
  EXPECT_EQ(local.response().data, Json("from interceptor"));
  // A's answer skips everything between it and the response hook: B never sees the request, and
  // neither interceptor gets onResponse.
  EXPECT_EQ(trace, (std::vector<std::string>{"hook:request", "A:request", "hook:response"}));
  EXPECT_EQ(server_.hits(), hitsBefore);
  EXPECT_EQ(answered, (std::vector<int>{200, 200}));
  removeHooks(hooks);
  removeHooks(throwing);
}

TEST_F(HttpClientTest, CancelBeforeOrDuringARequestEndsItAsCancelled) {
  HttpClient client(ClientSettings::withTimeouts(server_.url(""), std::chrono::seconds(5)));
  RequestOptions options;
  options.cancelToken = std::make_shared<CancelToken>();
  // The token is already cancelled when the request is made, so the client has to look at it
  // before sending; the unchanged hit count proves that it does.
  options.cancelToken->cancel();
  const int hitsBefore = server_.hits();
  const HttpResult early = await(client.get("/json", Json::object(), options));
  ASSERT_FALSE(early.ok());
  EXPECT_EQ(early.error().type, Type::Cancel);
  EXPECT_EQ(server_.hits(), hitsBefore);

  // A cancelled token cannot serve again here, so the second half takes a new one.
  auto token = std::make_shared<CancelToken>();
  options.cancelToken = token;
  auto running = client.get("/held", Json::object(), options);
  // The request must be waiting at the gate before the token is cancelled; otherwise this would
  // merely repeat the early case.
  ASSERT_TRUE(server_.waitUntilWaiting(5000));
  token->cancel();
  const HttpResult late = await(std::move(running));
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().type, Type::Cancel);
  EXPECT_FALSE(late.error().response);
}

TEST_F(HttpClientTest, AClosedPortGivesNoAnswerWithAMessage) {
  // A port held but not listening: connections are refused.
  const testsupport::ReservedPort held;
  ASSERT_NE(held.port(), 0);
  // `held` lives until the end of the test, which keeps the port reserved while the client tries
  // it.
  const quint16 closedPort = held.port();
  HttpClient client(
      ClientSettings::withTimeouts("http://127.0.0.1:" + std::to_string(closedPort), std::chrono::seconds(5)));
  const HttpResult result = await(client.get("/json"));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().type, Type::ConnectionError);
  EXPECT_FALSE(result.error().message.empty());
  EXPECT_FALSE(result.error().response);
}

TEST_F(HttpClientTest, ReceiveTimeoutRunsOnTheAppClock) {
  core::FakeClock clock;
  core::ScopedClock installed(clock);
  HttpClient client(ClientSettings::withTimeouts(server_.url(""), std::chrono::seconds(30)));
  RequestOptions options;
  // The request's own limit of 5 s overrides the client's 30 s. The message check at the end tells
  // the two apart, since it looks for "5000 ms".
  options.receiveTimeout = std::chrono::seconds(5);
  bool done = false;
  std::optional<HttpResult> outcome;
  // The test has to move the clock while the request is pending, so it attaches a continuation and
  // watches `done` instead of blocking in await().
  auto task = client.post("/held", {{"n", 1}}, options).then([&](HttpResult result) {
    outcome = std::move(result);
    done = true;
  });
  ASSERT_TRUE(server_.waitUntilWaiting(5000));
  QTest::qWait(200);  // the client hears that the request went out
  // One millisecond short of the limit nothing may happen. The short real wait gives a timer that
  // fires too early the chance to show itself, and the last millisecond then completes the 5000.
  clock.advance(4999ms);
  QTest::qWait(20);
  EXPECT_FALSE(done);
  clock.advance(1ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
  ASSERT_FALSE(outcome->ok());
  EXPECT_EQ(outcome->error().type, Type::ReceiveTimeout);
  // Releases the server's handler, which is still blocked at the gate although the client has
  // given up.
  server_.openGate();
  EXPECT_NE(outcome->error().message.find("5000 ms"), std::string::npos);
}

TEST_F(HttpClientTest, ConnectTimeoutWhenTheTlsHandshakeNeverCompletes) {
  core::FakeClock clock;
  core::ScopedClock installed(clock);
  // The TCP connection succeeds, but the client's TLS greeting is never answered. The connect
  // timeout therefore has to cover the handshake too; if it ended with the TCP connection, this
  // request would not end as a ConnectionTimeout.
  QTcpServer silent;  // accepts, never speaks TLS
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  std::vector<QTcpSocket*> accepted;
  QObject::connect(&silent, &QTcpServer::newConnection, [&] { accepted.push_back(silent.nextPendingConnection()); });
  HttpClient client(ClientSettings::withTimeouts("https://127.0.0.1:" + std::to_string(silent.serverPort()),
                                                 std::chrono::seconds(15)));
  bool done = false;
  std::optional<HttpResult> outcome;
  auto task = client.get("/status").then([&](HttpResult result) {
    outcome = std::move(result);
    done = true;
  });
  // Fake time may move only once the connection exists, so that the limit is spent in the
  // handshake and not in reaching the port. Then 14999 ms must leave the request pending and 1 ms
  // more must end it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !accepted.empty(); }, 5000));
  clock.advance(14999ms);
  QTest::qWait(20);
  EXPECT_FALSE(done);
  clock.advance(1ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
  ASSERT_FALSE(outcome->ok());
  EXPECT_EQ(outcome->error().type, Type::ConnectionTimeout);
}

TEST_F(HttpClientTest, MultipartUploadSendsFieldsThenFiles) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("clip.bin").toStdString();
  // The explicit length 8 is needed because the content starts with a zero byte, at which a plain
  // C string would end. The stream is a temporary, so the file is closed before the upload reads
  // it.
  std::ofstream(path, std::ios::binary) << std::string("\0\1binary", 8);
  HttpClient client(ClientSettings::withTimeouts(server_.url(""), std::chrono::seconds(5)));
  FormData form;
  // The quote inside the value checks that a field's content arrives unchanged.
  form.fields = {{"key", "k-1"}, {"upToken", "t\"ok"}};
  // The third member is left empty, and the part then carries the file name from the path,
  // "clip.bin".
  form.files = {{"file", path, "", "application/octet-stream"}};
  const HttpResult result = await(client.upload("/upload", form));
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(result.response().data["key"]["content"], "k-1");
  EXPECT_EQ(result.response().data["upToken"]["content"], "t\"ok");
  EXPECT_EQ(result.response().data["file"]["filename"], "clip.bin");
  EXPECT_EQ(result.response().data["file"]["content"], std::string("\0\1binary", 8));

  form.files = {{"file", dir.filePath("absent.bin").toStdString(), "", "application/octet-stream"}};
  const HttpResult unreadable = await(client.upload("/upload", form));
  ASSERT_FALSE(unreadable.ok());
  // A file that cannot be read is reported as Refused, unlike a failure of the connection.
  EXPECT_EQ(unreadable.error().type, Type::Refused);
}

TEST_F(HttpClientTest, DownloadWritesOnlyAnAcceptedBodyToTheFile) {
  QTemporaryDir dir;
  const std::filesystem::path target = dir.filePath("saved.bin").toStdString();
  HttpClient client(ClientSettings::withTimeouts(server_.url(""), std::chrono::seconds(5)));
  const HttpResult saved = await(client.download("/file", target));
  ASSERT_TRUE(saved.ok());
  // The body went to the file, so the response holds none.
  EXPECT_TRUE(saved.response().data.is_null());
  EXPECT_EQ(std::filesystem::file_size(target), 100003u);

  const std::filesystem::path other = dir.filePath("other.bin").toStdString();
  const HttpResult missing = await(client.download("/missing", other));
  ASSERT_FALSE(missing.ok());
  // An error body is kept in the response, where the caller can read it, and the target path is
  // never created.
  EXPECT_EQ(missing.error().response->data["code"], 404);
  EXPECT_FALSE(std::filesystem::exists(other));
}

TEST_F(HttpClientTest, ATokenNeverTravelsOverPlainHttp) {
  HttpClient client(ClientSettings::withTimeouts(server_.url(""), std::chrono::seconds(5)));
  const int hitsBefore = server_.hits();
  struct Case {
    Json headers;
    Json body;
  };
  // A credential bars plain HTTP wherever it sits: in a header, at the top of the body or nested
  // inside it. The refusal comes before sending, so the hit count below stays the same.
  for (const Case& refused :
       {Case{{{"token", "secret-token"}}, Json::object()}, Case{{{"Authorization", "Bearer x"}}, Json::object()},
        Case{Json::object(), {{"authkey", "secret"}, {"userid", 1}}},
        Case{Json::object(), {{"info", {{"token", "nested"}}}}}}) {
    RequestOptions options;
    options.headers = refused.headers;
    const HttpResult result = await(client.post("/any", refused.body, options));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().type, Type::Refused);
    EXPECT_NE(result.error().message.find("plain HTTP"), std::string::npos);
  }
  EXPECT_EQ(server_.hits(), hitsBefore);
  RequestOptions harmless;
  // An empty token counts as none, and a password in the body does not bar plain HTTP, so this
  // request goes out.
  harmless.headers = {{"token", ""}, {"client_type", 3}};
  EXPECT_TRUE(await(client.post("/any", {{"password", "device protocol"}}, harmless)).ok());
}

// The body in gzip form, by the gzip command line.
std::string gzipped(const std::string& body) {
  QProcess gzip;
  gzip.start("gzip", {"-c", "-n"});
  gzip.write(QByteArray::fromStdString(body));
  // Closing the input tells gzip that the body is complete; without it the process would wait for
  // more and never finish. The -n option keeps name and time out of the header, so equal bodies
  // give equal bytes.
  gzip.closeWriteChannel();
  gzip.waitForFinished(10000);
  return gzip.readAllStandardOutput().toStdString();
}

// The body in the zlib form of Content-Encoding "deflate".
std::string deflated(const std::string& body) {
  return qCompress(QByteArray::fromStdString(body)).mid(4).toStdString();  // without Qt's length prefix
}

// A transfer that ends early (a body shorter than its length, compression that does
// not decode) is no answer: not a cut 200, not a kept file, not a cache entry.
TEST(HttpClientFailuresTest, AnAnswerThatDoesNotArriveWholeIsNoAnswer) {
  CannedServer server;
  // Announces 100 bytes but sends the 5 of {"a": before the connection closes.
  const std::string cut = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"a\":";
  server.answers["/cut"] = cut;
  server.answers["/cut-error"] = "HTTP/1.1 404 Not Found\r\nContent-Length: 100\r\n\r\n{\"code\":";
  server.answers["/bad-gzip"] = CannedServer::answer("200 OK", "not gzip at all", "Content-Encoding: gzip\r\n");
  const std::string json = R"({"list":")" + std::string(20000, 'd') + R"("})";
  const std::string deflate = deflated(json);
  // answer() states the length of the half that is sent, so the transfer itself looks complete and
  // just the decoder can notice the missing rest.
  server.answers["/cut-deflate"] =
      CannedServer::answer("200 OK", deflate.substr(0, deflate.size() / 2), "Content-Encoding: deflate\r\n");
  server.answers["/gzip"] = CannedServer::answer("200 OK", gzipped(json),
                                                 "Content-Encoding: gzip\r\nContent-Type: application/json\r\n");
  server.answers["/deflate"] = CannedServer::answer("200 OK", deflate, "Content-Encoding: deflate\r\n");
  HttpClient client(ClientSettings::withTimeouts(server.url(""), std::chrono::seconds(5)));
  for (const char* path : {"/gzip", "/deflate"}) {  // whole encoded answers decode
    const HttpResult result = await(client.get(path));
    ASSERT_TRUE(result.ok()) << path << ": " << result.error().message;
    const Json& data = result.response().data;
    // The gzip answer is typed as JSON and arrives parsed, while the deflate answer has no type
    // and may stay text. Both are brought back to text before the comparison.
    EXPECT_EQ(data.is_string() ? data.get<std::string>() : data.dump(), json) << path;
  }
  for (const char* path : {"/cut", "/cut-error", "/bad-gzip", "/cut-deflate"}) {
    const HttpResult result = await(client.get(path));
    ASSERT_FALSE(result.ok()) << path;
    EXPECT_EQ(result.error().type, Type::ConnectionError) << path;
    // Even the 404 with a cut body carries no response: a status alone does not make an answer.
    EXPECT_FALSE(result.error().response) << path;
    EXPECT_FALSE(result.error().message.empty()) << path;
  }

  QTemporaryDir dir;
  server.answers["/file"] = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(50000, 'x');
  const HttpResult download = await(client.download("/file", dir.filePath("saved.bin").toStdString()));
  ASSERT_FALSE(download.ok());
  EXPECT_EQ(download.error().type, Type::ConnectionError);
  // Half of the announced 100000 bytes arrived. The folder must be empty, hidden files included,
  // so a partial file left under a temporary name fails the test too.
  EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  server.answers["/empty"] = CannedServer::answer("200 OK", "");  // whole, and empty
  const std::filesystem::path empty = dir.filePath("empty.bin").toStdString();
  ASSERT_TRUE(await(client.download("/empty", empty)).ok());
  EXPECT_EQ(std::filesystem::file_size(empty), 0u);

  // Nothing failed is cached: the next request asks the server again.
  auto cache = std::make_shared<ResponseCache>(ResponseCacheConfig{});
  HttpClient cached(ClientSettings::withTimeouts(server.url(""), std::chrono::seconds(5)));
  cached.addInterceptor(cache);
  RequestOptions options;
  setCacheOptions(options.extra, CacheOptions{.maxAgeMs = 60000});
  server.answers["/list"] = cut;
  const size_t before = server.requests().size();
  EXPECT_FALSE(await(cached.get("/list", Json::object(), options)).ok());
  EXPECT_EQ(cache->memoryCount(), 0u);
  server.answers["/list"] = CannedServer::answer("200 OK", R"({"a":1})", "Content-Type: application/json\r\n");
  for (int round = 0; round < 2; ++round) {  // the second answer comes from the cache
    const HttpResult whole = await(cached.get("/list", Json::object(), options));
    ASSERT_TRUE(whole.ok()) << whole.error().message;
    EXPECT_EQ(whole.response().data, Json::parse(R"({"a":1})"));
  }
  // Three calls but two requests: the failed one and the first whole one. The last call was served
  // from the cache.
  EXPECT_EQ(server.requests().size(), before + 2);
}

TEST(HttpClientFailuresTest, AnswersBeyondTheSizeLimitAreNoAnswerButDownloadsAreNotLimited) {
  EXPECT_EQ(ClientSettings{}.maxAnswerBytes, 16 * 1024 * 1024);
  CannedServer server;
  const std::string big(5000, 'b');
  server.answers["/declared"] = CannedServer::answer("200 OK", big);
  // No length is announced, so the limit has to be applied to the bytes as they arrive.
  server.answers["/undeclared"] = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big;
  server.answers["/error"] = CannedServer::answer("500 Internal Server Error", big);
  // Exactly 1000 bytes: the limit itself is still allowed.
  server.answers["/small"] = CannedServer::answer("200 OK", std::string(1000, 's'));
  // 5000 equal bytes compress to far less than 1000, so this answer is too large only when the
  // decoded bytes are counted.
  server.answers["/inflating"] = CannedServer::answer("200 OK", gzipped(big), "Content-Encoding: gzip\r\n");
  auto settings = ClientSettings::withTimeouts(server.url(""), std::chrono::seconds(5));
  settings.maxAnswerBytes = 1000;
  HttpClient client(settings);
  for (const char* path : {"/declared", "/undeclared", "/error", "/inflating"}) {
    const HttpResult result = await(client.get(path));
    ASSERT_FALSE(result.ok()) << path;
    // Size comes before status: the oversized 500 is a ConnectionError as well, not a BadResponse.
    EXPECT_EQ(result.error().type, Type::ConnectionError) << path;
    EXPECT_NE(result.error().message.find("larger than 1000 bytes"), std::string::npos) << result.error().message;
  }
  EXPECT_TRUE(await(client.get("/small")).ok());

  QTemporaryDir dir;
  const std::filesystem::path target = dir.filePath("big.bin").toStdString();
  // The same 5000 bytes that were refused above pass as a download, because they go to a file.
  const HttpResult download = await(client.download("/declared", target));
  ASSERT_TRUE(download.ok()) << download.error().message;
  EXPECT_EQ(std::filesystem::file_size(target), big.size());
}

// Credentials (here the user id, which may travel over plain HTTP) never follow a
// redirect to another host or port, and a 307 never re-sends the body elsewhere.
TEST(HttpClientFailuresTest, RequestsWithCredentialsFollowSameOriginRedirectsOnly) {
  // Three origins: the first two share the address and differ in port, the third differs in
  // address. A check that compared host names alone would let the redirect to the other port
  // through.
  CannedServer redirector, otherPort, otherHost(QHostAddress("127.0.0.2"));
  for (CannedServer* target : {&redirector, &otherPort, &otherHost})
    target->answers["/land"] = CannedServer::answer("200 OK", R"({"landed":true})", "Content-Type: application/json\r\n");
  const auto redirect = [](const std::string& status, const std::string& location) {
    return CannedServer::answer(status, "", "Location: " + location + "\r\n");
  };
  redirector.answers["/to-port"] = redirect("307 Temporary Redirect", otherPort.url("/land"));
  redirector.answers["/to-host"] = redirect("302 Found", otherHost.url("/land"));
  // A relative location resolves against the redirecting server, so it stays on the same origin.
  redirector.answers["/to-self"] = redirect("307 Temporary Redirect", "/land");
  HttpClient client(ClientSettings::withTimeouts(redirector.url(""), std::chrono::seconds(5)));

  struct Case {
    const char* name;
    std::string method;
    std::string path;
    Json headers;
    Json body;
    bool followed;
  };
  // The cases pair the same redirects with and without credentials. The last two show that leaving
  // the origin is allowed as such, so it is the uid or password that stops the others.
  const Case cases[] = {
      {"body uid, 307 to another port", "POST", "/to-port", Json::object(), {{"uid", "7"}, {"did", "D"}}, false},
      {"header uid, 302 to another host", "GET", "/to-host", {{"uid", "7"}}, nullptr, false},
      {"body password, 307 to another port", "POST", "/to-port", Json::object(), {{"password", "p"}}, false},
      {"header uid, 307 to the same origin", "POST", "/to-self", {{"uid", "7"}}, {{"did", "D"}}, true},
      {"no credentials, 307 to another port", "POST", "/to-port", Json::object(), {{"did", "D"}}, true},
      {"no credentials, 302 to another host", "GET", "/to-host", Json::object(), nullptr, true},
  };
  for (const Case& entry : cases) {
    // Counted anew for every case, since the followed redirects also add requests to these
    // servers.
    const size_t elsewhere = otherPort.requests().size() + otherHost.requests().size();
    RequestOptions options;
    options.method = entry.method;
    options.path = entry.path;
    options.headers = entry.headers;
    options.data = entry.body;
    const HttpResult result = await(client.send(options));
    if (entry.followed) {
      ASSERT_TRUE(result.ok()) << entry.name << ": " << result.error().message;
      EXPECT_EQ(result.response().data["landed"], true) << entry.name;
      EXPECT_TRUE(result.response().isRedirect) << entry.name;
    } else {
      ASSERT_FALSE(result.ok()) << entry.name;
      // A redirect that is not followed ends as a ConnectionError without a response, so the
      // caller does not see the 307 or 302 itself. The unchanged count shows that the other origin
      // was never contacted.
      EXPECT_EQ(result.error().type, Type::ConnectionError) << entry.name;
      EXPECT_FALSE(result.error().response) << entry.name;
      EXPECT_NE(result.error().message.find("redirect"), std::string::npos) << result.error().message;
      EXPECT_EQ(otherPort.requests().size() + otherHost.requests().size(), elsewhere) << entry.name;
    }
  }
}

}  // namespace
}  // namespace cloud_api::http
