// The settings cells whose change goes to the account service, against cloudsim and
// camsim with the real device list, sessions and settings provider: each action, the
// request cloudsim logs for it, what cloudsim's device list answers next, and what the
// device got (or that it got nothing).
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWebEngineView>
#include <QScopeGuard>
#include <QTest>
#include <functional>
#include <stdlib.h>

#include "clock_following_wait.h"
#include "widget_grab.h"
#include "cloud_api/http/tls_config.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/kv_store.h"
#include "core/language_follower.h"
#include "core/overlay_messages.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_health/app_device_health_logic.h"
#include "pages/app_device_health/app_device_health_page.h"
#include "pages/app_device_health/battery_web_dialog.h"
#include "net/cloud_fleet_world.h"
#include "pages/app_device_setting/add_nvr_channel_dialog.h"
#include "pages/app_device_setting/app_device_setting_logic.h"
#include "pages/app_device_setting/firmware_upgrade_start.h"
#include "platform/scoped_app_data.h"
#include "recording_providers.h"
#include "shell/brand/app_global.h"
#include "shell/startup/language_provider.h"
#include "shell/startup/language_sync_storage.h"
#include "stores/device_manager.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/management/app_device_manage_state.h"
#include "widgets/webview/app_webview.h"
#include "shortened_durations.h"

namespace pages::device_setting_cloudsim_test {
namespace {

using Json = nlohmann::ordered_json;
using widgets::testing::CloudFleetTest;
constexpr const char* kCamera = "DSCC01";
constexpr const char* kNvr = "DSCN01";
// An NVR of 16 channels with cameras on 0 and 12 and one camera waiting near it.
constexpr const char* kHub = "DSCN02";

Json cloudDevice(const std::string& did, const std::string& type, const std::string& password) {
  return Json{{"did", did},
              {"owner", CloudFleetTest::kOwner},
              {"record",
               {{"type", type}, {"time", "2024-03-01 10:00:00"}, {"info", {{"nickname", did}, {"push", "1"}, {"autoWakeup", true}}}}},
              {"passwords", {{"securityPwd", {{"plain", password}, {"key", std::to_string(CloudFleetTest::kOwner)}}}}}};
}

Json cloudFixture() {
  auto data = testsupport::CloudsimFixture::defaultFixture();
  data["devices"] = Json::array(
      {cloudDevice(kCamera, "IPC", "pw-c"), cloudDevice(kNvr, "NVR", "pw-n"), cloudDevice(kHub, "NVR", "pw-h")});
  // The sessions' wake-up masters; nothing here sleeps.
  data["wakeup"] = CloudFleetTest::wakeupOf(Json::array());
  // The camera's newer firmware and its file, on the older (plain-HTTP) firmware host.
  data["legacy_firmware_versions"] = {{"1.2.3.8", {{"name", "1.2.3.9"}, {"download_file", "fw-1.2.3.9.bin"}}}};
  data["files"]["fw-1.2.3.9.bin"] = {{"filler", 300000}};
  // The mobile web host's battery help page.
  data["battery_page"] = "<!DOCTYPE html><title>Battery help</title><p>Charge it.</p>";
  return data;
}

nlohmann::json camsimFixture() {
  return {{"devices",
           {{{"id", kCamera}, {"password", "pw-c"}, {"status", {{"sys_ver", "1.2.3.8"}}},
             {"families", {{"auto_download_file.cgi", {{"versions", {{"fw-1.2.3.9.bin", "1.2.3.9"}}}, {"reboot_ms", 1500}}}}}},
            {{"id", kNvr}, {"kind", "nvr"}, {"password", "pw-n"}, {"channels", {{{"chn", 0}}}}},
            {{"id", kHub}, {"kind", "nvr"}, {"password", "pw-h"}, {"max_channels", 16},
             {"devinfo", {{"soft_ver", "V2.0.5"}}},
             {"channels", {{{"chn", 0}, {"status", {{"alias", "Yard"}}}}, {{"chn", 12}, {"status", {{"alias", "Gate"}}}}}},
             {"waiting_cameras", {{{"status", {{"alias", "Porch"}}}}}}}}}};
}

QString snackText() {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (auto* frame : top->findChildren<QFrame*>("snackMessage"))
      if (!frame->isHidden())
        if (auto* label = frame->findChild<QLabel*>("overlayText")) return label->text();
  return {};
}

std::string joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const auto& text : texts) all += "\n  " + text;
  return all.empty() ? std::string(" nothing") : all;
}

