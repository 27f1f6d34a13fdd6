// Adding found cameras from the add-device page: the adds as one table (the refusals,
// the restriction check of cloudsim, the connect retry, the cloud binding and the
// classic add with each result), the bind-success notice, cancelling during the retry,
// and the batch with and without a cancel. The device provider is scripted; cloudsim
// answers the restriction query. The rows camsim and cloudsim can stage also run over
// the real provider in add_device_add_sim_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>

#include <QTest>

#include "app_add_device_world.h"
#include "model/interface/i_small_providers.h"
#include "model/view_model/device_model.h"
#include "pages/app_add_device/adding/add_results.h"
#include "stores/device_manager.h"
#include "translations/app_translation_service.h"

namespace pages::add_device_add_test {
namespace {

using namespace std::chrono_literals;
using app_add_device::AddDeviceWorld;
using model::AddDeviceState;
using model::DeviceConnectState;
using widgets::WiredModel;

// Stands in for a row the page's search found. isManualInput keeps its default, so a test of the
// add-code route has to set it on the returned copy.
WiredModel found(const std::string& id) {
  WiredModel model;
  model.id = id;
  model.defaultName = "IPC";
  model.password = "730592";
  return model;
}

// Folds each log entry's success flag into its text as "+ " or "- ", so one vector comparison
// checks order, wording and outcome together. The entry's deviceId is left out; the batch test
// reads it directly for the summary.
std::vector<std::string> logLines(const widgets::AppAddDeviceState& state) {
  std::vector<std::string> lines;
  for (const auto& entry : state.deviceLogs.value()) lines.push_back((entry.isSuccess ? "+ " : "- ") + entry.message);
  return lines;
}

// Joins id and message with a space. A success carries an empty message, which is why the expected
// successes end in a space, as in "RVXA-000404-FREEE ".
std::vector<std::string> entries(const core::RxList<widgets::DeviceProcessResult>& results) {
  std::vector<std::string> texts;
  for (const auto& result : results.value()) texts.push_back(result.deviceId + " " + result.errorMessage);
  return texts;
}

// Puts the account and add-code providers into the scripted world. SetUp does not build a page:
// each test sets its cameras first and then calls makePage, so the providers registered here are
// in place by then.
class AddDeviceAddTest : public AddDeviceWorld {
 protected:
  // The owner signed in, as cloudsim knows the account.
  void SetUp() override {
    // The base goes first because the lines below register into locator_.
    AddDeviceWorld::SetUp();
    users_ = std::make_shared<model::testing::RecordingUserProvider>(kOwner, "ak-owner-7f3c9e21b4");
    locator_->put<model::IUserProvider>(users_);
    locator_->put<model::IDeviceSupportProvider>(support_);
  }
  // The locator shares this object with the test, so changing its answer between table rows takes
  // effect without registering it again.
  std::shared_ptr<app_add_device::AddCodeSupport> support_ = std::make_shared<app_add_device::AddCodeSupport>();
  void TearDown() override {
    // The locale is static and outlives the fixture. A failed ASSERT in a table row returns before
    // that row's own reset, and without this line its language would reach the next test.
    shell::AppTranslationService::setCurrentLocale(std::nullopt);
    AddDeviceWorld::TearDown();
  }
  // cloudsim's restriction rule lets a device pass when its record has "restricted"
  // true; a device it does not know, or one without the flag, is refused.
  nlohmann::ordered_json cloudsimFixture() const override {
    auto fixture = AddDeviceWorld::cloudsimFixture();
    // Flags only cameras the base fixture already has. RVXA-000101-KQWTE is left as it is, since
    // the "restricted by the cloud" row needs it refused.
    for (auto& device : fixture["devices"])
      if (device["did"] == "RVXA-000404-FREEE" || device["did"] == "RVXA-000303-ZZTOP") device["restricted"] = true;
    // These two get records of their own, so that the batch and the "APC allowed under en" row
    // pass the restriction check and reach the connect.
    for (const char* id : {"LANFREE-2", "APC-000001-AAAAA"})
      fixture["devices"].push_back({{"did", id}, {"restricted", true}});
    return fixture;
  }
  // Runs the task, the fake clock following real time so cloudsim can answer.
  bool run(QCoro::Task<void> task) {
    // Shared with the callback because run can give up after 20 seconds while the task is still
    // pending; a plain local would then be written after it is gone.
    auto done = std::make_shared<bool>(false);
    std::move(task).then([done] { *done = true; });
    // Each poll moves the fake clock by 100 ms, which lets the page's own waits run out, while
    // qWaitFor handles events between polls so that the real HTTP answers arrive. The result is
    // false if the task has not ended within 20 real seconds.
    return QTest::qWaitFor(
        [&] {
          advance(100ms);
          return *done;
        },
        20000);
  }
};

// One row of the table: what the scripted providers answer, how the camera is entered, and what
// the add must leave behind. The defaults describe a found camera without cloud binding whose
// classic add succeeds, so a row names only what differs.
struct AddCase {
  const char* name;
  std::string id;
  // Answers to the direct connects, in order. An add tries at most twice, so a failing row lists
  // two; with an empty list both attempts end without a state and the failure text has empty
  // brackets.
  std::vector<std::optional<DeviceConnectState>> connects;
  AddDeviceState addAnswer = AddDeviceState::success;
  // The name given when the holder is asked for, which happens only after the add answers
  // hasUserError.
  std::optional<std::string> holder;
  // Whether the camera is recorded as supporting cloud binding. It decides the route after a
  // connect; the add-code route binds over the cloud without it, as the "add code expired" row
  // shows.
  bool mqtt = false;
  // Result code of the cloud binding: 200 adds the camera, 20012 fails it, and 20009 on the
  // add-code route falls back to a direct connect and the classic add, even when mqtt is true.
  std::optional<int64_t> mqttAnswer;
  const char* language = nullptr;
  bool manual = false;
  // Answer of the add-code check, which is made only when manual is true.
  std::optional<bool> addCode;
  // The provider calls in the order they must happen. An empty list demands that the add was
  // refused before the provider was asked to connect or bind.
  std::vector<std::string> calls;
  std::vector<std::string> lines;
  // A row fills either this or failed, and the other stays empty, so a camera reported both ways
  // fails the comparison.
  std::vector<std::string> succeeded;
  std::vector<std::string> failed;
};

// Built once and handed out by reference. Rows without a language expect the Chinese texts, and
// the names end in 02 because the test puts a camera named 01 on the account first.
const std::vector<AddCase>& addCases() {
  const auto connected = DeviceConnectState::connected;
  static const std::vector<AddCase> cases = {
      {.name = "classic add",
       .id = "RVXA-000404-FREEE",
       .connects = {connected},
       .calls = {"connect RVXA-000404-FREEE", "add RVXA-000404-FREEE 网络摄像机02"},
       .lines = {"+ 检查设备绑定限制...", "+ 正在连接设备...", "+ 设备连接成功", "+ 使用传统方式绑定设备...",
                 "+ 设备添加成功", "+ 发送关闭播报指令..."},
       .succeeded = {"RVXA-000404-FREEE "}},
      {.name = "already on the account counts as added",
       .id = "RVXA-000404-FREEE",
       .connects = {connected},
       .addAnswer = AddDeviceState::deviceExists,
       .calls = {"connect RVXA-000404-FREEE", "add RVXA-000404-FREEE 网络摄像机02"},
       .lines = {"+ 检查设备绑定限制...", "+ 正在连接设备...", "+ 设备连接成功", "+ 使用传统方式绑定设备...",
                 "+ 设备已添加"},
       .succeeded = {"RVXA-000404-FREEE "}},
      {.name = "cloud binding",
       .id = "RVXA-000404-FREEE",
       .connects = {connected},
       .mqtt = true,
       .mqttAnswer = 200,
       .calls = {"connect RVXA-000404-FREEE", "mqtt RVXA-000404-FREEE 网络摄像机02"},
       .lines = {"+ 检查设备绑定限制...", "+ 正在连接设备...", "+ 设备连接成功", "+ 设备支持MQTT绑定，开始绑定...",
                 "+ 添加成功", "+ 发送关闭播报指令..."},
       .succeeded = {"RVXA-000404-FREEE "}},
      {.name = "cloud binding refused",
       .id = "RVXA-000404-FREEE",
       .connects = {connected},
       .mqtt = true,
       .mqttAnswer = 20012,
       .calls = {"connect RVXA-000404-FREEE", "mqtt RVXA-000404-FREEE 网络摄像机02"},
       .lines = {"+ 检查设备绑定限制...", "+ 正在连接设备...", "+ 设备连接成功", "+ 设备支持MQTT绑定，开始绑定...",
                 "- 添加码已过期"},
       .failed = {"RVXA-000404-FREEE 添加码已过期"}},
      {.name = "held by a phone number",
       .id = "RVXA-000404-FREEE",
       .connects = {connected},
       .addAnswer = AddDeviceState::hasUserError,
       .holder = "13812345678",
       .calls = {"connect RVXA-000404-FREEE", "add RVXA-000404-FREEE 网络摄像机02", "holder RVXA-000404-FREEE"},
       .lines = {"+ 检查设备绑定限制...", "+ 正在连接设备...", "+ 设备连接成功", "+ 使用传统方式绑定设备...",
                 "- 设备已被其他用户添加，请复位设备后再添加，或者联系用户\"138****5678\"进行分享添加。"},
       .failed = {"RVXA-000404-FREEE 设备已被其他用户添加,用户：138****5678"}},
      {.name = "held by a name",
       .id = "RVXA-000404-FREEE",
       .connects = {connected},
       .addAnswer = AddDeviceState::hasUserError,
       .holder = "ann",
       .calls = {"connect RVXA-000404-FREEE", "add RVXA-000404-FREEE 网络摄像机02", "holder RVXA-000404-FREEE"},
       .lines = {"+ 检查设备绑定限制...", "+ 正在连接设备...", "+ 设备连接成功", "+ 使用传统方式绑定设备...",
                 "- 设备已被其他用户添加，请复位设备后再添加，或者联系用户\"ann\"进行分享添加。"},
       .failed = {"RVXA-000404-FREEE 设备已被其他用户添加,用户：ann"}},
      {.name = "sign-in data wrong",
       .id = "RVXA-000404-FREEE",
       .connects = {connected},
       .addAnswer = AddDeviceState::loginInfoError,
       .calls = {"connect RVXA-000404-FREEE", "add RVXA-000404-FREEE 网络摄像机02"},
       .lines = {"+ 检查设备绑定限制...", "+ 正在连接设备...", "+ 设备连接成功", "+ 使用传统方式绑定设备...",
                 "- 登录信息错误"},
       .failed = {"RVXA-000404-FREEE 登录信息错误"}},
      {.name = "BTA refused before any request", .id = "BTA-000001-AAAAA",
       .lines = {"- 无法添加设备前缀为「BTA」类型的设备如需了解具体原因，请联系客服。"},
       .failed = {"BTA-000001-AAAAA 无法添加设备前缀为「BTA」类型的设备"}},
      // The refusal in the user's language.
      {.name = "APC refused under ru", .id = "APC-000001-AAAAA", .language = "ru",
       .lines = {"- Это устройство нельзя использовать в данном регионе"},
       .failed = {"APC-000001-AAAAA Это устройство нельзя использовать в данном регионе"}},
      {.name = "APC allowed under en",
       .id = "APC-000001-AAAAA",
       .connects = {connected},
       .language = "en",
       .calls = {"connect APC-000001-AAAAA", "add APC-000001-AAAAA IP Camera02"},
       .lines = {"+ Checking binding limits...", "+ Connecting to the device...", "+ Device connected",
                 "+ Binding the classic way...", "+ Device added", "+ Sending the command that ends the voice prompt..."},
       .succeeded = {"APC-000001-AAAAA "}},
      {.name = "restricted by the cloud",
       .id = "RVXA-000101-KQWTE",
       .lines = {"+ 检查设备绑定限制...", "- 暂不支持该设备或设备已被其他APP绑定，建议您更换设备再试"},
       .failed = {"RVXA-000101-KQWTE 暂不支持该设备或设备已被其他APP绑定"}},
      {.name = "never answers",
       .id = "RVXA-000404-FREEE",
       .connects = {DeviceConnectState::timeout, DeviceConnectState::timeout},
       .calls = {"connect RVXA-000404-FREEE", "connect RVXA-000404-FREEE"},
       .lines = {"+ 检查设备绑定限制...", "+ 正在连接设备...", "- 首次连接失败，正在重试...",
                 "- 设备连接失败(连接超时)"},
       .failed = {"RVXA-000404-FREEE 设备连接失败(连接超时)"}},
      {.name = "no state at all",
       .id = "RVXA-000404-FREEE",
       .calls = {"connect RVXA-000404-FREEE", "connect RVXA-000404-FREEE"},
       .lines = {"+ 检查设备绑定限制...", "+ 正在连接设备...", "- 首次连接失败，正在重试...", "- 设备连接失败()"},
       .failed = {"RVXA-000404-FREEE 设备连接失败()"}},
      {.name = "the retry connects",
       .id = "RVXA-000404-FREEE",
       .connects = {DeviceConnectState::offline, connected},
       .addAnswer = AddDeviceState::networkError,
       .calls = {"connect RVXA-000404-FREEE", "connect RVXA-000404-FREEE", "add RVXA-000404-FREEE 网络摄像机02"},
       .lines = {"+ 检查设备绑定限制...", "+ 正在连接设备...", "- 首次连接失败，正在重试...", "+ 重试连接成功",
                 "+ 使用传统方式绑定设备...", "- 网络请求失败,请重新尝试"},
       .failed = {"RVXA-000404-FREEE 网络请求失败"}},
      {.name = "add code 20009 falls back to the classic add",
       .id = "RVXA-000404-FREEE",
       .connects = {connected},
       .mqtt = true,
       .mqttAnswer = 20009,
       .manual = true,
       .addCode = true,
       .calls = {"mqtt RVXA-000404-FREEE 网络摄像机02", "connect RVXA-000404-FREEE", "add RVXA-000404-FREEE 网络摄像机02"},
       .lines = {"+ 检查设备绑定限制...", "+ 检查设备是否支持添加码...", "+ 设备支持添加码，开始云端绑定...",
                 "- 设备不在线，使用P2P方式重试...", "+ 正在连接设备...", "+ 设备连接成功", "+ 使用传统方式绑定设备...",
                 "+ 设备添加成功", "+ 发送关闭播报指令..."},
       .succeeded = {"RVXA-000404-FREEE "}},
      {.name = "add code expired",
       .id = "RVXA-000404-FREEE",
       .mqttAnswer = 20012,
       .manual = true,
       .addCode = true,
       .calls = {"mqtt RVXA-000404-FREEE 网络摄像机02"},
       .lines = {"+ 检查设备绑定限制...", "+ 检查设备是否支持添加码...", "+ 设备支持添加码，开始云端绑定...",
                 "- 添加码已过期"},
       .failed = {"RVXA-000404-FREEE 添加码已过期"}},
  };
  return cases;
}

// All rows run on one page and mostly with the same camera id, so whatever a row changes has to be
// set anew or cleared before the next one.
TEST_F(AddDeviceAddTest, AddsAsOneTable) {
  for (const AddCase& c : addCases()) {
    SCOPED_TRACE(c.name);
    if (c.language) shell::AppTranslationService::setCurrentLocale(shell::UiLocale{c.language, "", ""});
    // Occupies the first default name in the row's language, so the added camera gets number 02.
    // Replacing the list also drops a camera that an earlier row added. The ru row keeps the
    // Chinese name without effect, as it is refused before a name is needed.
    provider_->models = {camera("RVXA-000101-KQWTE", c.language && std::string(c.language) == "en" ? "IP Camera01"
                                                                                                   : "网络摄像机01")};
    provider_->directConnects = c.connects;
    provider_->addAnswer = c.addAnswer;
    provider_->holder = c.holder;
    provider_->mqttAnswer = c.mqttAnswer;
    provider_->adds.clear();
    support_->answer = c.addCode;
    // Made inside the loop so that the first row's language and camera list are already in place;
    // later rows reuse it.
    if (!page_) makePage(provider_->models);
    // Written for rows without cloud binding too: the manager is a singleton, and a 1 left by the
    // "cloud binding" row would send the following rows for the same id down the wrong route.
    ASSERT_TRUE(stores::DeviceManager::getInstance().setSupportMqttBind(c.id, c.mqtt ? 1 : 0));
    page().addLog().clearLogs();
    state().isCancelled.set(false);

    WiredModel device = found(c.id);
    device.isManualInput = c.manual;
    ASSERT_TRUE(run(page().onAddClick(device, view_)));
    // Compares the whole list, so an extra connect or a call in the wrong order fails the row as
    // well as a missing one.
    EXPECT_EQ(provider_->adds, c.calls);
    EXPECT_EQ(logLines(state()), c.lines);
    EXPECT_EQ(entries(state().successDevices), c.succeeded);
    EXPECT_EQ(entries(state().failedDevices), c.failed);
    // The busy flag has to drop after refusals and failures too, not just after a successful add.
    EXPECT_FALSE(state().isAddingDevices.value());
    // A successful row leaves its bind notice waiting, and run moves the clock during the next
    // row. Closing here keeps that late command out of the next row's calls and log.
    page().cameraAdd().onClose();
    page().addLog().onClose();
    shell::AppTranslationService::setCurrentLocale(std::nullopt);
  }
}

TEST_F(AddDeviceAddTest, AnAddedCameraGetsTheNoticeAtItsFirstConnectedTickAndIsListed) {
  // "Porch" is not a default name, so number 01 is still free for the camera added below.
  makePage({camera("RVXA-000101-KQWTE", "Porch")});
  provider_->directConnects = {DeviceConnectState::connected};
  ASSERT_TRUE(run(page().onAddClick(found("RVXA-000404-FREEE"), view_)));
  // The add returns without waiting for the notice, and the clock has not yet reached the notice's
  // first tick.
  ASSERT_EQ(page().cameraAdd().pendingNotices(), 1u);
  const auto model = provider_->getDeviceModel("RVXA-000404-FREEE");
  ASSERT_TRUE(model) << "the account list has it after the reload";
  bool listed = false;
  for (const auto& device : state().deviceList.value()) listed |= device->id == "RVXA-000404-FREEE";
  EXPECT_TRUE(listed);

  // The list's reload connects it, so the first tick sends.
  EXPECT_EQ(provider_->adds.back(), "add RVXA-000404-FREEE 网络摄像机01");
  // Ticks are two seconds apart, so this reaches the first one.
  advance(2s);
  EXPECT_EQ(provider_->adds.back(), "bindsuc 3 100001 RVXA-000404-FREEE");
  EXPECT_EQ(logLines(state()).back(), "+ 成功发送关闭播报指令");
  EXPECT_EQ(page().cameraAdd().pendingNotices(), 0u);

  // A camera that does not connect gets the command anyway on the eleventh tick.
  const auto porch = provider_->getDeviceModel("RVXA-000101-KQWTE");
  porch->onLineStatus.set(model::DeviceOnLineState::offline);  // the list does not reconnect it
  porch->connectState.set(DeviceConnectState::offline);
  // Starts a notice directly, without an add, for a camera already on the account.
  ASSERT_TRUE(run(page().cameraAdd().send9000ToDevice("RVXA-000101-KQWTE")));
  ASSERT_EQ(page().cameraAdd().pendingNotices(), 1u);
  const size_t before = provider_->adds.size();
  // Twenty seconds at two seconds a tick make ten ticks; the two seconds added below bring the
  // eleventh.
  advance(20s);
  EXPECT_EQ(provider_->adds.size(), before) << "ten ticks wait";
  advance(2s);
  EXPECT_EQ(provider_->adds.back(), "bindsuc 3 100001 RVXA-000101-KQWTE");
  // The forced send is logged as a failure although the command did go out.
  EXPECT_EQ(logLines(state()).back(), "- 播报指令发送超时，已强制发送");

  // A notice still waiting ends with the page.
  ASSERT_TRUE(run(page().cameraAdd().send9000ToDevice("RVXA-000101-KQWTE")));
  ASSERT_EQ(page().cameraAdd().pendingNotices(), 1u);
  page().onClose();
  EXPECT_EQ(page().cameraAdd().pendingNotices(), 0u);
}

// No connect answers are scripted, so the first attempt ends without a state and the add goes into
// its wait before the retry.
TEST_F(AddDeviceAddTest, CancellingDuringTheRetryWaitLeavesNoEntry) {
  makePage({});
  // Started by hand instead of through run, which would push the clock past the very wait the test
  // has to interrupt.
  auto task = page().onAddClick(found("RVXA-000404-FREEE"), view_);
  auto done = std::make_shared<bool>(false);
  std::move(task).then([done] { *done = true; });
  // The third line is the one announcing the retry. The clock stands still here, so the add stays
  // in that wait until the cancel arrives.
  ASSERT_TRUE(QTest::qWaitFor([&] { return logLines(state()).size() == 3; }, 20000));
  EXPECT_TRUE(state().isAddingDevices.value());
  page().addLog().onCancel();
  advance(2s);
  ASSERT_TRUE(*done);
  EXPECT_FALSE(state().isAddingDevices.value());
  EXPECT_TRUE(state().failedDevices.value().empty());
  // One connect, where the uncancelled "no state at all" row has two: the cancel stopped the
  // second attempt.
  EXPECT_EQ(provider_->adds, (std::vector<std::string>{"connect RVXA-000404-FREEE"}));
}

TEST_F(AddDeviceAddTest, ABatchCountsItsAddsOrStopsAtACancel) {
  makePage({});
  // The batch follows this order, not the sorted order of the selected ids: the 404 camera is
  // handled first although LANFREE-2 sorts before it.
  for (const char* id : {"RVXA-000404-FREEE", "LANFREE-2", "RVXA-000303-ZZTOP"}) state().devices.add(found(id));
  const std::set<std::string> all{"RVXA-000404-FREEE", "LANFREE-2", "RVXA-000303-ZZTOP"};

  // Cancelled once the first add ended: no summary, the other two stay chosen.
  state().selectedDeviceIds.set(all);
  // One answer is enough, because the cancel comes before a second camera gets to connect.
  provider_->directConnects = {DeviceConnectState::connected};
  auto task = page().addSelectedDevices(view_);
  auto done = std::make_shared<bool>(false);
  std::move(task).then([done] { *done = true; });
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        advance(100ms);
        return !state().successDevices.value().empty();
      },
      20000));
  page().addLog().onCancel();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        advance(100ms);
        return *done;
      },
      20000));
  // A handled camera leaves the selection and the unhandled ones stay, so the user can start the
  // rest again.
  EXPECT_EQ(state().selectedDeviceIds.value(), (std::set<std::string>{"LANFREE-2", "RVXA-000303-ZZTOP"}));
  for (const auto& line : logLines(state())) EXPECT_EQ(line.find("所有设备处理完成"), std::string::npos);

  // Uncancelled, all three chosen again: the one added is no longer addable and does
  // nothing, one is added, one fails its connect; the summary counts the two.
  page().addLog().onDialogClose();
  advance(300ms);
  state().selectedDeviceIds.set(all);
  provider_->adds.clear();
  // LANFREE-2 takes the first answer; the 303 camera takes both timeouts, one for its connect and
  // one for the retry. The 404 camera is skipped and uses none.
  provider_->directConnects = {DeviceConnectState::connected, DeviceConnectState::timeout, DeviceConnectState::timeout};
  ASSERT_TRUE(run(page().addSelectedDevices(view_)));
  // The bind notices go out on their own, beside the batch (the first batch's among them),
  // so only the batch's own steps have an order.
  std::vector<std::string> steps, notices;
  // The conditional yields a reference to one of the two vectors, so each entry is appended to the
  // matching one.
  for (const auto& entry : provider_->adds) (entry.starts_with("bindsuc ") ? notices : steps).push_back(entry);
  std::sort(notices.begin(), notices.end());
  // The name is number 02 because the 404 camera took 01 in the first batch, when the account list
  // was empty.
  EXPECT_EQ(steps, (std::vector<std::string>{"connect LANFREE-2", "add LANFREE-2 网络摄像机02", "connect RVXA-000303-ZZTOP",
                                             "connect RVXA-000303-ZZTOP"}));
  // The 404 camera's notice is from the first batch, so cancelling a batch does not withdraw the
  // notice of a camera it had already added.
  EXPECT_EQ(notices, (std::vector<std::string>{"bindsuc 3 100001 LANFREE-2", "bindsuc 3 100001 RVXA-000404-FREEE"}));
  // The summary entry carries its counts in deviceId and its title in message. Of three chosen
  // cameras two were handled, LANFREE-2 with success and the 303 camera without.
  EXPECT_EQ(state().deviceLogs.value().back().deviceId, "处理 2 台，成功添加 1 台");
  EXPECT_EQ(state().deviceLogs.value().back().message, "所有设备处理完成");
  // A batch that runs to its end empties the selection, including the camera that failed and the
  // one skipped.
  EXPECT_EQ(state().selectedDeviceIds.value(), std::set<std::string>{});
  EXPECT_FALSE(state().isAddingDevices.value());
  ASSERT_TRUE(page().addLog().dialog());
  shoot("add_device_log_results");
}

