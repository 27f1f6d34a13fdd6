/*
 * Checks how long cached answers live, what names them, and what reaches the disk. No server is
 * involved: answer() hands the cache a finished response, and cached() asks it the way a new
 * request would, so a miss shows as no value. Time comes from a fake clock that the tests move by
 * hand. Tests of the disk open a second cache on the same file, whose memory starts out empty, to
 * see what was really stored.
 */
#include "cloud_api/http/response_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <fstream>
#include <limits>
#include <sstream>

#include "cloud_api/http/cache_options.h"
#include "core/fake_clock.h"
#include "core/secret_protector.h"

using namespace std::chrono_literals;

namespace cloud_api::http {
namespace {

constexpr int64_t kDayMs = 86400000;

class ResponseCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    protector_ = std::shared_ptr<const core::SecretProtector>(
        core::SecretProtector::open(std::filesystem::path(dir_.path().toStdString()) / "key"));
    ASSERT_TRUE(protector_);
  }

  // Without the protector the cache still gets a database file, which is the case where it has to
  // decide what may be written there.
  ResponseCacheConfig config(bool withProtector = true) const {
    ResponseCacheConfig config;
    config.databaseFile = databaseFile();
    if (withProtector) config.protector = protector_;
    return config;
  }
  std::filesystem::path databaseFile() const {
    return std::filesystem::path(dir_.path().toStdString()) / "private" / "cache.db";
  }

  // The default age is the largest int64_t, so unless a test passes a shorter one the cache's own
  // default age decides. Leaving out both keys makes address and body name the entry.
  static RequestOptions request(std::string body, bool forceRefresh, std::optional<std::string> primary = {},
                                std::optional<std::string> sub = {}, int64_t maxAgeMs = daysToMs(9999999999999)) {
    RequestOptions options;
    options.method = "POST";
    options.baseUrl = "https://api.example.test";
    options.path = "/device/v2/show";
    options.data = Json::parse(body);
    setCacheOptions(options.extra, {maxAgeMs, forceRefresh, std::move(primary), std::move(sub)});
    return options;
  }

  // Passes `options` through the cache as a request that the server then answers with `body`.
  static void answer(ResponseCache& cache, const RequestOptions& options, const Json& body) {
    HttpResponse response;
    response.statusCode = 200;
    response.data = body;
    response.headers = {{"content-type", {"application/json"}}};
    response.request = std::make_shared<RequestOptions>(options);
    cache.onResponse(response);
  }

  // The options are taken by value, so whatever onRequest() may do to them stays out of the
  // caller's copy.
  static std::optional<Json> cached(ResponseCache& cache, RequestOptions options) {
    const auto hit = cache.onRequest(options);
    if (!hit) return std::nullopt;
    return hit->data;
  }

  std::string databaseBytes() const {
    std::string all;
    // Recent SQLite writes can still sit in the write-ahead log, so a search of the main file
    // alone could miss them. A log that does not exist adds nothing.
    for (const char* suffix : {"", "-wal"}) {
      std::ifstream in(databaseFile().string() + suffix, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      all += bytes.str();
    }
    return all;
  }

  QTemporaryDir dir_;
  std::shared_ptr<const core::SecretProtector> protector_;
  core::FakeClock clock_{QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))};
  // Declared after clock_, so it is destroyed first and the installed clock never outlives the
  // object it refers to.
  core::ScopedClock installed_{clock_};
};

