// A message's picture as the cloud cover, against cloudsim: where the address comes
// from (the picture lists, an address, a "/" path, the alarm-picture service), and the
// download that replaces the cover only with a whole picture of at most 4 MiB (a 404,
// an empty body, an error page, plain http and an oversized picture keep the old one).
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/http/tls_config.h"
#include "model/providers/messages/message_detail.h"
#include "model/records/message_model.h"
#include "pages/app_cloud_play/cloud_message_cover.h"
#include "provider_cloud_test.h"

namespace model::testing {
namespace cloud_message_cover_net {

namespace cp = pages::cloud_play;
using Json = nlohmann::ordered_json;

constexpr int64_t kCoverOwner = 100001;
constexpr const char* kCoverOwnerKey = "ak-owner-7f3c9e21b4";
constexpr const char* kCoverCamera = "CMC-CAM-01";

// A picture in a text form cloudsim's fixture can hold (PPM), `width` × `height`.
std::string picture(int red, int width = 48, int height = 27) {
  std::string text = "P3\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  const std::string pixel = std::to_string(red) + " 120 40\n";
  // Size depends on the digits of `red`: "200 120 40" plus its newline is 11 bytes, so 620 × 640
  // pixels give 4,364,800 bytes, just above 4 MiB (4,194,304). A two-digit red would give
  // 3,968,000 and fall below the limit.
  text.reserve(text.size() + pixel.size() * static_cast<size_t>(width * height));
  for (int i = 0; i < width * height; ++i) text += pixel;
  return text;
}

// One simulator serves the whole suite, while the account world, the camera entry and the
// temporary folder with the cover belong to a single test.
class CloudMessageCoverNet : public ProviderCloudTest {
 protected:
  static void SetUpTestSuite() {
    testsupport::CloudsimFixture::Options options;
    // The camera and the files are added to a copy of the default fixture before startSim()
    // receives it.
    options.fixture = testsupport::CloudsimFixture::defaultFixture();
    options.fixture["devices"].push_back(
        {{"did", kCoverCamera}, {"owner", kCoverOwner}, {"record", {{"name", kCoverCamera}, {"type", "IPC"}}}, {"cloud", Json::object()}});
    options.fixture["files"]["pic-new.jpg"] = picture(250);
    options.fixture["files"]["pic-bare.jpg"] = picture(30);
    options.fixture["files"]["empty.jpg"] = "";
    options.fixture["files"]["error-page.jpg"] = "<html>an error page</html>";
    options.fixture["files"]["huge.ppm"] = picture(200, 620, 640);  // about 4.8 MB of text
    startSim(options);
  }
  static void TearDownTestSuite() { stopSim(); }

  void SetUp() override {
    StoreTest::SetUp();
    setUpWorld(kCoverOwner, kCoverOwnerKey, QDateTime::currentDateTime());
    // A failed ASSERT inside setUpWorld() leaves only that helper, so SetUp has to stop by itself
    // here.
    if (HasFatalFailure()) return;
    // The simulator is reached over https with a certificate from its own authority, which has to
    // be accepted before a download can succeed.
    ASSERT_TRUE(cloud_api::http::setExtraCaFile(sim().caPath()));
    (void)addEntry(kCoverCamera, kCoverCamera, "IPC", QDateTime(QDate::currentDate().addDays(-10), QTime(9, 0)), kCoverOwner);
    // Nothing here creates the "covers" folder, so the first download into it has to.
    cover_ = dir_.path() + "/covers/cloud_" + kCoverCamera + ".jpg";
  }
  void TearDown() override {
    (void)cloud_api::http::setExtraCaFile({});
    tearDownWorld();
  }

