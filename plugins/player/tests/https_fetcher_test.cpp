// The HTTPS fetcher against cloudsim's recording files: complete bodies by length and
// by chunks, redirects, and every way a transfer must fail (broken, too long, stalled,
// capped, aborted, untrusted, refused addresses).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "p2p/https_fetcher.h"
#include "cloudsim_fixture.h"

namespace {

using media::FetchState;
using media::HttpsFetcher;
using media::HttpsFetchOptions;
using testsupport::CloudsimFixture;

// cloudsim's generated recording bytes (recordingPatternByte).
uint8_t patternByte(uint64_t index) { return static_cast<uint8_t>((index * 31 + 7) ^ (index >> 12)); }

// Drains the fetcher until Read returns 0. That ends the loop after a complete body as well as
// after a failed, timed-out or aborted transfer, so callers have to look at state() to tell these
// apart.
std::vector<uint8_t> readAll(HttpsFetcher& fetcher) {
  std::vector<uint8_t> out;
  uint8_t piece[7000];
  while (size_t got = fetcher.Read(piece, sizeof piece)) out.insert(out.end(), piece, piece + got);
  return out;
}

// One cloudsim server is shared by the whole suite, so its request log grows from test to test. A
// test that counts requests must compare with a count taken beforehand instead of expecting an
// absolute number.
class HttpsFetcherTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CloudsimFixture::Options options;
    options.fixture = CloudsimFixture::defaultFixture();
    options.listen = {"127.0.0.1", "127.0.0.5"};  // the certificate does not name .5
    options.extraArguments = {"--http-port", "0"};
    // A reference into options.fixture: the entries below have to land in the options handed to
    // CloudsimFixture, and a copy would leave them out.
    auto& recordings = options.fixture["recordings"];
    recordings["plain.mp4"] = {{"bytes", 300000}};
    recordings["chunked.mp4"] = {{"bytes", 100000}, {"chunked", true}};
    recordings["slow.mp4"] = {{"bytes", 100000}, {"behaviour", "slow"}, {"slowMs", 5}};
    recordings["empty.mp4"] = {{"bytes", 0}};
    recordings["break.mp4"] = {{"bytes", 200000}, {"behaviour", "break"}};
    recordings["break-chunked.mp4"] = {{"bytes", 200000}, {"behaviour", "break"}, {"chunked", true}};
    recordings["longer.mp4"] = {{"bytes", 50000}, {"behaviour", "longer"}};
    // The 5 second stall outlasts both the 600 ms read timeout and the 3 second limit of the abort
    // test, so neither test can pass just because the server went on sending.
    recordings["stall.mp4"] = {{"bytes", 200000}, {"behaviour", "stall"}, {"stallSeconds", 5}};
    recordings["moved.mp4"] = {{"redirect", "/recordings/plain.mp4"}, {"redirectStatus", 301}};
    recordings["loop.mp4"] = {{"redirect", "/recordings/loop.mp4"}};
    recordings["to-http.mp4"] = {{"redirect", "http://127.0.0.1:1/recordings/plain.mp4"}};
    cloud_ = new CloudsimFixture(options);
  }
  static void TearDownTestSuite() {
    delete cloud_;
    cloud_ = nullptr;
  }
  // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs against a server that
  // did not start.
  void SetUp() override { ASSERT_TRUE(cloud_->started()) << cloud_->error(); }

  static HttpsFetchOptions trusting() {
    HttpsFetchOptions options;
    options.extraCaFile = cloud_->caPath().string();
    options.readTimeout = std::chrono::milliseconds(3000);
    return options;
  }
  // The host can be changed so that a test reaches the same server through 127.0.0.5.
  static std::string url(const std::string& name, const std::string& host = "127.0.0.1") {
    return cloud_->baseUrl(host) + "/recordings/" + name;
  }

  static CloudsimFixture* cloud_;
};

CloudsimFixture* HttpsFetcherTest::cloud_ = nullptr;

TEST_F(HttpsFetcherTest, WholeBodiesArriveByLengthChunksRedirectAndSlowly) {
  struct Case {
    std::string name;
    size_t size;
    bool chunked;
  };
  for (const Case& c : {Case{"plain.mp4", 300000, false}, Case{"chunked.mp4", 100000, true},
                        Case{"slow.mp4", 100000, false}, Case{"moved.mp4", 300000, false},
                        Case{"empty.mp4", 0, false}}) {
    SCOPED_TRACE(c.name);
    HttpsFetcher fetcher(trusting());
    ASSERT_TRUE(fetcher.Open(url(c.name))) << fetcher.error();
    // A chunked reply announces no length, so the optional must be empty. For empty.mp4 it must
    // hold a value although the body has 0 bytes; unknown and zero are different answers.
    EXPECT_EQ(fetcher.contentLength().has_value(), !c.chunked);
    const auto body = readAll(fetcher);
    EXPECT_EQ(fetcher.state(), FetchState::kComplete) << fetcher.error();
    ASSERT_EQ(body.size(), c.size);
    EXPECT_EQ(fetcher.bytesReceived(), c.size);
    // The shifted term in patternByte makes lost or repeated blocks visible: byte 0 is 7, but byte
    // 4096 is 6, where index * 31 + 7 alone would give the same low byte for both.
    for (size_t i = 0; i < body.size(); ++i)
      if (body[i] != patternByte(i)) FAIL() << "byte " << i;
  }
  // The body is the same as that of plain.mp4, so only the log proves that the redirecting address
  // was asked.
  EXPECT_FALSE(cloud_->requestsTo("/recordings/moved.mp4").empty());
  // A host name is checked by name; plain http only where it is allowed.
  HttpsFetcher byName(trusting());
  ASSERT_TRUE(byName.Open("https://localhost:" + std::to_string(cloud_->port()) + "/recordings/empty.mp4"))
      << byName.error();
  HttpsFetchOptions plain = trusting();
  plain.allowPlainHttp = true;
  HttpsFetcher overHttp(plain);
  ASSERT_TRUE(overHttp.Open("http://127.0.0.1:" + std::to_string(cloud_->httpPort()) + "/recordings/chunked.mp4"))
      << overHttp.error();
  EXPECT_EQ(readAll(overHttp).size(), 100000u);
}