TEST_F(ResponseCacheTest, NoLimitAgeSaturatesInsteadOfOverflowing) {
  // The plain product would be about 8.6e20 ms, far above the int64_t maximum of about 9.2e18, so
  // the result stops at that maximum.
  EXPECT_EQ(daysToMs(9999999999999), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(daysToMs(7), 7 * kDayMs);
  EXPECT_EQ(daysToMs(-1), 0);
}

TEST_F(ResponseCacheTest, AnEntryAnswersForTheDefaultAgeAndForcedRefreshAlwaysAsks) {
  ResponseCache cache(config());
  const Json list = Json::parse(R"([{"did":"A"}])");
  EXPECT_FALSE(cached(cache, request(R"({"userid":1})", false, "/device/v2/show", "1")));
  answer(cache, request(R"({"userid":1})", false, "/device/v2/show", "1"), list);

  // The default age is 7 days, or 604800000 ms. At 604799999 ms the entry still answers, and the
  // extra millisecond further down makes its age equal to the limit, which already counts as too
  // old.
  clock_.advance(std::chrono::milliseconds(7 * kDayMs - 1));
  EXPECT_EQ(cached(cache, request(R"({"userid":1})", false, "/device/v2/show", "1")), list);
  // The entry is still young enough here; the forced refresh alone makes the cache give no answer.
  EXPECT_FALSE(cached(cache, request(R"({"userid":1})", true, "/device/v2/show", "1")));
  clock_.advance(1ms);
  EXPECT_FALSE(cached(cache, request(R"({"userid":1})", false, "/device/v2/show", "1")));

  // A forced refresh's answer replaces the entry and starts its age again.
  const Json fresh = Json::parse(R"([{"did":"B"}])");
  answer(cache, request(R"({"userid":1})", true, "/device/v2/show", "1"), fresh);
  EXPECT_EQ(cached(cache, request(R"({"userid":1})", false, "/device/v2/show", "1")), fresh);
  // A shorter age of the request applies too.
  clock_.advance(std::chrono::milliseconds(kDayMs));
  // The fresh entry is exactly 86400000 ms old. The 7-day default would still accept it, so the
  // miss comes from the request's own limit.
  EXPECT_FALSE(cached(cache, request(R"({"userid":1})", false, "/device/v2/show", "1", kDayMs)));
}

TEST_F(ResponseCacheTest, EntriesAreNamedByTheirKeysOrByAddressAndBody) {
  ResponseCache cache(config());
  answer(cache, request(R"({"userid":1})", false, "/device/v2/show", "1"), "user one");
  // The body is the same as the stored one, so the differing second key alone causes the miss.
  EXPECT_FALSE(cached(cache, request(R"({"userid":1})", false, "/device/v2/show", "2")));
  // With keys given the body plays no part: userid 99 still finds the entry stored under key 1.
  EXPECT_EQ(cached(cache, request(R"({"userid":99})", false, "/device/v2/show", "1")), Json("user one"));

  // Neither key is given from here on, so device A and device B differ by their bodies alone.
  answer(cache, request(R"({"did":"A"})", false), "device A");
  EXPECT_EQ(cached(cache, request(R"({"did":"A"})", false)), Json("device A"));
  EXPECT_FALSE(cached(cache, request(R"({"did":"B"})", false)));
}

TEST_F(ResponseCacheTest, DiskEntriesOutliveTheCacheProtectedInAPrivateFile) {
  const Json list = Json::parse(R"([{"did":"A","info":{"password":"dev-pass-101"}}])");
  {
    ResponseCache cache(config());
    answer(cache, request(R"({"userid":1})", false, "/device/v2/show", "1"), list);
  }
  // The first cache is gone with its memory, so a hit here must come from the file and must have
  // been unprotected again on reading.
  ResponseCache reopened(config());
  EXPECT_EQ(cached(reopened, request(R"({"userid":1})", false, "/device/v2/show", "1")), list);
  EXPECT_EQ(databaseBytes().find("dev-pass-101"), std::string::npos);
  struct stat file {
  }, folder{};
  ASSERT_EQ(::stat(databaseFile().c_str(), &file), 0);
  ASSERT_EQ(::stat(databaseFile().parent_path().c_str(), &folder), 0);
  // The mask drops the file-type bits and leaves the permissions: read and write for the owner,
  // nothing for others. The folder also needs the owner's execute bit to be entered.
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);

  reopened.clearAll();
  // A third cache on the same file shows that clearAll() emptied the disk and not just the memory
  // of the cache it was called on.
  ResponseCache afterClear(config());
  EXPECT_FALSE(cached(afterClear, request(R"({"userid":1})", false, "/device/v2/show", "1")));
}

TEST_F(ResponseCacheTest, WithoutAProtectorAnswersWithCredentialsStayInMemory) {
  const Json withPassword = Json::parse(R"([{"did":"A","info":{"password":"dev-pass-101"}}])");
  const Json plain = Json::parse(R"({"activation_time":"2024"})");
  {
    ResponseCache cache(config(false));
    // Both answers go in the same way; the password inside the first is what keeps it off the
    // disk.
    answer(cache, request(R"({"userid":1})", false, "list", "1"), withPassword);
    answer(cache, request(R"({"did":"A"})", false), plain);
    EXPECT_EQ(cached(cache, request(R"({"userid":1})", false, "list", "1")), withPassword);
  }
  ResponseCache reopened(config(false));
  EXPECT_FALSE(cached(reopened, request(R"({"userid":1})", false, "list", "1")));
  EXPECT_EQ(cached(reopened, request(R"({"did":"A"})", false)), plain);
  EXPECT_EQ(databaseBytes().find("dev-pass-101"), std::string::npos);
}

TEST_F(ResponseCacheTest, MemoryKeepsTheHundredMostRecentEntries) {
  // No database file is set, so nothing evicted from memory can come back from disk.
  ResponseCacheConfig memoryOnly;
  ResponseCache cache(memoryOnly);
  // The second key runs from 0 to 100 while the body stays the same, which makes 101 separate
  // entries. The last one pushes out the oldest, key 0.
  for (int i = 0; i < 101; ++i) answer(cache, request(R"({"n":1})", false, "p", std::to_string(i)), i);
  EXPECT_EQ(cache.memoryCount(), 100u);
  EXPECT_FALSE(cached(cache, request(R"({"n":1})", false, "p", "0")));
  EXPECT_EQ(cached(cache, request(R"({"n":1})", false, "p", "100")), Json(100));
}

}  // namespace
}  // namespace cloud_api::http
