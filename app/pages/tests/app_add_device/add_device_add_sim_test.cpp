// Adding found cameras from the add-device page with the real device provider against
// camsim and cloudsim: the classic add with its bind-success command, the cloud
// binding, the add-code check and binding (bound over the cloud, no add-code support,
// the fallback and the refusal), a camera held by an account named by a phone number,
// and a camera that never answers. The rows the simulators cannot stage stay in
// add_device_add_test.cpp.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "clock_following_wait.h"
#include "core/overlay_messages.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/device_support_provider.h"
#include "net/cloud_fleet_world.h"
#include "pages/app_add_device/app_add_device_config.h"
#include "pages/app_add_device/app_add_device_logic.h"
#include "recording_providers.h"
#include "widgets/device_list/app_device_logic.h"
#include "shortened_durations.h"

namespace pages::add_device_add_sim_test {
namespace {

using Json = nlohmann::ordered_json;
using widgets::testing::CloudFleetTest;

constexpr const char* kFactoryPassword = "730592";
constexpr const char* kClassic = "ADSA01";  // unbound: the classic add
constexpr const char* kMqtt = "ADSM01";     // reports the cloud-binding capability
constexpr const char* kCode = "ADSB01";     // bound by its add code over the cloud alone
constexpr const char* kNoCode = "ADSN01";   // the cloud refuses its add code: the direct connect
constexpr const char* kCode9 = "ADSK09";    // the add-code binding answers 20009
constexpr const char* kCode12 = "ADSK12";   // the add-code binding answers 20012
constexpr const char* kHeld = "ADSH01";     // on another account, whose name is a phone number
constexpr const char* kSilent = "ADSX01";   // takes the session, never answers a login
constexpr const char* kAwaiting = "ADSV01";  // an NVR answering "-20001" until a binding takes it
constexpr const char* kRefusing = "ADSV02";  // an NVR awaiting its binding that refuses every binding
constexpr const char* kNvrFactoryPassword = "factory-nvr-1";
constexpr const char* kTypedNvrPassword = "pswrBind77";

Json cloudFixture() {
  auto data = testsupport::CloudsimFixture::defaultFixture();
  data["devices"] = Json::array();
  // "restricted" true lets a device pass the cloud's binding rule.
  for (const char* id : {kClassic, kMqtt, kCode, kNoCode, kCode9, kCode12, kSilent})
    data["devices"].push_back({{"did", id}, {"restricted", true}});
  data["devices"][3]["addCode"] = false;
  data["devices"][4]["bindCode"] = 20009;
  data["devices"][5]["bindCode"] = 20012;
  data["accounts"].push_back({{"userid", 200020},
                              {"authkey", "ak-holder-20"},
                              {"region", "1"},
                              {"email", "holder20@example.com"},
                              {"password", "x"},
                              {"name", "13812345678"}});
  data["devices"].push_back({{"did", kHeld},
                             {"owner", 200020},
                             {"restricted", true},
                             {"record", {{"name", "Held"}, {"type", "IPC"}, {"time", "2026-01-02 03:04:05"}}}});
  // The wake-up service reports the cameras camsim serves as online, so the list
  // connects an added one.
  nlohmann::json awake = nlohmann::json::array();
  for (const char* id : {kClassic, kMqtt, kCode, kNoCode, kCode9, kCode12})
    awake.push_back({{"did", id}, {"server", "wifi"}, {"node", 0}, {"status", "activation"}});
  data["wakeup"] = CloudFleetTest::wakeupOf(awake);
  return data;
}

nlohmann::json camsimFixture(int cloudHttpPort) {
  nlohmann::json devices = nlohmann::json::array();
  for (const char* id : {kClassic, kCode, kNoCode, kCode9, kCode12, kHeld})
    devices.push_back({{"id", id}, {"password", kFactoryPassword}, {"factory_password", true}});
  devices.push_back({{"id", kMqtt},
                     {"password", kFactoryPassword},
                     {"factory_password", true},
                     {"status", {{"support_mqtt_add_bind", "1"}}}});
  devices.push_back({{"id", kSilent}, {"password", kFactoryPassword}, {"families", {{"login", {{"silent", true}}}}}});
  // The NVRs join the account themselves: once bound they report to the recorder
  // binding service of cloudsim's plain-HTTP listener.
  const std::string service = "http://127.0.0.1:" + std::to_string(cloudHttpPort);
  for (const char* id : {kAwaiting, kRefusing})
    devices.push_back({{"id", id},
                       {"kind", "nvr"},
                       {"password", kNvrFactoryPassword},
                       {"awaiting_binding", true},
                       {"binding_report", service},
                       {"refuse_binding", std::string(id) == kRefusing}});
  return {{"devices", devices}};
}

std::vector<std::string> logLines(const widgets::AppAddDeviceState& state) {
  std::vector<std::string> lines;
  for (const auto& entry : state.deviceLogs.value()) lines.push_back((entry.isSuccess ? "+ " : "- ") + entry.message);
  return lines;
}

std::vector<std::string> entries(const core::RxList<widgets::DeviceProcessResult>& results) {
  std::vector<std::string> texts;
  for (const auto& result : results.value()) texts.push_back(result.deviceId + " " + result.errorMessage);
  return texts;
}

// The fleet's world with the page's providers: the real device, settings and
// add-code providers, the device-list controller loaded from cloudsim, and the page.
class AddDeviceAddSimTest : public CloudFleetTest {
 protected:
  static void SetUpTestSuite() {
    testsupport::suiteDurations().emplace(nlohmann::json{{"p2pLoginTimeoutMs", 400}});  // until stopFleet
    startFleet(cloudFixture(), [](const nlohmann::json&) { return camsimFixture(cloud_->httpPort()); });
  }
  static void TearDownTestSuite() { stopFleet(); }