// The management page's state role, as the settings state finds it.
class ManageStateHolder final : public widgets::TopBarLogic {
 public:
  widgets::AppDeviceManageState& manageState() override { return state; }
  widgets::AppDeviceManageState state;
};

// The fleet's world with the page's providers: the real device and settings providers,
// the device-list controller loaded from cloudsim, the management page's state and the
// settings controller.
class DeviceSettingCloudsimTest : public CloudFleetTest {
 protected:
  static void SetUpTestSuite() {
    testsupport::suiteDurations().emplace(nlohmann::json{{"p2pLoginTimeoutMs", 400}});  // until stopFleet
    startFleet(cloudFixture(), [](const nlohmann::json&) { return camsimFixture(); });
  }
  static void TearDownTestSuite() { stopFleet(); }

  void SetUp() override {
    setUpFleet({"DSCC", "DSCN"}, QDateTime::currentDateTime());
    documents_.emplace(path("documents"));
    settings_ = std::make_shared<model::DeviceSettingProvider>();
    locator_->put<model::IDeviceSettingProvider>(settings_);
    locator_->put<model::IUserProvider>(std::make_shared<model::testing::RecordingUserProvider>(kOwner));
    list_ = &locator_->put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
    locator_->put<widgets::TopBarLogic>(manage_, widgets::AppDeviceManageState::kTypeName);
    ASSERT_TRUE(runVoid(list_->loadDevices(true)));
    logic_ = std::make_shared<AppDeviceSettingLogic>();
    // The window snack messages show over.
    window_.resize(400, 300);
    window_.show();
    QApplication::setActiveWindow(&window_);
  }

  void TearDown() override {
    core::Snack::hide();
    logic_.reset();
    manage_->state.deviceModel.set(nullptr);
    stores::DeviceManager::getInstance().deleteModelMap(kNvr);
    documents_.reset();
    CloudFleetTest::TearDown();
  }

  // Runs the event loop, the fake clock keeping pace with the real one, until `done` holds.
  bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000, int pace = 1) {
    return testsupport::waitFollowingRealTime(clock_, done, timeoutMs, pace);
  }
  bool runVoid(QCoro::Task<void>&& task, int timeoutMs = 30000) {
    return testsupport::runFollowingRealTime(clock_, std::move(task), timeoutMs);
  }

  std::shared_ptr<model::DeviceDesktop> entryOf(const std::string& id) const {
    for (const auto& entry : list_->state().filteredDevices.value())
      if (entry->ownDevice().id == id) return entry;
    return nullptr;
  }
  // The listed device, connected by the list, selected on the page (with `channel`
  // selected when it is an NVR and `channel` is not -1).
  model::ModelPtr select(const std::string& id, int channel = -1) {
    const auto entry = entryOf(id);
    EXPECT_TRUE(entry) << id;
    if (!entry) return nullptr;
    const auto model = entry->device();
    EXPECT_TRUE(waitFor([&] { return model->connectState.value() == model::DeviceConnectState::connected; })) << id;
    entry->deviceManageSelectedNvrChannel.set(channel);
    manage_->state.deviceModel.set(entry);
    return model;
  }

  // cloudsim's device record of `did` as its device list answers it now.
  Json record(const std::string& did) {
    const auto user = platform::UserManager::getInstance().currentUser();
    auto answer = std::make_shared<cloud_api::HttpAnswer>();
    auto done = std::make_shared<bool>(false);
    cloud_api::AppWebApi::getInstance()->requestDevice(user->id, user->authKey, false).then(
        [answer, done](cloud_api::HttpAnswer got) {
          *answer = std::move(got);
          *done = true;
        });
    EXPECT_TRUE(waitFor([&] { return *done; }));
    Json found;
    const std::function<void(const Json&)> scan = [&](const Json& node) {
      if (node.is_object() && node.value("did", "") == did) found = node;
      else if (node.is_array()) for (const auto& item : node) scan(item);
      else if (node.is_object() && node.contains("data")) scan(node["data"]);
    };
    scan(Json::parse(answer->data.dump()));
    if (found.contains("info") && found["info"].is_string()) found["info"] = Json::parse(found["info"].get<std::string>());
    return found;
  }

  static std::vector<std::string> commands(const std::string& device) {
    std::vector<std::string> texts;
    for (const auto& entry : cam_->commands(device)) texts.push_back(entry.value("command", ""));
    return texts;
  }

  std::shared_ptr<model::DeviceSettingProvider> settings_;
  std::optional<testsupport::ScopedDocumentsRoot> documents_;
  widgets::AppDeviceLogic* list_ = nullptr;
  std::shared_ptr<ManageStateHolder> manage_ = std::make_shared<ManageStateHolder>();
  std::shared_ptr<AppDeviceSettingLogic> logic_;
  QWidget window_;
};

