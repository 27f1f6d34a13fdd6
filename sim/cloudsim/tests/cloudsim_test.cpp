/*
 * Runs the real cloudsim program with a fixture adapted to each test and checks what it answers
 * over HTTPS, with its certificate verified, or over plain HTTP. Fixture changes have to be made
 * before the CloudsimFixture is constructed, and started() is asserted before its ports are used.
 * Small readers for JPEG, PNG and ".kq" bytes let the tests judge served content independently of
 * the program that made it. The recording tests also need ffprobe, and one of them ffmpeg, on the
 * path.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>

#include "cloudsim_fixture.h"

namespace {

using testsupport::CloudsimFixture;
using Json = nlohmann::json;

// Starts cloudsim with the arguments and returns its exit code and error output.
std::pair<int, std::string> runCloudsim(const QStringList& arguments) {
  QProcess process;
  process.start(QString::fromStdString(CloudsimFixture::program()), arguments);
  // Ten seconds at most; exitCode() means something only once the process has ended, which a
  // refusing cloudsim does by itself.
  process.waitForFinished(10000);
  return {process.exitCode(), process.readAllStandardError().toStdString()};
}

// Each of the three starts must end with exit code 2 and an error text that names the cause, so a
// failure for some other reason does not pass.
TEST(CloudsimTest, RefusesAddressesOffLoopbackAndBrokenFixtures) {
  QTemporaryDir dir;
  // The temporary stream is closed at the end of the statement, so the file is complete before
  // cloudsim reads it.
  std::ofstream(dir.filePath("broken.json").toStdString()) << R"({"accounts":[{"authkey":"no id"}]})";
  // The test writes none of these three files; expecting the loopback message means the address
  // has to be refused before a missing file is complained of.
  const auto [offLoopback, offMessage] =
      runCloudsim({"--fixture", "f.json", "--cert", "c.pem", "--key", "k.pem", "--listen", "0.0.0.0"});
  EXPECT_EQ(offLoopback, 2);
  EXPECT_NE(offMessage.find("loopback addresses only"), std::string::npos);
  const auto [broken, brokenMessage] =
      runCloudsim({"--fixture", dir.filePath("broken.json"), "--cert", "c.pem", "--key", "k.pem"});
  EXPECT_EQ(broken, 2);
  EXPECT_NE(brokenMessage.find("userid"), std::string::npos);
  // A card entry with a plan but without its number; the message must name the member that is
  // lacking.
  std::ofstream(dir.filePath("peers.json").toStdString()) << R"({"simCards":{"cards":[{"plan":{}}]}})";
  const auto [peers, peersMessage] =
      runCloudsim({"--fixture", dir.filePath("peers.json"), "--cert", "c.pem", "--key", "k.pem"});
  EXPECT_EQ(peers, 2);
  EXPECT_NE(peersMessage.find("iccid"), std::string::npos);
}

TEST(CloudsimTest, AnswersRefusalsAsTheServicesDoAndLogsEveryRequest) {
  CloudsimFixture sim;
  ASSERT_TRUE(sim.started()) << sim.error();
  httplib::SSLClient client("127.0.0.1", sim.port());
  client.set_ca_cert_path(sim.caPath().c_str());
  client.enable_server_certificate_verification(true);
  const httplib::Headers clientHeaders = {
      {"client_type", "3"}, {"client_version", "0.8.5"}, {"oemid", "PRENTOL"}, {"country_code", "156"}};
  struct Case {
    std::string path;
    httplib::Headers headers;
    std::string body;
    int status;
  };
  // The first two entries have the same body and differ only in the client headers, which makes
  // the difference between 400 and 200. The wrong "authkey" appears twice because "/S043" reports
  // it as 601 where the newer path says 401.
  const Case cases[] = {
      {"/device/v2/show", {}, R"({"authkey":"ak-owner-7f3c9e21b4","userid":100001})", 400},
      {"/device/v2/show", clientHeaders, R"({"authkey":"ak-owner-7f3c9e21b4","userid":100001})", 200},
      {"/device/v2/show", clientHeaders, R"({"authkey":"wrong","userid":100001})", 401},
      {"/device/v2/show", clientHeaders, R"({"authkey":"ak-west-5d8a02e6c1","userid":200002})", 401},  // other region
      {"/device/v2/show", clientHeaders, "not json", 401},
      {"/S043", clientHeaders, R"({"authkey":"wrong","userid":100001})", 601},
      {"/user/login/email", clientHeaders, R"({"email":"owner@example.com","password":"nope"})", 401},
      {"/devauth/v2",
       {{"AccessKey", "SimAuthAccess001"}, {"timestamp", "1"}, {"nonce", "2"}, {"signatrue", "x"}},
       R"({"type":"liteos","uid":"D"})",
       403},
      {"/no/such/endpoint", {}, "{}", 404},
  };
  for (const Case& entry : cases) {
    const auto result = client.Post(entry.path.c_str(), entry.headers, entry.body, "application/json");
    // The result is false only when no answer came at all; a refusal such as 403 is still a
    // result.
    ASSERT_TRUE(result) << entry.path << " " << httplib::to_string(result.error());
    EXPECT_EQ(result->status, entry.status) << entry.path << " " << entry.body;
  }
  const auto logged = sim.requests();
  // Refused requests and the unknown path count as well. This has to be an ASSERT, as the lines
  // below index into the list.
  ASSERT_EQ(logged.size(), std::size(cases));
  EXPECT_EQ(logged.back()["path"], "/no/such/endpoint");
  // Entry 1 is the second case, the one that was accepted with the client headers; its body is
  // logged as parsed JSON and its headers by name.
  EXPECT_EQ(logged[1]["body"]["userid"], 100001);
  EXPECT_EQ(logged[1]["headers"]["client_type"], "3");
}

// A signed request carries its time in milliseconds; one far from the service's clock
// (a replay, or a client that sends seconds) is refused however well it is signed.
TEST(CloudsimTest, SignedServicesRefuseTimestampsFarFromTheirClock) {
  CloudsimFixture sim;
  ASSERT_TRUE(sim.started()) << sim.error();
  httplib::SSLClient client("127.0.0.1", sim.port());
  client.set_ca_cert_path(sim.caPath().c_str());
  client.enable_server_certificate_verification(true);
  // Signs whatever time it is given correctly, so the timestamp alone decides between 200 and 403
  // in the cases below.
  const auto post = [&](int64_t timestamp) {
    const std::string time = std::to_string(timestamp), nonce = "42";
    // The order of key, time and nonce must be the one md5Hex is given in serviceSignatureValid,
    // and toHex() gives the lower-case digits compared there.
    const std::string signature =
        QCryptographicHash::hash(QByteArray::fromStdString("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0" + time + nonce),
                                 QCryptographicHash::Md5)
            .toHex()
            .toStdString();
    const httplib::Headers headers = {
        {"AccessKey", "SimAuthAccess001"}, {"timestamp", time}, {"nonce", nonce}, {"signatrue", signature}};
    return client.Post("/devauth/v2", headers, R"({"type":"liteos","uid":"D"})", "application/json");
  };
  const int64_t minuteMs = 60 * 1000;
  struct Case {
    const char* name;
    int64_t offsetMs;  // from now
    bool seconds;      // sent in seconds
    int status;
  };
  // The tolerance is five minutes, so offsets of four and six leave a minute on either side for a
  // slow run.
  const Case cases[] = {
      {"now", 0, false, 200},
      {"four minutes ago", -4 * minuteMs, false, 200},
      {"in four minutes", 4 * minuteMs, false, 200},
      {"six minutes ago", -6 * minuteMs, false, 403},
      {"in six minutes", 6 * minuteMs, false, 403},
      {"now in seconds", 0, true, 403},
  };
  for (const Case& entry : cases) {
    // The clock is read anew for each case, so the time earlier requests took does not eat into
    // that minute.
    const int64_t ms = QDateTime::currentMSecsSinceEpoch() + entry.offsetMs;
    // A time in seconds is too small by a factor of 1000: 1700000000 read as milliseconds is about
    // twenty days after the start of 1970, far outside the tolerance.
    const auto result = post(entry.seconds ? ms / 1000 : ms);
    ASSERT_TRUE(result) << entry.name;
    EXPECT_EQ(result->status, entry.status) << entry.name << " " << result->body;
    // A wrong signature is answered 403 too; only the message shows that the time was the reason.
    if (entry.status == 403) {
      EXPECT_NE(result->body.find("timestamp expired"), std::string::npos) << entry.name;
    }
  }
}

}  // namespace

namespace pictures {

// Reads `size` bytes, at most four, the most significant first: 07 80 gives 7 * 256 + 128 = 1920.
// The caller makes sure they lie within the text.
uint32_t bigEndian(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  // The cast keeps a byte above 0x7F from being sign-extended, which would set all the higher bits
  // of the value.
  for (int i = 0; i < size; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// The width and height a JPEG's first frame header or a PNG's IHDR states.
std::pair<uint32_t, uint32_t> statedSize(const std::string& bytes) {
  // After the 8-byte PNG signature come a 4-byte length and the chunk type at 12, then the width
  // at 16 and the height at 20; a size above 24 covers the last byte read, 23.
  if (bytes.starts_with("\x89PNG\r\n\x1a\n") && bytes.size() > 24 && bytes.compare(12, 4, "IHDR") == 0)
    return {bigEndian(bytes, 16, 4), bigEndian(bytes, 20, 4)};
  // Starts behind the two bytes of the start-of-image marker and goes from segment to segment. The
  // bound covers the furthest read, the width's second byte at `at` + 8.
  for (size_t at = 2; at + 9 < bytes.size();) {
    if (static_cast<uint8_t>(bytes[at]) != 0xFF) return {0, 0};
    const auto marker = static_cast<uint8_t>(bytes[at + 1]);
    // A frame header states the height (at + 5) before the width (at + 7), hence the swapped
    // reads. Only baseline and extended sequential frames are recognised; other markers are passed
    // over.
    if (marker == 0xC0 || marker == 0xC1) return {bigEndian(bytes, at + 7, 2), bigEndian(bytes, at + 5, 2)};
    // A segment's length counts its own two bytes but not the marker's: a stated length of 16
    // moves on by 18.
    at += 2 + bigEndian(bytes, at + 2, 2);
  }
  // No frame header was found; {0, 0} cannot equal a size the tests ask for.
  return {0, 0};
}

// Pictures cloudsim makes: JPEG and PNG at the asked size with their content types; a
// malformed entry is answered 500.
TEST(CloudsimTest, MadePicturesAreJpegOrPngOfTheAskedSize) {
  CloudsimFixture::Options options;
  options.fixture = CloudsimFixture::defaultFixture();
  // Width and height differ in both valid pictures, so a swap of the two would show.
  options.fixture["files"]["wide.jpg"] = {{"picture", {{"format", "jpeg"}, {"width", 1920}, {"height", 1080}}}};
  options.fixture["files"]["tall.png"] = {{"picture", {{"format", "png"}, {"width", 100}, {"height", 400}, {"pattern", 3}}}};
  // Well formed but enormous: 60000 by 60000 is 3.6 thousand million pixels, which cloudsim must
  // refuse to make and not try.
  options.fixture["files"]["huge.png"] = {{"picture", {{"format", "png"}, {"width", 60000}, {"height", 60000}}}};
  options.fixture["files"]["gif.gif"] = {{"picture", {{"format", "gif"}}}};
  CloudsimFixture sim(options);
  ASSERT_TRUE(sim.started()) << sim.error();
  httplib::SSLClient client("127.0.0.1", sim.port());
  client.set_ca_cert_path(sim.caPath().c_str());
  client.enable_server_certificate_verification(true);
  struct Case {
    const char* path;
    int status;
    const char* type;
    std::pair<uint32_t, uint32_t> size;
  };
  // The entries answered 500 leave type and size empty, since the loop goes on to the next case
  // before it looks at them.
  for (const Case& c : {Case{"/files/wide.jpg", 200, "image/jpeg", {1920, 1080}},
                        Case{"/files/tall.png", 200, "image/png", {100, 400}}, Case{"/files/huge.png", 500, "", {}},
                        Case{"/files/gif.gif", 500, "", {}}}) {
    const auto result = client.Get(c.path);
    ASSERT_TRUE(result) << c.path;
    EXPECT_EQ(result->status, c.status) << c.path;
    if (c.status != 200) continue;
    EXPECT_EQ(result->get_header_value("Content-Type"), c.type);
    // The size is read from the picture's own bytes, so a right content type on a wrong picture
    // does not pass.
    EXPECT_EQ(statedSize(result->body), c.size) << c.path;
    if (std::string(c.type) == "image/jpeg") {
      // FF D9 is JPEG's end-of-image marker; a picture cut short would lack it.
      EXPECT_TRUE(result->body.ends_with("\xFF\xD9"));
    }
  }
}

}  // namespace pictures

namespace avatars {

// Uploads to the plain-HTTP listener and, after each case, fetches the avatar back, so a refusal
// is checked for its status and for leaving nothing behind.
TEST(CloudsimTest, TheObjectStoreTakesAnAvatarOnlyWithItsAccountsTokenUpToItsSize) {
  QTemporaryDir uploads;
  CloudsimFixture::Options options;
  options.fixture = CloudsimFixture::defaultFixture();
  // Without a folder storeObject reports success but keeps nothing, and the last case would then
  // find 404 where it expects its picture.
  options.fixture["uploadFolder"] = uploads.path().toStdString();
  CloudsimFixture sim(options);
  ASSERT_TRUE(sim.started()) << sim.error();
  httplib::Client client("127.0.0.1", sim.httpPort());
  // Builds the token itself: a prefix and the first 16 hex digits of the MD5 of "avatar:" and the
  // account's authkey. It has to agree with avatarUploadToken.
  const std::string token =
      "avatar-upload-" +
      QCryptographicHash::hash("avatar:ak-owner-7f3c9e21b4", QCryptographicHash::Md5).toHex().left(16).toStdString();
  // Four bytes of JPEG header and 102396 of filling make 102400, exactly kMaxAvatarBytes; the case
  // that adds one "j" is at 102401 and gets 413.
  const std::string jpeg = "\xFF\xD8\xFF\xE0" + std::string(102396, 'j');
  struct Case {
    const char* name;
    std::string userid;
    std::string token;
    std::string file;
    int status;
  };
  // The accepted upload has to stay last: every earlier case expects the avatar to be absent
  // still. In "1000x1" the number parses as 1000 and stops at the "x", so the check for a complete
  // parse refuses it. The GIF has the right token and a small size, which leaves the picture check
  // as the one to stop it.
  const Case cases[] = {
      {"another account's", "200002", token, jpeg, 401},
      {"no account", "1000x1", token, jpeg, 401},
      {"a wrong token", "100001", token + "0", jpeg, 401},
      {"one byte too many", "100001", token, jpeg + "j", 413},
      {"no JPEG", "100001", token, "GIF89a" + std::string(100, 'g'), 400},
      {"the largest", "100001", token, jpeg, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // There is no "key" part, which together with "userid" is what sends the request to
    // uploadAvatar.
    const httplib::MultipartFormDataItems items = {
        {"userid", c.userid, "", ""}, {"upToken", c.token, "", ""}, {"file", c.file, "avatar.jpg", "image/jpeg"}};
    const auto result = client.Post("/objects/upload", items);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    const auto served = client.Get("/objects/avatar_100001.jpg");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, c.status == 200 ? 200 : 404);
    if (c.status == 200) { EXPECT_EQ(served->body, c.file); }
  }
}

// A profile avatar kept as a path on the server is answered as an address on the host
// the request reached (the demo's fixture is written before cloudsim's port is known);
// a full address is answered as it is.
TEST(CloudsimTest, AProfileAvatarKeptAsAPathIsAnsweredOnTheHostTheRequestReached) {
  for (const std::string& kept : {std::string("/objects/avatar_100001.jpg"), std::string("https://cdn.example/a.jpg")}) {
    SCOPED_TRACE(kept);
    CloudsimFixture::Options options;
    options.fixture = CloudsimFixture::defaultFixture();
    // The reference matters: a copy of the account would leave the fixture unchanged.
    for (auto& account : options.fixture["accounts"])
      if (account.value("userid", 0) == 100001) account["profile"]["avatar"] = kept;
    CloudsimFixture sim(options);
    ASSERT_TRUE(sim.started()) << sim.error();
    httplib::SSLClient client("127.0.0.1", sim.port());
    client.set_ca_cert_path(sim.caPath().c_str());
    client.enable_server_certificate_verification(true);
    httplib::Headers headers = {{"client_type", "3"}, {"uid", "100001"}, {"token", "ak-owner-7f3c9e21b4"}};
    // The other client headers get a filler, as this test is about the address and not about their
    // values.
    for (const char* name : {"client_version", "client_mark", "client_number", "client_uuid", "client_Model",
                             "client_name", "oemid", "language", "zone"})
      headers.emplace(name, "x");
    const auto result = client.Post("/user/show/forId", headers, R"({"uid":100001})", "application/json");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200);
    const auto body = nlohmann::json::parse(result->body);
    EXPECT_EQ(body["data"]["avatar"], kept.starts_with('/') ? sim.baseUrl() + kept : kept) << result->body;
  }
}

}  // namespace avatars

namespace {

// The recording addresses of the device's cloud area: only keys its groups list, signed.
TEST(CloudsimTest, CloudAreaFileAddressesAndSummaryCounts) {
  // Asks for file addresses with good and bad requests, follows one of them, then checks the
  // number of groups the summary gives for each day.
  CloudsimFixture::Options options;
  options.fixture = CloudsimFixture::defaultFixture();
  for (auto& device : options.fixture["devices"]) {
    // The device that the requests below name as "uid"; the others keep their cloud blocks.
    if (device["did"] != "RVXA-000101-KQWTE") continue;
    // Two groups on one day, the second without recordings. Only "rec-red" can be asked for, yet
    // both groups count in the summary.
    device["cloud"]["relativeDays"] = Json::array(
        {{{"days_ago", 1},
          {"groups", Json::array({{{"start", 3600}, {"end", 3660}, {"original", Json::array({{{"key", "rec-red"}}})}},
                                  {{"start", 7200}, {"end", 7260}, {"original", Json::array()}}})}}});
  }
  // Its length of 100 is what the served body is compared with further down.
  options.fixture["recordings"]["rec-red"] = {{"bytes", 100}};
  CloudsimFixture sim(options);
  ASSERT_TRUE(sim.started()) << sim.error();
  httplib::SSLClient client("127.0.0.1", sim.port());
  client.set_ca_cert_path(sim.caPath().c_str());
  client.enable_server_certificate_verification(true);
  const httplib::Headers headers = {{"api-version", "2"}};
  // Gives status and parsed body. No answer becomes status 0 and null, and a body that is not JSON
  // a discarded value, neither of which throws. EXPECT is used because ASSERT cannot return from a
  // lambda that has a value to give.
  const auto post = [&](const char* path, const Json& body) {
    const auto result = client.Post(path, headers, body.dump(), "application/json");
    EXPECT_TRUE(result) << path;
    return result ? std::pair(result->status, Json::parse(result->body, nullptr, false)) : std::pair(0, Json());
  };
  const Json device = {{"uid", "RVXA-000101-KQWTE"}, {"licenseKey", "lk-101-c7e2a9f0d4"}};

  Json body = device;
  // Three keys go in and two addresses come out: the unlisted key is left out without failing the
  // request, and the others keep their order.
  body["time"] = Json::array({"rec-red", "k2", "nobody-lists-this"});
  const auto [status, files] = post("/cloudarea/D004/file/url", body);
  ASSERT_EQ(status, 200);
  ASSERT_EQ(files.size(), 2u);
  const std::string red = files[0]["url"], plain = files[1]["url"];
  // A key from the fixture's "recordings" is addressed under "/recordings/", the other one under
  // "/files/".
  EXPECT_NE(red.find("/recordings/rec-red?e="), std::string::npos);
  EXPECT_NE(plain.find("/files/k2?e="), std::string::npos);
  EXPECT_NE(red.find("&token="), std::string::npos);
  // Cuts off scheme and host, which the client already has, but keeps the query, as the signature
  // is in it.
  const auto served = client.Get(red.substr(red.find("/recordings/")).c_str());
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->body.size(), 100u);

  body["time"] = Json::array();
  // 65 repeats of one key: the count alone must lead to 400, as the licence key is still the right
  // one.
  for (int i = 0; i < 65; ++i) body["time"].push_back("k1");
  EXPECT_EQ(post("/cloudarea/D004/file/url", body).first, 400);
  // Now the list is short again, so the 403 can only come from the licence key.
  body["licenseKey"] = "wrong";
  body["time"] = Json::array({"k1"});
  EXPECT_EQ(post("/cloudarea/D004/file/url", body).first, 403);

  const auto [summaryStatus, summary] = post("/cloudarea/D004/summary/show", device);
  ASSERT_EQ(summaryStatus, 200);
  EXPECT_EQ(summary["2026-12-16"], 1);
  // The relative day (dated from cloudsim's start) counts its two groups.
  int relative = 0;
  // The test does not work out the relative date, which depends on when cloudsim started; it looks
  // for the one other day that counts two groups.
  for (const auto& [date, count] : summary.items())
    if (date != "2026-12-16" && count == 2) ++relative;
  EXPECT_EQ(relative, 1) << summary.dump();
}

}  // namespace

namespace articles {

using testsupport::CloudsimFixture;
using Json = nlohmann::json;

// Checks the article pages first, then the battery page, which needs a second cloudsim because a
// running one was started with the fixture as it was.
TEST(CloudsimTest, TheArticleHostServesTheFixturesDocumentsByIdAndNothingElse) {
  CloudsimFixture::Options options;
  options.fixture = CloudsimFixture::defaultFixture();
  // The heading is not ASCII, so comparing the body also shows that the UTF-8 bytes pass through
  // unchanged.
  const std::string document = "<!DOCTYPE html><html><body><h1>用户协议</h1><p>Terms</p></body></html>";
  // "broken" has a number where a document's text belongs, and must be answered like an id that
  // does not exist.
  options.fixture["articles"] = Json{{"6694df84559bc0040f7f37de", document}, {"broken", 7}};
  CloudsimFixture sim(options);
  ASSERT_TRUE(sim.started()) << sim.error();
  httplib::SSLClient client("127.0.0.1", sim.port());
  client.set_ca_cert_path(sim.caPath().c_str());
  client.enable_server_certificate_verification(true);
  const auto served = client.Get("/articlePage/6694df84559bc0040f7f37de");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->body, document);
  EXPECT_EQ(served->get_header_value("Content-Type"), "text/html; charset=utf-8");
  // An unknown id, an entry that is not text, an empty id, and a known id with a further path
  // segment.
  for (const char* path : {"/articlePage/65dd97ac559bc0040f7f37b4", "/articlePage/broken", "/articlePage/",
                           "/articlePage/6694df84559bc0040f7f37de/x"}) {
    SCOPED_TRACE(path);
    const auto missing = client.Get(path);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
  }
  // The battery help page: the fixture's page for a request naming a device.
  EXPECT_EQ(client.Get("/deviceBatteryLevel_h5/index?did=A%26B&language=en")->status, 404) << "no page yet";
  options.fixture["battery_page"] = "<p>Battery</p>";
  CloudsimFixture withPage(options);
  ASSERT_TRUE(withPage.started()) << withPage.error();
  httplib::SSLClient pageClient("127.0.0.1", withPage.port());
  pageClient.set_ca_cert_path(withPage.caPath().c_str());
  pageClient.enable_server_certificate_verification(true);
  const auto page = pageClient.Get("/deviceBatteryLevel_h5/index?did=A%26B&language=en");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body, "<p>Battery</p>");
  // The page exists now, so the 400 is due to the missing "did" alone.
  EXPECT_EQ(pageClient.Get("/deviceBatteryLevel_h5/index?language=en")->status, 400);
}

}  // namespace articles

namespace kq_recordings {

using testsupport::CloudsimFixture;
using Json = nlohmann::json;

// Goes from the last byte down to the first: 55 AA 15 A8 gives 0xA815AA55. At most eight bytes
// fit, and the caller checks that they are there.
uint64_t littleEndian(const std::string& bytes, size_t at, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

// One record: a 40-byte header with the type at 4, play time at 8, payload length at 16, tag at
// 20, channel at 26 and absolute time at 32, then the payload.
struct KqRecord {
  // 0 for a key frame, 1 for the frames between.
  int type;
  int tag;
  int channel;
  // Milliseconds from the start of the recording; `timeMs` is the matching absolute time.
  uint32_t playMs;
  uint64_t timeMs;
  std::string payload;
};

// The records of a ".kq" file; an empty list when one is malformed.
std::vector<KqRecord> kqRecords(const std::string& bytes) {
  std::vector<KqRecord> records;
  for (size_t at = 0; at < bytes.size();) {
    // The length test comes first, so that the header bytes read after it exist.
    if (at + 40 > bytes.size() || littleEndian(bytes, at, 4) != 0xA815AA55 || static_cast<uint8_t>(bytes[at + 22]) != 0xFD)
      return {};
    const size_t length = littleEndian(bytes, at + 16, 4);
    // A payload that runs past the end makes the whole file count as malformed; the records read
    // so far are dropped.
    if (at + 40 + length > bytes.size()) return {};
    records.push_back(KqRecord{static_cast<uint8_t>(bytes[at + 4]), static_cast<uint8_t>(bytes[at + 20]),
                               static_cast<uint8_t>(bytes[at + 26]), static_cast<uint32_t>(littleEndian(bytes, at + 8, 4)),
                               littleEndian(bytes, at + 32, 8), bytes.substr(at + 40, length)});
    // Moves on by at least the 40 header bytes, so even a record without a payload cannot keep the
    // loop in place.
    at += 40 + length;
  }
  return records;
}

// ffprobe's "width,height,frames" of a raw H.264 stream, and ffmpeg's first picture as
// RGB, or empty texts when either tool refused it.
std::pair<std::string, std::string> probeH264(const QString& file) {
  QProcess probe;
  // -count_frames makes ffprobe decode the stream and count, as a raw H.264 file has no header
  // that states the number.
  probe.start("ffprobe", {"-v", "error", "-f", "h264", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", file});
  probe.waitForFinished(30000);
  QProcess decode;
  // One picture as raw RGB on the standard output: three bytes a pixel, so 160 by 120 gives 57600
  // bytes.
  decode.start("ffmpeg", {"-v", "error", "-f", "h264", "-i", file, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                          "rgb24", "-"});
  decode.waitForFinished(30000);
  return {probe.readAllStandardOutput().trimmed().toStdString(), decode.readAllStandardOutput().toStdString()};
}

// The mean of one colour component over the picture's lower right half (away from the
// noisy corner).
int meanComponent(const std::string& rgb, int component, int width = 160, int height = 120) {
  // With the default size this covers 80 by 60 pixels, the first of them at (60 * 160 + 80) * 3 =
  // 29040. `rgb` must hold the full picture, which the caller asserts beforehand.
  int64_t sum = 0, count = 0;
  for (int y = height / 2; y < height; ++y)
    for (int x = width / 2; x < width; ++x, ++count)
      sum += static_cast<uint8_t>(rgb[static_cast<size_t>((y * width + x) * 3 + component)]);
  return count == 0 ? 0 : static_cast<int>(sum / count);
}

// A ".kq" recording cloudsim makes: records with the play time and the absolute time,
// a key frame first and every second, one tagged track per pattern, whose H.264 ffprobe
// reads frame for frame and whose picture is the pattern's colour. A kq with sound or an
// unknown kind is not made (404).
TEST(CloudsimTest, MadeKqRecordingsAreRecordsOfH264InThePatternsColours) {
  CloudsimFixture::Options options;
  options.fixture = CloudsimFixture::defaultFixture();
  // Three seconds at ten frames make the 30 records expected below; the next entry has two tracks
  // of 20 frames, so 40.
  options.fixture["recordings"]["one.kq"] = {{"make", {{"kind", "kq"}, {"tracks", {2}}, {"seconds", 3}, {"fps", 10}}}};
  options.fixture["recordings"]["two.kq"] = {{"make", {{"kind", "kq"}, {"tracks", {0, 1}}, {"seconds", 2}, {"fps", 10}}}};
  options.fixture["recordings"]["sound.kq"] = {{"make", {{"kind", "kq"}, {"tracks", {0}}, {"sound", true}}}};
  options.fixture["recordings"]["kind.kq"] = {{"make", {{"kind", "avi"}, {"tracks", {0}}}}};
  CloudsimFixture sim(options);
  ASSERT_TRUE(sim.started()) << sim.error();
  httplib::SSLClient client("127.0.0.1", sim.port());
  client.set_ca_cert_path(sim.caPath().c_str());
  client.enable_server_certificate_verification(true);
  for (const char* refused : {"/recordings/sound.kq", "/recordings/kind.kq"}) {  // not made
    const auto result = client.Get(refused);
    ASSERT_TRUE(result) << refused;
    EXPECT_EQ(result->status, 404) << refused;
  }

  QTemporaryDir dir;
  // A malformed file comes back as an empty list, which the size assertions after each call catch.
  const auto fetch = [&](const char* path) {
    const auto result = client.Get(path);
    EXPECT_TRUE(result && result->status == 200) << path;
    return result ? kqRecords(result->body) : std::vector<KqRecord>{};
  };
  const auto one = fetch("/recordings/one.kq");
  ASSERT_EQ(one.size(), 30u);
  for (size_t i = 0; i < one.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(one[i].type, i % 10 == 0 ? 0 : 1);  // a key frame every second
    // Ten frames a second are 100 ms apart; the absolute time runs along with it, so record 7 is
    // at 700 ms on both counts.
    EXPECT_EQ(one[i].playMs, i * 100);
    EXPECT_EQ(one[i].timeMs, 1767225600000ull + i * 100);
    // A single track is tagged 0, whereas two tracks get 131 and 132.
    EXPECT_EQ(one[i].tag, 0);
  }

  const auto two = fetch("/recordings/two.kq");
  ASSERT_EQ(two.size(), 40u);
  const int red[] = {0, 1};  // pattern 0 is red, 1 lime
  for (int track = 0; track < 2; ++track) {
    SCOPED_TRACE(track);
    std::string stream;
    // The two tracks alternate, so each is read in steps of two, and i / 2 is the frame number:
    // records 6 and 7 are both frame 3, at 300 ms.
    for (size_t i = static_cast<size_t>(track); i < two.size(); i += 2) {
      EXPECT_EQ(two[i].tag, 131 + track);
      EXPECT_EQ(two[i].channel, track);
      EXPECT_EQ(two[i].playMs, i / 2 * 100);
      // The payloads alone, put end to end, form the raw H.264 stream that ffprobe can read.
      stream += two[i].payload;
    }
    const QString file = dir.filePath(QString("track%1.h264").arg(track));
    std::ofstream(file.toStdString(), std::ios::binary) << stream;
    const auto [probed, picture] = probeH264(file);
    EXPECT_EQ(probed, "h264,160,120,20");
    // Has to stop the test on failure, since meanComponent indexes into the picture without
    // checking.
    ASSERT_EQ(picture.size(), 160u * 120u * 3u);
    const int r = meanComponent(picture, 0), g = meanComponent(picture, 1);
    // The limits leave room for what video coding does to a colour; an exact 255 or 0 is not to be
    // expected.
    if (red[track] == 0) {
      EXPECT_GT(r, 200);
      EXPECT_LT(g, 60);
    } else {
      EXPECT_LT(r, 60);
      EXPECT_GT(g, 200);
    }
  }
}

// With CLOUDSIM_RECORDING_CACHE a made recording is kept in that folder, and a later
// cloudsim serves the kept file instead of making it again; a kept file whose first line
// is another make's text is not served, the recording is made afresh.
TEST(CloudsimTest, AMadeRecordingIsKeptInTheCacheFolderForTheNextCloudsim) {
  QTemporaryDir cache;
  ASSERT_TRUE(cache.isValid());
  // Read before the variable is overwritten. qgetenv gives a null array for a variable that is not
  // set, and Restore uses that to tell it from an empty one.
  const QByteArray before = qgetenv("CLOUDSIM_RECORDING_CACHE");
  qputenv("CLOUDSIM_RECORDING_CACHE", cache.path().toUtf8());
  // A destructor puts the environment back even when an ASSERT leaves the test early; otherwise
  // later tests would run with a cache folder that is gone.
  struct Restore {
    QByteArray value;
    ~Restore() { value.isNull() ? qunsetenv("CLOUDSIM_RECORDING_CACHE") : qputenv("CLOUDSIM_RECORDING_CACHE", value); }
  } restore{before};
  CloudsimFixture::Options options;
  options.fixture = CloudsimFixture::defaultFixture();
  const Json make = {{"kind", "kq"}, {"tracks", {1}}, {"seconds", 1}, {"fps", 5}};
  options.fixture["recordings"]["one.kq"] = {{"make", make}};
  // Each call starts a cloudsim of its own, so what a later one has from an earlier one can only
  // come through the folder.
  const auto fetch = [&] {
    CloudsimFixture sim(options);
    EXPECT_TRUE(sim.started()) << sim.error();
    httplib::SSLClient client("127.0.0.1", sim.port());
    client.set_ca_cert_path(sim.caPath().c_str());
    client.enable_server_certificate_verification(true);
    const auto result = client.Get("/recordings/one.kq");
    EXPECT_TRUE(result && result->status == 200);
    return result ? result->body : std::string();
  };
  const std::string made = fetch();
  // One second at five frames: proof that a proper recording was made before its cached copy is
  // examined.
  ASSERT_EQ(kqRecords(made).size(), 5u);
  const QStringList kept = QDir(cache.path()).entryList({"*.rec"}, QDir::Files);
  ASSERT_EQ(kept.size(), 1) << kept.join(",").toStdString();
  const std::string file = cache.filePath(kept.front()).toStdString();
  {
    std::ifstream in(file, std::ios::binary);
    std::string key;
    // The first line is the make's JSON text, and the recording's bytes follow. dump() escapes
    // line breaks within strings, so the text always fits on one line.
    std::getline(in, key);
    EXPECT_EQ(key, make.dump());
  }

  // A kept file is served as it is: changed, the next cloudsim serves the change.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << make.dump() << "\n" << "kept bytes";
  // These bytes are no valid ".kq", which shows that the file was passed on and not made again.
  EXPECT_EQ(fetch(), "kept bytes");

  // The same name with another make's text on its first line: made afresh and kept again.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << R"({"kind":"kq","tracks":[2]})" << "\n" << "other";
  // Equality with the first result also requires that making the same recording twice gives the
  // same bytes.
  EXPECT_EQ(fetch(), made);
  std::ifstream again(file, std::ios::binary);
  std::string key;
  std::getline(again, key);
  // The file under the old name now carries the right make again, so the stale one was replaced.
  EXPECT_EQ(key, make.dump());
}

}  // namespace kq_recordings

namespace demo_recordings {

using testsupport::CloudsimFixture;
using Json = nlohmann::json;
using kq_recordings::kqRecords;
using kq_recordings::probeH264;

// Every recording of the demo's cloud, served: the ".kq" ones are records whose H.264
// ffprobe reads for their whole length, the MP4 clip is H.264 and AAC of its length.
TEST(CloudsimTest, TheDemosRecordingsAreServedAndRead) {
  std::ifstream in(std::string(DEMO_FIXTURES_DIR) + "/demo-cloud.json");
  // Exceptions are turned off: a missing or broken file gives a discarded value, which the next
  // line reports as a failure.
  const Json demo = Json::parse(in, nullptr, false);
  ASSERT_TRUE(demo.is_object() && demo["recordings"].is_object());
  CloudsimFixture::Options options;
  options.fixture = CloudsimFixture::defaultFixture();
  // Replaces only the recordings; accounts, devices and the rest stay those of the default
  // fixture.
  options.fixture["recordings"] = demo["recordings"];
  CloudsimFixture sim(options);
  ASSERT_TRUE(sim.started()) << sim.error();
  httplib::SSLClient client("127.0.0.1", sim.port());
  client.set_ca_cert_path(sim.caPath().c_str());
  client.enable_server_certificate_verification(true);
  // A recording may be made while the request waits, so the client is given a minute for each
  // read.
  client.set_read_timeout(60, 0);
  QTemporaryDir dir;
  for (const auto& [name, entry] : demo["recordings"].items()) {
    SCOPED_TRACE(name);
    const auto served = client.Get("/recordings/" + name);
    ASSERT_TRUE(served && served->status == 200);
    const Json& make = entry["make"];
    // The count for one track, so a demo ".kq" with two tracks would fail the size check below.
    const int frames = make["seconds"].get<int>() * make["fps"].get<int>();
    const QString file = dir.filePath(QString::fromStdString(name));
    // An entry without a kind counts as MP4.
    if (make.value("kind", "mp4") == "kq") {
      const auto records = kqRecords(served->body);
      ASSERT_EQ(records.size(), static_cast<size_t>(frames));
      std::string stream;
      for (const auto& record : records) stream += record.payload;
      std::ofstream(file.toStdString(), std::ios::binary) << stream;
      EXPECT_EQ(probeH264(file).first, "h264,160,120," + std::to_string(frames));
      continue;
    }
    std::ofstream(file.toStdString(), std::ios::binary) << served->body;
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name:format=duration", "-of", "csv=p=0", file});
    probe.waitForFinished(30000);
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // One line for each stream's codec, video before audio, and one for the container's duration.
    ASSERT_EQ(lines.size(), 3) << lines.join("|").toStdString();
    EXPECT_EQ(lines[0].trimmed(), "h264");
    EXPECT_EQ(lines[1].trimmed(), "aac");
    // A tolerance of one second, because the streams need not end exactly on the full second.
    EXPECT_NEAR(lines[2].toDouble(), make["seconds"].get<double>(), 1.0);
  }
}

}  // namespace demo_recordings
