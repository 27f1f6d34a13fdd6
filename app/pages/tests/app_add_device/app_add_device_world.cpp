/*
 * Builds the world in which the add-device page is tested: one simulator answers the LAN search on
 * loopback, another answers as the cloud, and process-wide settings point the page at both. SetUp
 * starts the simulators before it writes their port and settings into those places, and TearDown
 * removes the page before it puts them back. A test calls makePage first, since the screenshot and
 * the wait for public records use the widget and controller it stores.
 */
#include "app_add_device_world.h"

#include <QApplication>
#include <QTest>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloudsim_settings.h"
#include "pages/app_add_device/app_add_device_config.h"
#include "platform/user_manager.h"
#include "widget_grab.h"

namespace pages::app_add_device {

using namespace std::chrono_literals;

nlohmann::json AddDeviceWorld::camsimFixture() const {
  return nlohmann::json::parse(R"({"devices": [
    {"id": "RVXA-000101-KQWTE", "password": "pw1", "status": {"alias": "Porch", "sys_ver": "2.1.0"},
     "lan": {"address": "192.168.1.10"}},
    {"id": "NVRB-000202-LMNPQ", "kind": "nvr", "password": "pw2", "lan": {"address": "192.168.1.9"}},
    {"id": "RVXA-000303-ZZTOP", "password": "pw3", "lan": {"address": "192.168.1.30"}},
    {"id": "RVXA-000404-FREEE", "password": "pw4", "lan": {"address": "192.168.1.40"}},
    {"id": "LANFREE-2", "password": "pw5", "lan": {"address": "192.168.1.50"}},
    {"id": "BAD/ID", "password": "pw6", "lan": {"address": "192.168.1.60"}}
  ]})");
}

nlohmann::ordered_json AddDeviceWorld::cloudsimFixture() const {
  auto fixture = testsupport::CloudsimFixture::defaultFixture();
  for (auto& device : fixture["devices"])
    if (device["did"] == "NVRB-000202-LMNPQ") device["public"]["admin"] = kOwner;  // a number this time
  return fixture;
}

void AddDeviceWorld::SetUp() {
  DeviceListTest::SetUp();
  std::string error;
  camsim_ = testsupport::CamsimFixture::start(camsimFixture(), &error);
  ASSERT_TRUE(camsim_) << error;
  testsupport::CloudsimFixture::Options options;
  options.fixture = cloudsimFixture();
  cloudsim_ = std::make_unique<testsupport::CloudsimFixture>(options);
  ASSERT_TRUE(cloudsim_->started()) << cloudsim_->error();
  // Copied before the three writes below, so that TearDown can put the process-wide search
  // settings back.
  saved_ = device::LanSearchSettings::current();
  device::LanSearchSettings::current().probeHost = "127.0.0.1";
  device::LanSearchSettings::current().probePort = camsim_->lanPort();
  // Not the devices' fixed search port, which camsims of other tests on this loopback
  // answer too.
  device::LanSearchSettings::current().bindPort = 0;
  ASSERT_TRUE(platform::UserManager::getInstance().login(kOwner, "owner@example.com", "ak-owner-7f3c9e21b4"));
  *cloud_.signedIn = platform::UserManager::getInstance().currentUser();
  cloud_api::AppWebApi::resetInstance();
  cloud_api::AppWebApi::setEnvironment(
      cloud_.environment(cloud_api::testing::cloudsimSettings(*cloudsim_, cache_.path().toStdString())));
}

void AddDeviceWorld::TearDown() {
  // The page goes first, before the cloud instance is reset and the search settings change under
  // it.
  AppAddDeviceConfig::dispose();
  cloud_api::AppWebApi::resetInstance();
  device::LanSearchSettings::current() = saved_;
  DeviceListTest::TearDown();
}

AppAddDeviceLogic& AddDeviceWorld::makePage(const std::vector<model::ModelPtr>& listed) {
  provider_->models = listed;
  // The device list is loaded to its end before the page is built, so the page starts with the
  // listed devices in place.
  auto& list = putLogic();
  EXPECT_TRUE(runOnClock(list.loadDevices(true)));
  view_ = AppAddDeviceConfig::getWidget();
  page_ = locator_->tryFind<AppAddDeviceLogic>();
  EXPECT_TRUE(page_);
  return *page_;
}

void AddDeviceWorld::advanceSeconds(int seconds) {
  // Single-second steps, each followed by the event loop, let the work queued by one tick run
  // before the next tick.
  for (int i = 0; i < seconds; ++i) {
    advance(1s);
    QApplication::processEvents();
  }
}

size_t AddDeviceWorld::probeCount() const {
  size_t count = 0;
  // The comparison adds 1 for a probe entry and 0 for another one, including an entry without an
  // event.
  for (const auto& entry : camsim_->readLog()) count += entry.value("event", "") == "lan_probe";
  return count;
}

bool AddDeviceWorld::waitForProbes(size_t count) const {
  return camsim_->waitForLog([&](const nlohmann::json&) { return probeCount() >= count; }, 20s);
}

bool AddDeviceWorld::waitForPublicRecords(size_t count) const {
  // Requests seen by the simulator are not yet answers handled by the page, so a second wait runs
  // until none is in flight.
  if (!cloudsim_->waitForRequests("/device/v2/public", count, 20s)) return false;
  return QTest::qWaitFor([&] { return page_->topTitle().publicQueriesInFlight() == 0; }, 20000);
}

void AddDeviceWorld::shoot(const char* name) {
  view_->resize(1280, 720);
  view_->show();
  QApplication::processEvents();
  advance(300ms);
  QApplication::processEvents();
  EXPECT_FALSE(testsupport::grabWidgetPng(view_, QString::fromLatin1(name)).isEmpty());
}

}  // namespace pages::app_add_device