// Cell action → the update cloudsim logs (with the value in it) → the record cloudsim's
// list answers next → what the device itself was sent. A connected entry of the user's
// own, camera or NVR, gets its new name from the record's update, once; a channel's name
// goes to its NVR only.
TEST_F(DeviceSettingCloudsimTest, EachCloudActionReachesTheRecordAndOnlyTheDeviceItShould) {
  struct Row {
    const char* what;
    const char* device;
    int channel;  // the NVR channel selected, -1: the entry itself
    std::function<QCoro::Task<void>()> act;
    std::string infoKey;   // in the record's info map; empty: no update goes to cloudsim
    std::string expected;  // its value at the next read, also in the logged update
    std::string toDevice;  // a part of the one text the device gets; empty: no name at all
  };
  const Row rows[] = {
      {"camera renamed", kCamera, -1, [&] { return logic_->deviceName().saveDeviceName("Front porch"); }, "nickname",
       "Front porch", "set_alias.cgi?alias=Front porch&"},
      {"camera push off", kCamera, -1,
       [&] { return logic_->eventNotification().setEventNotificationPushEnabled(false); }, "push", "0", ""},
      {"camera push on", kCamera, -1,
       [&] { return logic_->eventNotification().setEventNotificationPushEnabled(true); }, "push", "1", ""},
      {"NVR host renamed", kNvr, -1, [&] { return logic_->deviceName().saveDeviceName("Garage recorder"); },
       "nickname", "Garage recorder", "set_alias.cgi?alias=Garage recorder&"},
      {"NVR channel renamed", kNvr, 0, [&] { return logic_->deviceName().saveDeviceName("Driveway"); }, "", "",
       "ipc_osdname"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(select(row.device, row.channel));
    const size_t updates = cloud_->requestsTo("/device/v2/update").size();
    const size_t sent = commands(row.device).size();
    ASSERT_TRUE(runVoid(row.act()));
    if (row.infoKey.empty()) {
      QTest::qWait(300);
      EXPECT_EQ(cloud_->requestsTo("/device/v2/update").size(), updates);
    } else {
      ASSERT_TRUE(cloud_->waitForRequests("/device/v2/update", updates + 1));
      const auto logged = cloud_->requestsTo("/device/v2/update").back().dump();
      EXPECT_NE(logged.find(row.device), std::string::npos) << logged;
      EXPECT_NE(logged.find(row.expected), std::string::npos) << logged;
      const Json next = record(row.device);
      ASSERT_TRUE(next.contains("info")) << next.dump();
      EXPECT_EQ(next["info"].value(row.infoKey, std::string()), row.expected) << next.dump();
    }
    QTest::qWait(300);
    const auto texts = commands(row.device);
    const std::vector<std::string> fresh(texts.begin() + long(std::min(sent, texts.size())), texts.end());
    const auto holding = [&](const std::string& part) {
      return std::count_if(fresh.begin(), fresh.end(), [&](const auto& text) { return text.find(part) != std::string::npos; });
    };
    if (row.toDevice.empty()) {
      EXPECT_EQ(holding("alias") + holding("osdname"), 0) << joined(fresh);
    } else {
      EXPECT_EQ(holding(row.toDevice), 1) << joined(fresh);
      EXPECT_EQ(holding("alias") + holding("osdname"), 1) << joined(fresh);
    }
    core::Snack::hide();
  }
  EXPECT_EQ(record(kNvr)["info"].value("nickname", std::string()), "Garage recorder");
}

// cloudsim refusing the update: the push switch goes back to what it was and the record
// keeps it; a refused rename says so and the record keeps the former name.
TEST_F(DeviceSettingCloudsimTest, ARefusedUpdateLeavesTheRecordAndSaysSo) {
  const auto cam = select(kCamera);
  ASSERT_TRUE(cam);
  const std::string name = record(kCamera)["info"].value("nickname", std::string());
  ASSERT_FALSE(name.empty());
  ASSERT_TRUE(cloud_->setStatus("/device/v2/update", 500, Json{{"code", 500}}));
  cam->push.set(true);
  ASSERT_TRUE(runVoid(logic_->eventNotification().setEventNotificationPushEnabled(false)));
  EXPECT_EQ(cam->push.value(), true);
  EXPECT_FALSE(logic_->state().devicePushLoading.value());
  ASSERT_TRUE(runVoid(logic_->deviceName().saveDeviceName("Refused name")));
  EXPECT_EQ(snackText(), QString("修改失败"));
  EXPECT_EQ(cam->name.value(), name) << "the page and the list keep the name the record has";
  ASSERT_TRUE(cloud_->setStatus("/device/v2/update", 0));
  const Json next = record(kCamera);
  EXPECT_EQ(next["info"].value("push", std::string()), "1") << next.dump();
  EXPECT_EQ(next["info"].value("nickname", std::string()), name) << next.dump();
}

// The NVR host's firmware offer is asked for a second after the call, for the NVR's own
// version, and lands on the host.
TEST_F(DeviceSettingCloudsimTest, AnNvrHostsFirmwareOfferIsAskedForASecondLate) {
  const auto host = select(kNvr);
  ASSERT_TRUE(host);
  ASSERT_TRUE(waitFor([&] { return host->currentSystemVer.value().has_value(); }));
  host->seviceSystemVer.set(std::nullopt);
  std::optional<int64_t> offerAt;
  auto offered = host->seviceSystemVer.listen([&](const std::optional<std::string>& v) {
    if (v && !offerAt) offerAt = core::Clock::instance().nowMsSinceEpoch();
  });
  const size_t before = cloud_->requestsTo("/firmware/2.0.0/cn").size();
  const int64_t calledAt = core::Clock::instance().nowMsSinceEpoch();
  ASSERT_TRUE(runVoid(logic_->getServiceVer()));
  ASSERT_TRUE(waitFor([&] { return offerAt.has_value(); }));
  EXPECT_EQ(host->seviceSystemVer.value(), std::optional<std::string>("3.1.0"));
  EXPECT_EQ(cloud_->requestsTo("/firmware/2.0.0/cn").size(), before + 1);
  EXPECT_GE(*offerAt - calledAt, 1000);
}

// A camera's upgrade from the service's offer to the version it comes back with: the
// bar rises while camsim fetches the whole file from cloudsim and restarts, and once the
// camera is reached again the bar goes and its status names the new version. The bar
// runs on the fake clock, faster than real time.
TEST_F(DeviceSettingCloudsimTest, ACameraUpgradesToTheVersionItComesBackWith) {
  const auto camera = select(kCamera);
  ASSERT_TRUE(camera);
  ASSERT_TRUE(waitFor([&] { return camera->currentSystemVer.value() == std::optional<std::string>("1.2.3.8"); }))
      << camera->currentSystemVer.value().value_or("none");
  bool offered = false;
  ASSERT_TRUE(runVoid([](std::shared_ptr<model::DeviceSettingProvider> settings, model::ModelPtr model,
                         bool* out) -> QCoro::Task<void> { *out = co_await settings->getServiceDevVer(model); }(
      settings_, camera, &offered)));
  ASSERT_TRUE(offered);
  EXPECT_EQ(camera->seviceSystemVer.value(), std::optional<std::string>("1.2.3.9"));
  ASSERT_TRUE(camera->deviceServiceInfo.value());

  std::vector<int64_t> progress;
  auto watch = camera->firmwareProgress.listen([&](int64_t value) { progress.push_back(value); });
  std::vector<int64_t> levels;
  auto watchLevels = camera->firmwareLevel.listen([&](int64_t value) { levels.push_back(value); });
  std::optional<bool> started;
  firmware_upgrade::startUpgrade(entryOf(kCamera), firmware_upgrade::FirmwareNvrTest::deviceTypeIsNvr)
      .then([&](std::optional<bool> value) { started = value; });
  ASSERT_TRUE(waitFor([&] { return started.has_value(); }));
  EXPECT_EQ(started, std::optional<bool>(true));
  EXPECT_EQ(camera->firmwareLevel.value(), 10);
  ASSERT_TRUE(waitFor([&] { return !cloud_->requestsTo("/files/fw-1.2.3.9.bin").empty(); }))
      << "camsim fetched the file";
  // The bar ends at 100, then goes with the level 3 s later; the camera was read again.
  // The clock runs ten times faster than real time: the bar's ticks take clock time,
  // camsim's restart real time.
  constexpr int kPace = 10;
  ASSERT_TRUE(waitFor(
      [&] {
        return !camera->updateTimer && camera->firmwareLevel.value() == 0 && camera->firmwareProgress.value() == 0 &&
               !progress.empty() && progress.back() == 0 && std::count(progress.begin(), progress.end(), 100) > 0;
      },
      60000, kPace))
      << camera->firmwareLevel.value() << " at " << camera->firmwareProgress.value();
  EXPECT_TRUE(waitFor([&] { return camera->currentSystemVer.value() == std::optional<std::string>("1.2.3.9"); }))
      << camera->currentSystemVer.value().value_or("none");
  EXPECT_EQ(levels, (std::vector<int64_t>{10, 0}));
  const auto top = std::find(progress.begin(), progress.end(), 100);
  EXPECT_TRUE(std::is_sorted(progress.begin() + 1, top + 1)) << "the bar only rises from its start to 100";
  EXPECT_GT(std::distance(progress.begin(), top), 10) << "in steps";
  const auto log = cam_->readLog();
  const auto closes = std::count_if(log.begin(), log.end(), [](const nlohmann::json& entry) {
    return entry.value("event", "") == "session_close" && entry.value("device", "") == kCamera;
  });
  EXPECT_GE(closes, 1) << "the camera restarted";
}

// The account's devices do not allow Turkish (cloudsim's records say so) and the
// interface is Turkish in the Turkish region: the list's check turns the client to
// English where it stands, stores "en" and writes "en" for the other windows.
TEST_F(DeviceSettingCloudsimTest, ATurkishInterfaceTheCloudRefusesTurnsToEnglish) {
  testsupport::ScopedAppData appData;
  auto preferences = core::KvStore::open((path("preferences.sqlite")).string());
  ASSERT_TRUE(preferences);
  auto language = std::make_shared<shell::LanguageProvider>(preferences.get());
  locator_->put<model::ILanguageProvider>(language);
  ASSERT_TRUE(language->setCurrentLanguageCode("tr"));
  auto& devices = stores::DeviceManager::getInstance();
  const std::optional<std::string> region = devices.getUserSelectedCountryCode();
  ASSERT_TRUE(devices.setUserSelectedCountryCode("792"));
  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"tr", "", ""});
  auto* label = new QLabel(&window_);
  core::followLanguage(label, [label] { label->setText(shell::trKey("设备列表")); });
  label->show();

  ASSERT_TRUE(runVoid(list_->checkTurkishLimit(list_->state().devices.value())));
  EXPECT_EQ(list_->state().isSupportTurkish, std::optional<bool>(false));
  const auto asked = cloud_->requestsTo("/rule/support_turkish_batch");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back()["body"]["dids"].size(), 3u) << asked.back().dump();
  EXPECT_EQ(shell::AppTranslationService::requestedLocale(), (shell::UiLocale{"en", "", ""}));
  EXPECT_EQ(language->getCurrentLanguageCode(), std::optional<std::string>("en"));
  EXPECT_EQ(shell::LanguageSyncStorage::loadMainWindowLanguageCode(), std::optional<QString>(QStringLiteral("en")));
  EXPECT_EQ(label->text(), shell::trKey("设备列表")) << "the shown text turned at once";
  EXPECT_NE(label->text(), QStringLiteral("设备列表"));

  shell::AppTranslationService::setCurrentLocale(std::nullopt);
  (void)devices.setUserSelectedCountryCode(region);
  locator_->reset();
}