  void SetUp() override {
    setUpFleet({"ADSA", "ADSM", "ADSB", "ADSN", "ADSK", "ADSH", "ADSX", "ADSV"}, QDateTime::currentDateTime());
    documents_.emplace(path("documents"));
    locator_->put<model::IDeviceSettingProvider>(std::make_shared<model::DeviceSettingProvider>());
    locator_->put<model::IUserProvider>(std::make_shared<model::testing::RecordingUserProvider>(kOwner));
    locator_->put<model::IDeviceSupportProvider>(std::make_shared<model::DeviceSupportProvider>());
    list_ = &locator_->put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
    ASSERT_TRUE(runVoid(list_->loadDevices(true)));
    view_ = AppAddDeviceConfig::getWidget();
    page_ = locator_->tryFind<AppAddDeviceLogic>();
    ASSERT_TRUE(page_);
  }

  void TearDown() override {
    AppAddDeviceConfig::dispose();
    core::LoadingIndicator::dismiss();
    documents_.reset();
    CloudFleetTest::TearDown();
  }

  // Runs the event loop, the fake clock keeping pace with the real one, until `done`
  // holds: camsim's and cloudsim's answers take real time, the page's waits clock time.
  bool waitInStep(const std::function<bool()>& done, int timeoutMs = 20000) {
    return testsupport::waitFollowingRealTime(clock_, done, timeoutMs);
  }
  bool runVoid(QCoro::Task<void>&& task, int timeoutMs = 30000) {
    return testsupport::runFollowingRealTime(clock_, std::move(task), timeoutMs);
  }
  static size_t countOf(const std::string& device, const std::string& part) {
    size_t count = 0;
    for (const auto& entry : cam_->commands(device))
      count += entry.value("command", "").find(part) != std::string::npos;
    return count;
  }
  static std::vector<std::string> commandsOf(const std::string& device) {
    std::vector<std::string> texts;
    for (const auto& entry : cam_->commands(device)) texts.push_back(entry.value("command", ""));
    return texts;
  }
  // camsim's log lines of the device: sessions, commands and refusals.
  static std::string camsimLogOf(const std::string& device) {
    std::string all;
    for (const auto& entry : cam_->readLog())
      if (entry.value("device", "") == device) all += "\n  " + entry.dump();
    return all;
  }
  static std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const auto& text : texts) all += "\n  " + text;
    return all;
  }
  static size_t requestsFor(const std::string& path, const std::string& did) {
    size_t count = 0;
    for (const auto& request : cloud_->requestsTo(path))
      count += request.contains("body") && request["body"].value("did", "") == did;
    return count;
  }

  std::optional<testsupport::ScopedDocumentsRoot> documents_;
  widgets::AppDeviceLogic* list_ = nullptr;
  AppAddDeviceLogic* page_ = nullptr;
  QWidget* view_ = nullptr;
};

struct SimAddCase {
  const char* id;
  bool manual = false;
  std::vector<std::string> lines;
  std::vector<std::string> failed;  // empty: the add succeeds
  size_t classicAdds = 0;           // "/device/v2/add" requests for the device
  size_t cloudBinds = 0;            // "/device/v3/add" requests for the device
  size_t addCodeChecks = 0;         // "/device/check/addCode" requests for the device
};