TEST_F(HttpsFetcherTest, IncompleteOrOverlongTransfersFail) {
  struct Case {
    std::string name;
    // 0 sets no limit here: the 200000 bytes of break.mp4 still open with it, while a cap of 1000
    // stops plain.mp4 in Open.
    uint64_t cap;
    FetchState openState;  // kReading: the headers come, the body fails
    FetchState endState;
  };
  for (const Case& c : {
           Case{"break.mp4", 0, FetchState::kReading, FetchState::kBroken},
           Case{"break-chunked.mp4", 0, FetchState::kReading, FetchState::kBroken},
           Case{"longer.mp4", 0, FetchState::kReading, FetchState::kBroken},
           Case{"stall.mp4", 0, FetchState::kReading, FetchState::kTimedOut},
           Case{"plain.mp4", 1000, FetchState::kBroken, FetchState::kBroken},      // length above the cap
           Case{"chunked.mp4", 50000, FetchState::kReading, FetchState::kBroken},  // chunks past the cap
           Case{"missing.mp4", 0, FetchState::kHttpStatus, FetchState::kHttpStatus},
           Case{"loop.mp4", 0, FetchState::kHttpStatus, FetchState::kHttpStatus},
           Case{"to-http.mp4", 0, FetchState::kRefused, FetchState::kRefused},
       }) {
    SCOPED_TRACE(c.name);
    HttpsFetchOptions options = trusting();
    options.bodyCap = c.cap;
    options.readTimeout = std::chrono::milliseconds(600);
    HttpsFetcher fetcher(options);
    // Open returns true only in the cases that reach kReading; the others must fail before a body
    // is read.
    EXPECT_EQ(fetcher.Open(url(c.name)), c.openState == FetchState::kReading);
    EXPECT_EQ(fetcher.state(), c.openState) << fetcher.error();
    // Also runs after a failed Open, where reading must end at once and leave the first failure in
    // place: to-http.mp4 stays kRefused.
    readAll(fetcher);
    EXPECT_EQ(fetcher.state(), c.endState) << fetcher.error();
    if (c.name == "longer.mp4") {
      // The surplus must not be counted, even though it is what turns the state to kBroken.
      EXPECT_LE(fetcher.bytesReceived(), 50000u);
    }
  }
}

TEST_F(HttpsFetcherTest, AbortFromAnotherThreadEndsAStalledRead) {
  HttpsFetchOptions options = trusting();
  // Far above the 3 second limit below, so a read that ends in time was ended by Abort and not by
  // the timeout.
  options.readTimeout = std::chrono::seconds(30);
  HttpsFetcher fetcher(options);
  ASSERT_TRUE(fetcher.Open(url("stall.mp4"))) << fetcher.error();
  const auto start = std::chrono::steady_clock::now();
  std::thread aborter([&fetcher] {
    // Gives readAll time to take the first bytes and block in the stall before the abort comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    fetcher.Abort();
  });
  readAll(fetcher);
  // The thread uses fetcher by reference and a joinable std::thread must not be destroyed, so
  // nothing may leave the test between its start and this join.
  aborter.join();
  EXPECT_EQ(fetcher.state(), FetchState::kAborted);
  EXPECT_GT(fetcher.bytesReceived(), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(HttpsFetcherTest, UntrustedServersAndForeignAddressesAreRefused) {
  // No extra CA: the test CA is not among the system's.
  HttpsFetcher untrusted(HttpsFetchOptions{});
  EXPECT_FALSE(untrusted.Open(url("plain.mp4")));
  EXPECT_EQ(untrusted.state(), FetchState::kCertificate) << untrusted.error();
  // Trusted CA, but the certificate does not name this address.
  HttpsFetcher wrongName(trusting());
  EXPECT_FALSE(wrongName.Open(url("plain.mp4", "127.0.0.5")));
  EXPECT_EQ(wrongName.state(), FetchState::kCertificate) << wrongName.error();

  // Taken after the two certificate checks, so that only the addresses below can change the count.
  const size_t logged = cloud_->requests().size();
  const std::string port = std::to_string(cloud_->port());
  for (const std::string& address :
       {std::string("file:///etc/passwd"), std::string("concat:https://127.0.0.1:") + port + "/a|b",
        std::string("subfile:,,start,0,end,0,:/etc/passwd"), std::string("pipe:0"),
        "http://127.0.0.1:" + std::to_string(cloud_->httpPort()) + "/recordings/plain.mp4",
        "https://user:pw@127.0.0.1:" + port + "/recordings/plain.mp4", std::string("/recordings/plain.mp4"),
        "https://127.0.0.1:" + port + "/recordings/plain.mp4\r\nX: y", std::string("")}) {
    SCOPED_TRACE(address);
    // trusting() leaves allowPlainHttp unset, so the http address is refused although cloudsim
    // listens on that port.
    HttpsFetcher fetcher(trusting());
    EXPECT_FALSE(fetcher.Open(address));
    EXPECT_EQ(fetcher.state(), FetchState::kRefused) << fetcher.error();
  }
  // The https and http entries use cloudsim's real ports, so an unchanged count shows that they
  // were refused before a request went out.
  EXPECT_EQ(cloud_->requests().size(), logged);
}

}  // namespace