TEST(AddDeviceResults, NamesAndHolders) {
  EXPECT_EQ(app_add_device::freeCameraName({}), "网络摄像机01");
  // The lowest free number is taken, not the one after the highest.
  EXPECT_EQ(app_add_device::freeCameraName({"网络摄像机01", "网络摄像机03"}), "网络摄像机02");
  std::set<std::string> full;
  // Numbers below ten are padded to two digits, giving 01 to 99.
  for (int n = 1; n <= 99; ++n) full.insert("网络摄像机" + std::string(n < 10 ? "0" : "") + std::to_string(n));
  // With all 99 names taken the last one is handed out again, so the result is not guaranteed to
  // be unique.
  EXPECT_EQ(app_add_device::freeCameraName(full), "网络摄像机99");
  // Eleven digits count as a phone number: the first three and last four stay and the middle four
  // are starred. Ten digits, or eleven characters with a letter among them, come back unchanged.
  EXPECT_EQ(app_add_device::maskedHolder("13812345678"), "138****5678");
  EXPECT_EQ(app_add_device::maskedHolder("1381234567"), "1381234567");
  EXPECT_EQ(app_add_device::maskedHolder("1381234567a"), "1381234567a");
  // Without a known holder the text ends before the part that names the user.
  EXPECT_EQ(app_add_device::holderFailureEntry(std::nullopt), "设备已被其他用户添加");
  EXPECT_EQ(app_add_device::connectStatusToString(DeviceConnectState::password), "认证失败,请删除设备,复位添加");
  // A state that is no failure has no text of its own.
  EXPECT_EQ(app_add_device::connectStatusToString(DeviceConnectState::connecting), "");
  // When there is no result code, the second argument chooses between the network text and the
  // unknown-error text.
  EXPECT_EQ(app_add_device::cloudBindMessage(std::nullopt, true), "网络请求失败,请重新尝试");
  EXPECT_EQ(app_add_device::cloudBindMessage(std::nullopt, false), "未知异常");
  // A code without a message of its own is appended to the unknown-error text, so it can still be
  // read from the log.
  EXPECT_EQ(app_add_device::cloudBindMessage(40000, false), "未知异常 (错误码: 40000)");
}

}  // namespace
}  // namespace pages::add_device_add_test