TEST_F(AddDeviceAddSimTest, AddsAsOneTable) {
  const std::vector<SimAddCase> cases = {
      {.id = kClassic,
       .lines = {"+ 检查设备绑定限制...", "+ 正在连接设备...", "+ 设备连接成功", "+ 使用传统方式绑定设备...",
                 "+ 设备添加成功", "+ 发送关闭播报指令..."},
       .classicAdds = 1},
      {.id = kMqtt,
       .lines = {"+ 检查设备绑定限制...", "+ 正在连接设备...", "+ 设备连接成功", "+ 设备支持MQTT绑定，开始绑定...",
                 "+ 添加成功", "+ 发送关闭播报指令..."},
       .cloudBinds = 1},
      {.id = kCode,
       .manual = true,
       .lines = {"+ 检查设备绑定限制...", "+ 检查设备是否支持添加码...", "+ 设备支持添加码，开始云端绑定...", "+ 添加成功",
                 "+ 发送关闭播报指令..."},
       .cloudBinds = 1,
       .addCodeChecks = 1},
      {.id = kNoCode,
       .manual = true,
       .lines = {"+ 检查设备绑定限制...", "+ 检查设备是否支持添加码...", "+ 设备暂不支持添加码，使用P2P方式添加...",
                 "+ 正在连接设备...", "+ 设备连接成功", "+ 使用传统方式绑定设备...", "+ 设备添加成功",
                 "+ 发送关闭播报指令..."},
       .classicAdds = 1,
       .addCodeChecks = 1},
      {.id = kCode9,
       .manual = true,
       .lines = {"+ 检查设备绑定限制...", "+ 检查设备是否支持添加码...", "+ 设备支持添加码，开始云端绑定...",
                 "- 设备不在线，使用P2P方式重试...", "+ 正在连接设备...", "+ 设备连接成功", "+ 使用传统方式绑定设备...",
                 "+ 设备添加成功", "+ 发送关闭播报指令..."},
       .classicAdds = 1,
       .cloudBinds = 1,
       .addCodeChecks = 1},
      {.id = kCode12,
       .manual = true,
       .lines = {"+ 检查设备绑定限制...", "+ 检查设备是否支持添加码...", "+ 设备支持添加码，开始云端绑定...",
                 "- 添加码已过期"},
       .failed = {std::string(kCode12) + " 添加码已过期"},
       .cloudBinds = 1,
       .addCodeChecks = 1},
      {.id = kHeld,
       .lines = {"+ 检查设备绑定限制...", "+ 正在连接设备...", "+ 设备连接成功", "+ 使用传统方式绑定设备...",
                 "- 设备已被其他用户添加，请复位设备后再添加，或者联系用户\"138****5678\"进行分享添加。"},
       .failed = {std::string(kHeld) + " 设备已被其他用户添加,用户：138****5678"},
       .classicAdds = 2},  // the holder is read from a second add's 550
      {.id = kSilent,
       .lines = {"+ 检查设备绑定限制...", "+ 正在连接设备...", "- 首次连接失败，正在重试...",
                 "- 设备连接失败(连接超时)"},
       .failed = {std::string(kSilent) + " 设备连接失败(连接超时)"}},
  };
  for (const SimAddCase& c : cases) {
    SCOPED_TRACE(c.id);
    page_->addLog().clearLogs();
    page_->state().isCancelled.set(false);
    widgets::WiredModel device;
    device.id = c.id;
    device.defaultName = "IPC";
    device.password = kFactoryPassword;
    device.isManualInput = c.manual;
    page_->state().devices.add(device);
    const size_t sessions = countOf(c.id, "login user=admin");
    ASSERT_TRUE(runVoid(page_->onAddClick(device, view_)));
    EXPECT_EQ(logLines(page_->state()), c.lines);
    EXPECT_EQ(entries(page_->state().failedDevices), c.failed);
    EXPECT_EQ(requestsFor("/device/v2/add", c.id), c.classicAdds);
    EXPECT_EQ(requestsFor("/device/v3/add", c.id), c.cloudBinds);
    EXPECT_EQ(requestsFor("/device/check/addCode", c.id), c.addCodeChecks);
    EXPECT_FALSE(page_->state().isAddingDevices.value());
    if (!c.failed.empty()) {
      EXPECT_EQ(countOf(c.id, "cmd=9000"), 0u);
      continue;
    }
    EXPECT_EQ(entries(page_->state().successDevices), std::vector<std::string>{std::string(c.id) + " "});
    // The bind-success command reaches the camera at the first tick it is connected,
    // well before the eleventh tick's forced send.
    ASSERT_TRUE(waitInStep([&] { return countOf(c.id, "cmd=9000") > 0; }, 15000))
        << joined(commandsOf(c.id)) << "\nlog:" << joined(logLines(page_->state()));
    EXPECT_EQ(logLines(page_->state()).back(), "+ 成功发送关闭播报指令");
    EXPECT_GT(countOf(c.id, "login user=admin"), sessions);
    // The found row now reads as added, and the account list holds the camera.
    bool added = false;
    for (const auto& found : page_->state().devices.value())
      if (found.id == c.id) added = found.has(widgets::WiredModel::added);
    EXPECT_TRUE(added);
    EXPECT_TRUE(provider_->getDeviceModel(c.id));
  }
}