// The shown AddNvrChannelDialog, or null.
AddNvrChannelDialog* shownAddDialog() {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (auto* dialog : top->findChildren<AddNvrChannelDialog*>())
      if (dialog->isVisible()) return dialog;
  return nullptr;
}

// The shown alert's button `name` ("alertAction1": the second action), or null.
QPushButton* alertButton(const char* name) {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (auto* button : top->findChildren<QPushButton*>(name))
      if (button->isVisible()) return button;
  return nullptr;
}

// The add-camera dialog of an NVR host over the real list, sessions and camsim: the
// NVR's automatic adding is switched on at once and again every 10 s (fake clock), the
// camera waiting near it joins channel 1 and shows in the dialog once the NVR's heart
// told of it; every way of closing switches the adding off once and ends the repeat.
// Removing the cameras of channels 0 and 12 sends "del_chn" 0 and 12 and takes their
// rows out.
TEST_F(DeviceSettingCloudsimTest, TheAddDialogTakesInAWaitingCameraAndRemovesChannelsOnTheNvr) {
  using namespace std::chrono_literals;
  const auto host = select(kHub);
  ASSERT_TRUE(host);
  logic_->setDialogContext(&window_);
  ASSERT_TRUE(waitFor([&] {
    logic_->getCnlModelList();
    return logic_->state().cnlModelList.size() == 2;
  })) << logic_->state().cnlModelList.size();
  EXPECT_EQ(logic_->channelList().cachedChannelCount(), 16);
  // The NVR's JSON commands camsim logged with `key`'s member `member` equal to `value`.
  const auto sent = [&](const char* key, const char* member, int value) {
    size_t count = 0;
    for (const std::string& text : commands(kHub)) {
      const auto body = Json::parse(text, nullptr, false);
      if (body.is_object() && body.contains(key) && body[key].is_object() && body[key].value(member, -1) == value)
        ++count;
    }
    return count;
  };

  const char* closings[] = {"close button", "done", "outside"};
  for (const std::string how : closings) {
    SCOPED_TRACE(how);
    const size_t starts = sent("dev_autoadd", "start", 1);
    const size_t stops = sent("dev_autoadd", "start", 0);
    core::launch(logic_->showAddNvrChannelDialog(&window_), "test");
    ASSERT_TRUE(waitFor([&] { return shownAddDialog() != nullptr; }));
    AddNvrChannelDialog* dialog = shownAddDialog();
    ASSERT_TRUE(waitFor([&] { return sent("dev_autoadd", "start", 1) == starts + 1; })) << "switched on at once";
    clock_.advance(10s);
    ASSERT_TRUE(waitFor([&] { return sent("dev_autoadd", "start", 1) == starts + 2; })) << "again after 10 s";
    if (how == "close button") {
      ASSERT_TRUE(waitFor([&] { return dialog->rowTitles().contains("02-Porch"); }))
          << dialog->rowTitles().join(", ").toStdString();
      EXPECT_EQ(dialog->rowTitles(), (QStringList{"01-Yard", "02-Porch", "13-Gate"}));
      dialog->findChild<QPushButton*>(QStringLiteral("closeAddDialog"))->click();
    } else if (how == "done") {
      dialog->findChild<QPushButton*>(QStringLiteral("doneButton"))->click();
    } else {
      dialog->reject();
    }
    ASSERT_TRUE(waitFor([&] { return sent("dev_autoadd", "start", 0) == stops + 1; })) << "switched off";
    clock_.advance(30s);
    QTest::qWait(300);
    EXPECT_EQ(shownAddDialog(), nullptr);
    EXPECT_EQ(sent("dev_autoadd", "start", 0), stops + 1) << "once";
    EXPECT_EQ(sent("dev_autoadd", "start", 1), starts + 2) << "no repeat after the close";
  }

  core::launch(logic_->showAddNvrChannelDialog(&window_), "test");
  ASSERT_TRUE(waitFor([&] { return shownAddDialog() != nullptr; }));
  AddNvrChannelDialog* dialog = shownAddDialog();
  for (const int chn : {0, 12}) {
    SCOPED_TRACE(chn);
    auto* row = dialog->findChild<QWidget*>(QStringLiteral("cameraRow%1").arg(chn));
    ASSERT_TRUE(row);
    row->findChild<QPushButton*>(QStringLiteral("removeChannel"))->click();
    ASSERT_TRUE(waitFor([&] { return alertButton("alertAction1") != nullptr; }));
    alertButton("alertAction1")->click();
    ASSERT_TRUE(waitFor([&] { return sent("ipc_del", "del_chn", chn) == 1; }));
    ASSERT_TRUE(waitFor([&] { return !dialog->findChild<QWidget*>(QStringLiteral("cameraRow%1").arg(chn)); }));
  }
  EXPECT_EQ(dialog->rowTitles(), (QStringList{"02-Porch"}));
  ASSERT_EQ(logic_->state().cnlModelList.size(), 1u);
  EXPECT_EQ(logic_->state().cnlModelList[0]->name.value(), "Porch");
  dialog->reject();
  ASSERT_TRUE(waitFor([&] { return shownAddDialog() == nullptr; }));
  core::LoadingIndicator::dismiss();
}

}  // namespace
}  // namespace pages::device_setting_cloudsim_test

