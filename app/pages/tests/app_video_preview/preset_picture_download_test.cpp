// Cloud preset pictures downloaded from cloudsim: a JPEG over https is written, plain
// http, a body that is not a JPEG and a missing picture leave no file.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <fstream>

#include "await_task.h"
#include "cloud_api/http/tls_config.h"
#include "cloudsim_fixture.h"
#include "pages/app_video_preview/ptz/preset_picture_download.h"

namespace pages {
namespace {

// Drives downloadFileBytes against one local server that the whole suite shares, while each test
// writes into a temporary folder of its own. The suite setup serves the bytes from jpegBytes under
// the name Preset_CAM1_3.jpg, and download() turns the awaited task into a plain bool. The tests
// then check both that bool and what is on disk, since a refused transfer must also leave the
// target path as it was.
QByteArray jpegBytes(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "JPEG");
  return bytes;
}

class PresetPictureDownloadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder must exist before the server is built, because its path goes into the fixture.
    uploads_ = std::make_unique<QTemporaryDir>();
    auto fixture = testsupport::CloudsimFixture::defaultFixture();
    fixture["uploadFolder"] = uploads_->path().toStdString();
    fixture["files"] = {{"page.jpg", "<html>not a picture</html>"}};
    sim_ = std::make_unique<testsupport::CloudsimFixture>(testsupport::CloudsimFixture::Options{.fixture = fixture});
    std::string error;
    ASSERT_TRUE(cloud_api::http::setExtraCaFile(sim_->caPath(), &error)) << error;
    const QByteArray jpeg = jpegBytes(64, 36);
    // The temporary stream closes at the end of this statement, so the picture is complete on disk
    // before a test asks for it.
    std::ofstream(uploads_->filePath("Preset_CAM1_3.jpg").toStdString(), std::ios::binary)
        .write(jpeg.constData(), jpeg.size());
  }
  static void TearDownTestSuite() {
    // The server goes before the folder it was given.
    sim_.reset();
    uploads_.reset();
  }
  void SetUp() override { ASSERT_TRUE(sim_->started()) << sim_->error(); }

  bool download(const QString& path, const std::string& url, int* progressCalls = nullptr) {
    auto progress = [progressCalls](int64_t received, int64_t total) {
      // Only a report with received equal to total is counted, so a count of 1 means that
      // completion was announced once, however many partial reports came before.
      if (progressCalls != nullptr && received == total) ++*progressCalls;
    };
    // A task that yields no result counts as a failed download.
    return testsupport::awaitTask(downloadFileBytes(progress, path, url)).value_or(false);
  }

  static inline std::unique_ptr<testsupport::CloudsimFixture> sim_;
  static inline std::unique_ptr<QTemporaryDir> uploads_;
  QTemporaryDir documents_;
};

TEST_F(PresetPictureDownloadTest, AJpegOverHttpsIsWrittenWithItsFolders) {
  const QString path = documents_.filePath("CAM1/preset/2.jpg");
  int progress = 0;
  ASSERT_TRUE(download(path, sim_->baseUrl() + "/objects/Preset_CAM1_3.jpg", &progress));
  EXPECT_EQ(progress, 1);
  QImage written(path);
  EXPECT_EQ(written.size(), QSize(64, 36));
}

TEST_F(PresetPictureDownloadTest, WhatIsNotAJpegFromHttpsLeavesNoFile) {
  const QString path = documents_.filePath("CAM1/preset/0.jpg");
  struct Row {
    std::string url;
    const char* why;
  };
  const std::vector<Row> rows{
      {"http://127.0.0.1:" + std::to_string(sim_->httpPort()) + "/objects/Preset_CAM1_3.jpg", "plain http"},
      {sim_->baseUrl() + "/files/page.jpg", "a body that is not a JPEG"},
      {sim_->baseUrl() + "/objects/Preset_CAM1_5.jpg", "no such picture"},
      {"file:///etc/hostname", "not a web address"},
  };
  // The rows share one target path, so a file left by one row would also fail the rows after it.
  for (const auto& row : rows) {
    EXPECT_FALSE(download(path, row.url)) << row.why;
    EXPECT_FALSE(QFileInfo::exists(path)) << row.why;
  }
  // A failed download keeps the picture that was there.
  ASSERT_TRUE(download(path, sim_->baseUrl() + "/objects/Preset_CAM1_3.jpg"));
  EXPECT_FALSE(download(path, sim_->baseUrl() + "/files/page.jpg"));
  EXPECT_FALSE(QImage(path).isNull());
}

TEST_F(PresetPictureDownloadTest, PlainHttpIsTakenOnlyUnderTheTestSetting) {
  const QString path = documents_.filePath("CAM1/preset/1.jpg");
  // The flag is static and outlives the test, so the result is kept in done and the flag is
  // cleared before the check.
  PresetPictureDownload::allowPlainHttp = true;
  const bool done =
      download(path, "http://127.0.0.1:" + std::to_string(sim_->httpPort()) + "/objects/Preset_CAM1_3.jpg");
  PresetPictureDownload::allowPlainHttp = false;
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace pages