// The direct add of an NVR awaiting its binding: its first login answers "-20001",
// the binding sets the password the client chose, the NVR joins the account through
// the recorder binding service, the poll's "0" finds it in the list and the name goes
// into the cloud's record. An NVR that refuses the binding ends the add at once.
TEST_F(AddDeviceAddSimTest, AnNvrAwaitingItsBindingIsAddedDirectly) {
  const auto nvrOf = [](const char* id) {
    widgets::WiredModel nvr;
    nvr.id = id;
    nvr.defaultName = "NVR";
    nvr.name = "Back office";
    nvr.password = kTypedNvrPassword;
    nvr.isNvr = true;
    nvr.isManualInput = true;
    return nvr;
  };

  ASSERT_TRUE(runVoid(page_->nvrBind().addDeviceNVRDirectly(nvrOf(kRefusing))));
  EXPECT_EQ(logLines(page_->state()), std::vector<std::string>{"- 设置新密码失败"});
  EXPECT_EQ(entries(page_->state().failedDevices), std::vector<std::string>{std::string(kRefusing) + " 设置新密码失败"});
  EXPECT_EQ(countOf(kRefusing, "set_ipc_binding_info.cgi"), 1u);
  // No poll: three seconds on, the refused NVR was never asked for its binding result.
  ASSERT_FALSE(waitInStep([] { return countOf(kRefusing, "bind_res") > 0; }, 3000));
  EXPECT_TRUE(cloud_->requestsTo("/nvrbind/bindDevice").empty());

  page_->addLog().clearLogs();
  ASSERT_TRUE(runVoid(page_->nvrBind().addDeviceNVRDirectly(nvrOf(kAwaiting))));
  ASSERT_TRUE(waitInStep([&] { return !page_->state().successDevices.value().empty(); }, 30000))
      << camsimLogOf(kAwaiting) << "\nlog:" << joined(logLines(page_->state()));
  EXPECT_EQ(logLines(page_->state()), std::vector<std::string>{"+ 已完成绑定,设备添加成功"});
  EXPECT_EQ(entries(page_->state().successDevices), std::vector<std::string>{std::string(kAwaiting) + " "});
  EXPECT_TRUE(page_->state().failedDevices.value().empty());
  EXPECT_EQ(countOf(kAwaiting, "set_ipc_binding_info.cgi"), 1u);
  EXPECT_GE(countOf(kAwaiting, "bind_res"), 1u);
  const auto reports = cloud_->requestsTo("/nvrbind/bindDevice");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["body"].value("did", ""), kAwaiting);

  // The name reached the cloud's record: a fresh read of the account's list holds it.
  auto api = cloud_api::AppWebApi::getInstance();
  auto listed = std::make_shared<std::optional<cloud_api::HttpAnswer>>();
  api->requestDevice(kOwner, kOwnerKey, false).then([listed](cloud_api::HttpAnswer answer) { *listed = answer; });
  ASSERT_TRUE(waitInStep([&] { return listed->has_value(); }));
  std::string recorded;
  for (const auto& entry : (*listed)->data)
    if (entry.value("did", "") == kAwaiting) recorded = entry.dump();
  EXPECT_NE(recorded.find("Back office"), std::string::npos) << recorded;

  // Bound, the NVR logs in with the password the binding set, and no longer with its
  // factory one.
  auto login = [&](const char* password) {
    auto verdict = std::make_shared<std::optional<int64_t>>();
    provider_->addNVRDevice(kAwaiting, password).then([verdict](int64_t code) { *verdict = code; });
    EXPECT_TRUE(waitInStep([&] { return verdict->has_value(); }));
    return verdict->value_or(1);
  };
  EXPECT_EQ(login(kNvrFactoryPassword), -10000);
  EXPECT_EQ(login(kTypedNvrPassword), 0);
}

}  // namespace
}  // namespace pages::add_device_add_sim_test
