// The firmware offer against cloudsim: the stored upgrade record by the versions' last
// parts, and a download server outside the firmware hosts never offered.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "await_task.h"
#include "cloud_environments.h"
#include "cloudsim_fixture.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/firmware_hosts.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "store_fixture.h"
#include "stores/firmware_manager.h"

namespace model {
namespace second_half_cloud {

// Asks a simulated cloud for the firmware offer of a camera and checks the model, the stored
// upgrade record and the requests that were logged. One simulator serves the whole suite, while
// SetUp points the cloud layer at it and at the test's store before every test. The provider's
// answer goes two ways: onto the model as version and download details, and into FirmwareManager
// as a record by device id. The allowed download hosts are a shared setting, so a test that
// changes them relies on TearDown to restore it.
class SecondHalfCloudTest : public stores::testing::StoreTest {
 protected:
  static void SetUpTestSuite() {
    testsupport::CloudsimFixture::Options options;
    options.fixture = testsupport::CloudsimFixture::defaultFixture();
    options.fixture["legacy_firmware"] = {{"name", "1.2.3.9"}, {"download_file", "fw-1.2.3.9.bin"}, {"MD5", "0123abcd"}};
    // A device on 4.0.0 gets this answer instead of the general one above. It carries no MD5, and
    // the test expects the general entry's 0123abcd for it.
    options.fixture["legacy_firmware_versions"] = {{"4.0.0", {{"name", "4.0.1"}, {"download_file", "fw-4.0.1.bin"}}}};
    sim_ = new testsupport::CloudsimFixture(options);
  }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_TRUE(sim_->started()) << sim_->error();
    model::testing::useCloudsim(*sim_, cache_.path().toStdString(), &kv(), model::testing::testAppInfo());
  }
  void TearDown() override {
    settings::setFirmwareHosts(std::nullopt);
    // The cloud layer was given a pointer to this test's store, so it is detached before the base
    // class tears the store down.
    model::testing::leaveCloudsim();
    StoreTest::TearDown();
  }

  // The id is the same for every camera made here, so models with different versions share one
  // stored record and a later question can replace or remove it.
  ModelPtr camera(const std::string& version) {
    auto info = std::make_shared<DeviceInfo>("FWCAM1", "pw", "IPC", "C1", QDateTime(), std::nullopt, "", 0, "FWCAM1", false, "c");
    auto model = std::make_shared<DeviceModel>("FWCAM1", info);
    model->currentSystemVer.set(version);
    return model;
  }
  // A task that gives no value within 20 seconds counts as false.
  bool ok(QCoro::Task<bool>&& task) { return testsupport::awaitTask(std::move(task), std::chrono::seconds(20)).value_or(false); }

  static inline testsupport::CloudsimFixture* sim_ = nullptr;
  QTemporaryDir cache_;
  DeviceSettingProvider provider_;
};

TEST_F(SecondHalfCloudTest, RecordByTheLastPartsOfTheVersions) {
  auto& firmware = stores::FirmwareManager::getInstance();
  auto older = camera("1.2.3.8");
  ASSERT_TRUE(ok(provider_.getServiceDevVer(older)));
  EXPECT_EQ(older->seviceSystemVer.value(), "1.2.3.9");
  ASSERT_TRUE(older->deviceServiceInfo.value());
  EXPECT_EQ(older->deviceServiceInfo.value()->file, "fw-1.2.3.9.bin");
  EXPECT_EQ(older->deviceServiceInfo.value()->server, "http://127.0.0.1:" + std::to_string(sim_->httpPort()) + "/files/");
  const auto stored = firmware.getFirmwareInfo("FWCAM1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->level, "1");
  EXPECT_EQ(stored->original, "1.2.3.8");
  EXPECT_EQ(stored->new_, "1.2.3.9");
  EXPECT_EQ(stored->md5, "0123abcd");

  // A version the service answers on its own.
  auto other = camera("4.0.0");
  ASSERT_TRUE(ok(provider_.getServiceDevVer(other)));
  EXPECT_EQ(other->seviceSystemVer.value(), "4.0.1");
  ASSERT_TRUE(other->deviceServiceInfo.value());
  EXPECT_EQ(other->deviceServiceInfo.value()->file, "fw-4.0.1.bin");
  EXPECT_EQ(other->deviceServiceInfo.value()->md5, "0123abcd");

  // The device now runs a version ending like the offer: the record goes.
  auto current = camera("7.7.7.9");
  ASSERT_TRUE(ok(provider_.getServiceDevVer(current)));
  EXPECT_FALSE(firmware.getFirmwareInfo("FWCAM1"));
  EXPECT_EQ(current->firmwareInfo.value(), nullptr);

  // No version, or an empty one (a channel whose camera has not reported it): nothing
  // is asked.
  const auto asked = [] {
    size_t count = 0;
    for (const auto& request : sim_->requests())
      if (request.value("path", "").rfind("/firmware/", 0) == 0) ++count;
    return count;
  };
  const size_t before = asked();
  // Without this check the final comparison would also hold if the path prefix matched no request
  // at all, as 0 equals 0.
  ASSERT_GT(before, 0u);  // the questions above were logged
  auto unknown = std::make_shared<DeviceModel>("FWCAM1", older->data);
  EXPECT_FALSE(ok(provider_.getServiceDevVer(unknown)));
  EXPECT_FALSE(ok(provider_.getServiceDevVer(camera(""))));
  EXPECT_FALSE(ok(provider_.getServiceDevVer(camera(" "))));
  EXPECT_EQ(asked(), before);
}

TEST_F(SecondHalfCloudTest, ADownloadServerOutsideTheFirmwareHostsIsNotOffered) {
  settings::setFirmwareHosts(std::vector<std::string>{"firmware.example.invalid"});
  auto model = camera("1.2.3.8");
  ASSERT_TRUE(ok(provider_.getServiceDevVer(model)));
  EXPECT_EQ(model->seviceSystemVer.value(), "1.2.3.9");
  EXPECT_FALSE(model->deviceServiceInfo.value());
  EXPECT_FALSE(stores::FirmwareManager::getInstance().getFirmwareInfo("FWCAM1"));
  // Even a server put on the model another way is not sent to the camera.
  model->deviceServiceInfo.set(DeviceverServiceinfo{"http://127.0.0.1/files/", "fw.bin", "00", "1.2.3.9"});
  EXPECT_FALSE(ok(provider_.updateDeviceVer(model)));

  // The host must match as a whole, in any letter case and with or without a scheme. A longer name
  // that merely begins with the allowed host is refused, and so is the allowed name appearing only
  // in the path, or an empty server.
  for (const auto& [server, allowed] : std::vector<std::pair<std::string, bool>>{
           {"http://firmware.example.invalid/files/", true}, {"FIRMWARE.example.invalid/x", true},
           {"http://firmware.example.invalid.evil.invalid/", false}, {"http://evil.invalid/firmware.example.invalid", false},
           {"", false}}) {
    EXPECT_EQ(settings::isFirmwareHostAllowed(server), allowed) << server;
  }
}

}  // namespace second_half_cloud
}  // namespace model
