// The start page's pictures fetched from cloudsim through the installed downloader: a
// whole picture is kept, a body cut short, one above the cap and a missing one leave
// nothing, and plain HTTP goes only to the configured hosts.
#include <gtest/gtest.h>

#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "model/providers/services/start_page_downloader.h"
#include "provider_world.h"
#include "stores/device_manager.h"

namespace model::testing {
namespace start_page_test {

class StartPageDownloaderTest : public AccountCloudTest {
 protected:
  void SetUp() override {
    AccountCloudTest::SetUp();
    signInOwner();
    before_ = devices().hooks();
    services::installStartPageDownloader();
    devices().setAppFolder(app_.path().toStdString());
  }
  void TearDown() override {
    devices().setHooks(before_);
    devices().setAppFolder({});
    AccountCloudTest::TearDown();
  }
  static stores::DeviceManager& devices() { return stores::DeviceManager::getInstance(); }
  std::filesystem::path folder() const { return std::filesystem::path(app_.path().toStdString()) / "startPage"; }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder(), error)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::optional<bool> saveHomeTop(const std::string& url, int index) {
    return testsupport::awaitTask(devices().SaveHomeTop(url, index), std::chrono::seconds(30));
  }

  QTemporaryDir app_;
  stores::StoreHooks before_;
};

TEST_F(StartPageDownloaderTest, OnlyAWholePictureWithinTheCapIsKept) {
  const std::string base = sim().baseUrl() + "/files/";
  ASSERT_EQ(saveHomeTop(base + "start-page.jpg", 0), true);
  const std::string uid = *stores::Preferences::instance().currentUserId();
  const std::string kept = uid + "temps0.jpg";
  EXPECT_EQ(files(), std::vector<std::string>{kept});
  EXPECT_EQ(QImageReader(QString::fromStdString((folder() / kept).string())).size(), QSize(1280, 720));

  struct Case {
    const char* name;
    const char* why;
  };
  for (const Case& c : {Case{"cut.png", "the connection ends half-way"}, Case{"start-page-9mb.jpg", "above the picture cap"},
                        Case{"huge.png", "above the download cap"},
                        Case{"missing.jpg", "404"}}) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(saveHomeTop(base + c.name, 0), false);
    EXPECT_EQ(saveHomeTop(base + c.name, 1), false);
    // The picture before stays whole, and no partial file is left beside it.
    EXPECT_EQ(files(), std::vector<std::string>{kept});
    EXPECT_EQ(QImageReader(QString::fromStdString((folder() / kept).string())).size(), QSize(1280, 720));
  }
}

TEST_F(StartPageDownloaderTest, PlainHttpGoesOnlyToTheConfiguredHosts) {
  const std::vector<std::string> configured{"http://127.0.0.1:8080", "https://cloud.example.test"};
  struct Case {
    const char* url;
    bool fetchable;
  };
  for (const Case& c : {Case{"https://cdn.example.test/a.jpg", true}, Case{"http://127.0.0.1:8080/files/a.jpg", true},
                        Case{"HTTP://127.0.0.1:8080/files/a.jpg", true}, Case{"http://127.0.0.1:8081/files/a.jpg", false},
                        Case{"http://127.0.0.2:8080/files/a.jpg", false}, Case{"http://cloud.example.test/a.jpg", false},
                        Case{"ftp://127.0.0.1:8080/a.jpg", false}, Case{"file:///etc/passwd", false},
                        Case{"https:///a.jpg", false}}) {
    EXPECT_EQ(services::isFetchableStartPageAddress(c.url, configured), c.fetchable) << c.url;
  }
  // cloudsim's plain-HTTP listener is no configured host: its picture is not asked for.
  const std::string plain = "http://127.0.0.1:" + std::to_string(sim().httpPort()) + "/files/start-page.jpg";
  const size_t before = requestsSinceStart("/files/start-page.jpg").size();
  EXPECT_EQ(saveHomeTop(plain, 0), false);
  EXPECT_EQ(requestsSinceStart("/files/start-page.jpg").size(), before);
  EXPECT_EQ(files(), std::vector<std::string>{});
}

TEST_F(StartPageDownloaderTest, TheStartPagePictureArrivesAfterTheListIsStored) {
  const std::string image = sim().baseUrl() + "/files/start-page.jpg";
  EXPECT_TRUE(devices().setEnabled({"on", image, "https://example.test"}));
  EXPECT_EQ(stores::Preferences::instance().get(stores::keys::enabledList),
            (std::vector<std::string>{"on", image, "https://example.test"}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(folder() / "default.jpg"); }, 30000));
  EXPECT_EQ(files(), std::vector<std::string>{"default.jpg"});
}

}  // namespace start_page_test
}  // namespace model::testing