  std::shared_ptr<MessageModel> message(Json record) {
    record["did"] = kCoverCamera;
    const auto formed = MessageDetail::form(record);
    // A record that cannot be formed fails the test without ending it; an empty detail then stands
    // in, so the message can still be built.
    EXPECT_TRUE(formed.ok()) << formed.errorMessage;
    auto made = std::make_shared<MessageModel>(std::nullopt, QDateTime::currentDateTime(), MessageType(1), kCoverCamera, true,
                                               false, formed.ok() ? *formed.value : std::make_shared<MessageDetail>(),
                                               std::nullopt, std::nullopt, std::nullopt);
    made->key = std::string(kCoverCamera) + "-1";
    return made;
  }
  // The outer optional is empty when the run did not finish. It becomes the text "not finished",
  // so a timeout cannot pass for the expected "no address".
  std::optional<std::string> resolve(const std::shared_ptr<MessageModel>& m, int channel = 0) {
    return run(cp::resolveMessageCoverUrl(m, channel)).value_or(std::optional<std::string>("not finished"));
  }
  bool download(const std::string& address) {
    return run(cp::downloadMessageCoverFile(address, cover_)).value_or(false);
  }
  // Reads the file again on each call, so it shows what is on disk now; a missing or unreadable
  // file gives a null image.
  QImage coverPicture() const { return QImage(cover_); }
  std::string served(const std::string& name) const { return sim().baseUrl() + "/files/" + name; }

  QTemporaryDir dir_;
  QString cover_;
};

TEST_F(CloudMessageCoverNet, TheAddressComesFromTheListsTheCoverOrTheAlarmPictureService) {
  auto listed = message(Json{{"cover", "pic-bare.jpg"}});
  listed->imageUrls.set(std::vector<std::string>{"https://h/main.jpg"});
  listed->subImageUrls.set(std::vector<std::string>{"https://h/sub.jpg"});
  // Each list holds one address: channel 1 is answered from the sub list, channel 3 from the main
  // one, and the record's own "pic-bare.jpg" is used for neither.
  EXPECT_EQ(resolve(listed, 1), "https://h/sub.jpg");
  EXPECT_EQ(resolve(listed, 3), "https://h/main.jpg");

  EXPECT_EQ(resolve(message(Json{{"cover", "https://h/a.jpg"}})), "https://h/a.jpg");
  EXPECT_EQ(resolve(message(Json{{"cover", "/files/pic-new.jpg"}})),
            cloud_api::AppWebApi::getInstance()->baseUrl() + "/files/pic-new.jpg");
  // Counted before the call, so that requests()[before] is the first request the call itself sent.
  const size_t before = sim().requests().size();
  EXPECT_EQ(resolve(message(Json{{"cover", "pic-bare.jpg"}})), served("pic-bare.jpg"));
  EXPECT_EQ(sim().requests()[before].value("path", ""), "/push/D1/imgurl");
  // Refused by the service, no file id, not a unified-cloud file: nothing.
  EXPECT_EQ(resolve(message(Json{{"cover", "a/b.jpg"}})), std::nullopt);
  EXPECT_EQ(resolve(message(Json::object())), std::nullopt);
}

TEST_F(CloudMessageCoverNet, OnlyAWholePictureReplacesTheCover) {
  // This download sets the baseline, red 30, against which the refusals below are compared.
  ASSERT_TRUE(download(served("pic-bare.jpg")));
  ASSERT_FALSE(coverPicture().isNull());
  const QRgb old = coverPicture().pixel(0, 0);
  EXPECT_EQ(qRed(old), 30);
  // Only the scheme differs from the address that succeeds at the end of the test, so the picture
  // itself is no reason to refuse it.
  const std::string http = "http://" + served("pic-new.jpg").substr(std::string("https://").size());
  for (const std::string& refused : {served("missing.jpg"), served("empty.jpg"), served("error-page.jpg"),
                                     served("huge.ppm"), http, std::string("ftp://h/x.jpg"), std::string()}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(download(refused));
    ASSERT_FALSE(coverPicture().isNull());
    EXPECT_EQ(coverPicture().pixel(0, 0), old);
    // A refused download must not leave its partial file beside the cover either.
    EXPECT_FALSE(QFile::exists(cover_ + ".download"));
  }
  // Red 250 instead of 30 shows that the cover really changed, and that the refusals before it do
  // not block a later good download.
  ASSERT_TRUE(download(served("pic-new.jpg")));
  EXPECT_EQ(qRed(coverPicture().pixel(0, 0)), 250);
}

}  // namespace cloud_message_cover_net
}  // namespace model::testing