namespace pages::device_setting_cloudsim_test {
namespace {

// "电源信息" on the information page of a battery camera with live sessions: the
// battery help page from the mobile web host (cloudsim, its certificate from the
// configuration's extra CA) shows in its dialog under the device's name, and the cross
// closes it while the page and the sessions live on.
TEST_F(DeviceSettingCloudsimTest, ThePowerInformationRowShowsTheBatteryHelpPage) {
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");  // the engine's sandbox cannot start for root
  shell::BrandDeploymentSettings& deployment = shell::AppGlobal::deploymentSettings();
  const shell::BrandDeploymentSettings saved = deployment;
  deployment.mobileWebHost = cloud_->hostPort();
  ASSERT_TRUE(cloud_api::http::setExtraCaFile(cloud_->caPath()));
  const auto restore = qScopeGuard([&] {
    deployment = saved;
    (void)cloud_api::http::setExtraCaFile({});
  });
  auto camera = select(kCamera);
  ASSERT_TRUE(camera);
  camera->isSupportLowPower.set(true);
  camera->onLineStatus.set(model::DeviceOnLineState::online);
  locator_->put<AppDeviceHealthLogic>(std::make_shared<AppDeviceHealthLogic>());
  window_.resize(1000, 700);
  auto page = std::make_unique<AppDeviceHealthPage>(&window_);
  page->resize(window_.size());
  page->build();
  page->show();

  QWidget* row = nullptr;
  ASSERT_TRUE(waitFor([&] { return (row = page->findChild<QWidget*>("healthBatteryInfo")) != nullptr; }));
  QApplication::processEvents();
  EXPECT_FALSE(testsupport::grabWidgetPng(&window_, QStringLiteral("device_health_battery_camera")).isEmpty());
  QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
  battery_web::BatteryWebDialog* dialog = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (QWidget* widget : QApplication::allWidgets())
      if (auto* shown = qobject_cast<battery_web::BatteryWebDialog*>(widget); shown && shown->isVisible()) dialog = shown;
    return dialog != nullptr;
  }));
  EXPECT_EQ(dialog->findChild<QLabel*>("batteryWebTitle")->text().toStdString(), camera->name.value());
  auto* view = dialog->findChild<widgets::AppWebview*>();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->url().toStdString(),
            "https://" + cloud_->hostPort() + battery_web::kPath + "?did=" + kCamera + "&language=en");
  ASSERT_TRUE(waitFor([&] { return view->view()->title() == QStringLiteral("Battery help"); }, 60000))
      << view->view()->title().toStdString();
  QTest::qWait(500);  // the page paints
  EXPECT_FALSE(testsupport::grabWidgetPng(&window_, QStringLiteral("device_health_battery_page")).isEmpty());
  // The sessions go on beside the engine: the camera still answers.
  const size_t before = commands(kCamera).size();
  core::launch(settings_->getStatus(camera), "status beside the engine");
  EXPECT_TRUE(waitFor([&] { return commands(kCamera).size() > before; }));

  QPointer<QWidget> open(dialog);
  QTest::mouseClick(dialog->findChild<QWidget*>("batteryWebClose"), Qt::LeftButton);
  EXPECT_TRUE(waitFor([&] { return !open || !open->isVisible(); }, 5000));
  EXPECT_TRUE(page->isVisible());
}

}  // namespace
}  // namespace pages::device_setting_cloudsim_test
