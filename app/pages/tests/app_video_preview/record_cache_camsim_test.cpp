// One cache folder for the app and the native player: the live page hands the player
// the user's cache folders with the user information; a card recording the real
// player caches from camsim is then what the device-list controller finds, by name
// with or without ".kq", and its day is a cached day of the device.
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include "live_camsim_suite.h"
#include "model/providers/video/record_file_provider.h"
#include "model/records/record_file_model.h"
#include "model/view_model/device_model.h"
#include "player_binding/encodable_variant.h"
#include "platform/scoped_app_data.h"
#include "shell/brand/app_global.h"
#include "shell/startup/storage_folders.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages::live_logic_test {
namespace record_cache_camsim {

constexpr const char* kCamera = "CARD1";
constexpr const char* kRecording = "20261217100000_010.mp4";

class RecordCacheCamsimTest : public LiveCamsimSuite {
 protected:
  static void SetUpTestSuite() {
    nlohmann::json card = camera(kCamera);
    card["card"] = {{"files", {{{"start", "20261217100000"}, {"type", 1}, {"frames", 45}}}}};
    startWorld({card});
  }
  void TearDown() override { shell::AppGlobal::setVideoCacheFolderResolver(nullptr); }

  testsupport::ScopedAppData appData_;
};

TEST_F(RecordCacheCamsimTest, ACardRecordingCachedByThePlayerIsFoundByTheController) {
  shell::StorageFolders::installVideoCacheResolver();
  auto session = listAndConnect(kCamera);
  ASSERT_TRUE(session);
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  auto& logic = core::Locator::global().put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());

  // The card's listing gives the recording's size; the card sends it once asked.
  model::RecordFileProvider records;
  const auto listed = testsupport::awaitTask(records.getRecordFile(kCamera, false, "20261217", false));
  ASSERT_TRUE(listed && *listed);
  ASSERT_EQ((*listed)->size(), 1u);
  ASSERT_EQ((*listed)->at(0)->recordName, kRecording);
  const int64_t size = (*listed)->at(0)->recordSize;
  // The device's base information, as the device-recording page hands it over.
  model::DeviceModel model(kCamera, nullptr);
  const QVariant base =
      QJsonDocument::fromJson(QByteArray::fromStdString(logic.getBaseInfo(model, false).dump())).toVariant();
  const auto info = player_binding::encodableOfVariant(base);
  ASSERT_TRUE(testsupport::awaitTask(player_binding::AppPlayerDesktop::instance().updateDeviceInfo(
      *session->clientPtr(), *info.GetIf<engine::EncodableMap>())));
  ASSERT_TRUE(testsupport::awaitTask(session->writeCgi(std::string("livestream.cgi?streamid=4&filename=") + kRecording +
                                                       "&"))
                  .value_or(false));
  const auto started = testsupport::awaitTask(player_binding::AppPlayerDesktop::instance().cacheRecordSource(
      *session->clientPtr(), size, 0, 0, kRecording, false, ""));
  ASSERT_TRUE(started && started->ok() && player_binding::isTrue(*started));

  const auto folder = testsupport::awaitTask(logic.getRecordLocalDir());
  ASSERT_TRUE(folder && folder->ok());
  const QString expected =
      QDir(QString::fromStdString(*folder->value)).filePath(QString(kCamera) + "/20261217/" + kRecording + ".kq");
  EXPECT_EQ(QDir::cleanPath(QString::fromStdString(*folder->value)),
            QDir::cleanPath(appData_.path(QString::number(kUserId) + "/RecordPlayVideos")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(expected).isFile(); }, 15000)) << expected.toStdString();
  QTest::qWait(500);  // the finished cache is renamed into place; its task ends

  for (const std::string& name : {std::string(kRecording) + ".kq", std::string(kRecording)}) {
    const auto found = testsupport::awaitTask(logic.checkRecordFileLocalExists(name, kCamera));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, std::optional<std::string>(expected.toStdString())) << name;
  }
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic.updateLocalRecordTypeSearchDate(kCamera, false)));
  EXPECT_EQ(logic.state().listDatesLocal[kCamera], (std::vector<std::string>{"20261217"}));
}

}  // namespace record_cache_camsim
}  // namespace pages::live_logic_test
