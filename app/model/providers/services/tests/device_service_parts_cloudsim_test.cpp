// The device provider's service parts against cloudsim: the data-plan rules and card
// queries, the joint-purchase candidates, the AI voucher status, the agent mode's
// privacy position and the stored operations configuration.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>

#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "cloud_api/app_joyinside/joy_ai.h"
#include "model/providers/services/ai_provider.h"
#include "model/providers/services/device_service_parts.h"
#include "model/records/ai_agent_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "model_list_device_provider.h"
#include "provider_world.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"

namespace model::testing {
namespace service_parts_test {

using nlohmann::json;
using services::DeviceServiceParts;

// Records the operations asked for and the privacy-position values; every operation
// answers its result type's default.
class PrivacyRecordingSettings final : public IDeviceSettingProvider {
 public:
  // Operation names in the order they were called, without the do_ prefix, so a test can count how
  // often a setting was asked for.
  std::vector<std::string> calls;
  // Holds Json arguments of controlPrivacyPosStatus and nothing else: record filters by name and
  // the keep overloads filter by type.
  std::vector<Json> privacyValues;

 protected:
  // The comma fold passes the arguments to keep from left to right. Because of the name test, Json
  // arguments of other operations add to calls but never to privacyValues.
  template <typename... Args>
  void record(const char* name, const Args&... args) {
    calls.push_back(name);
    if (std::string(name) == "controlPrivacyPosStatus") (keep(args), ...);
  }
  // Overload resolution does the filtering. For a Json argument this plain function beats the
  // template below. For a string or number the template is the exact match, so nothing is
  // converted to Json and recorded by accident.
  void keep(const Json& value) { privacyValues.push_back(value); }
  template <typename T>
  void keep(const T&) {}
// The operations list included below expands through these macros, so they have to be defined
// before that include and removed after it. No comma is written before MODEL_UNPAREN, so the
// parameter and argument lists must bring their own leading comma. The failure value is ignored:
// the caller gets Result{}, which is what the tests here mean by a default answer.
#define DSP_OP(name, Result, failure, params, vparams, args)               \
  QCoro::Task<Result> do_##name(ModelPtr MODEL_UNPAREN vparams) override { \
    record(#name MODEL_UNPAREN args);                                      \
    co_return Result{};                                                    \
  }
// These operations return void, so they are plain functions rather than coroutines and record the
// call without any arguments.
#define DSP_NOW_MODEL(name) \
  void do_##name(ModelPtr) override { calls.push_back(#name); }
// The operations without a model answer at once and leave their arguments unused.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define DSP_FREE(name, Result, params) \
  QCoro::Task<Result> name params override { co_return Result{}; }
#include "model/interface/device_setting_operations.def"
#undef DSP_OP
#undef DSP_NOW_MODEL
#undef DSP_FREE
#pragma GCC diagnostic pop
};

// Signs the owner in and puts a device list held in memory into the global locator. Methods of
// DeviceServiceParts that receive just an id, or no device at all, find the models there, so a
// test adds its models before it calls them.
class DeviceServicePartsTest : public AccountCloudTest {
 protected:
  void SetUp() override {
    AccountCloudTest::SetUp();
    signInOwner();
    core::Locator::global().put<IDeviceProvider>(devices_);
  }
  // Answers set with setStatus stay in the simulator after a test. Status 0 takes them back, so
  // the next test sees the fixture's own answers again. The result is dropped because a failed
  // reset is no failure of the test that just ran.
  void TearDown() override {
    for (const char* path : {"/bwlx/open-api/query/toc/cardInfo", "/order/v3/cloudService/check_joint_purchase",
                             "/cfg/voucherClient/currentVoucher/selectVoucherByDeviceIds"})
      (void)sim().setStatus(path, 0);
    AccountCloudTest::TearDown();
  }
  // The model has no DeviceInfo, so whatever a rule needs must be set on its properties or in the
  // store. It joins the list behind the locator, which makes it visible to the parts at once.
  ModelPtr add(const std::string& id) {
    auto model = std::make_shared<DeviceModel>(id, nullptr);
    devices_->models.push_back(model);
    return model;
  }
  // A mains-powered SIM camera with two sensor streams added on 2 April 2025.
  ModelPtr newSimCamera(const std::string& id) {
    ModelPtr model = add(id);
    model->isSupportLowPower.set(false);
    model->isSupportSIMCard.set(true);
    model->supportMutilSensorStream.set(2);
    // Nine o'clock local time, stored as milliseconds since the epoch.
    model->addTime.set(QDateTime(QDate(2025, 4, 2), QTime(9, 0)).toMSecsSinceEpoch());
    model->simCardCcid.set("89860000000000000005");
    return model;
  }
  // Reads the store and not the model. An empty optional means that no answer was stored, which
  // differs from a stored "0", a remembered no.
  std::optional<std::string> storedBind(const std::string& id) {
    return stores::DeviceManager::getInstance().value(id, stores::keys::dataBind4g);
  }

  // Created anew with each fixture object, so a test starts with an empty list. The locator shares
  // ownership after SetUp.
  std::shared_ptr<ModelListDeviceProvider> devices_ = std::make_shared<ModelListDeviceProvider>();
};

// Goes through the rules from those that need no network to those that ask the card service. The
// request count shows which rule decided, since a right answer alone could also have come from a
// query.
TEST_F(DeviceServicePartsTest, DataPlanRulesAndCardQueries) {
  DeviceServiceParts parts;
  // Taken after SetUp, so the requests of the sign-in are already in the baseline.
  const size_t before = pathsSinceStart().size();
  // New-device rule with the user's flag stored as false: bound without a query.
  ModelPtr camera = newSimCamera("QRTC12345ABC");
  // A stored false and a missing flag are two different states. With false the new-device rule
  // binds this camera; with std::nullopt, set below, the same camera gets the answer false.
  ASSERT_TRUE(stores::ConfigManager::getInstance().setCloud4GAlways("100001", false));
  EXPECT_TRUE(await(parts.is4GDataFlowBindDevice("QRTC12345ABC")));
  EXPECT_TRUE(camera->is4GDataFlowBind.value());
  // Without the flag an unlisted prefix answers false at once and stores nothing.
  ASSERT_TRUE(stores::ConfigManager::getInstance().setCloud4GAlways("100001", std::nullopt));
  EXPECT_FALSE(await(parts.is4GDataFlowBindDevice("QRTC12345ABC")));
  // The earlier call had set this to true, so the new answer must overwrite the model and not
  // merely be returned.
  EXPECT_FALSE(camera->is4GDataFlowBind.value());
  EXPECT_FALSE(storedBind("QRTC12345ABC").has_value());
  // The card family binds whatever the other fields say.
  ModelPtr family = add("XTLX0042ABC");
  // newSimCamera sets this field to false, and here it is true with no SIM fields or date filled
  // in. The id alone has to be enough.
  family->isSupportLowPower.set(true);
  EXPECT_TRUE(await(parts.is4GDataFlowBindDevice("XTLX0042ABC")));
  EXPECT_EQ(pathsSinceStart().size(), before) << "no query so far";

  // BWLX: "2008" stores "0"; "1001" stores nothing and asks again next time.
  ModelPtr bwlx = newSimCamera("BWLX7QX9Z");
  // The HTTP status is 200 in both card answers; the verdict sits in respStatus.code. Code 1001
  // gives false for this call but must not be remembered, or the device would never be asked about
  // again.
  ASSERT_TRUE(sim().setStatus("/bwlx/open-api/query/toc/cardInfo", 200, {{"respStatus", {{"code", "1001"}}}}));
  EXPECT_FALSE(await(parts.is4GDataFlowBindDevice("BWLX7QX9Z")));
  EXPECT_FALSE(storedBind("BWLX7QX9Z").has_value());
  ASSERT_TRUE(sim().setStatus("/bwlx/open-api/query/toc/cardInfo", 200, {{"respStatus", {{"code", "2008"}}}}));
  // This call reaches the service just because the 1001 answer left nothing in the store. Now the
  // no is final and is kept as "0".
  EXPECT_FALSE(await(parts.is4GDataFlowBindDevice("BWLX7QX9Z")));
  EXPECT_EQ(storedBind("BWLX7QX9Z"), std::optional<std::string>("0"));
  // One request for the 1001 answer and one for the 2008 answer. The third call below must leave
  // the count at two.
  EXPECT_EQ(requestsSinceStart("/bwlx/open-api/query/toc/cardInfo").size(), 2u);
  EXPECT_FALSE(await(parts.is4GDataFlowBindDevice("BWLX7QX9Z")));
  EXPECT_EQ(requestsSinceStart("/bwlx/open-api/query/toc/cardInfo").size(), 2u) << "the stored answer decides";

  // LWLX with three digit-split parts is no card family: it is asked.
  ModelPtr lwlx = newSimCamera("LWLX1A2B");
  // Replaces the April 2025 date of newSimCamera with zero, and the next line selects another
  // card. Split at its digits the id gives LWLX, A and B, three parts, while XTLX0042ABC above
  // gives XTLX and ABC.
  lwlx->addTime.set(0);
  lwlx->simCardCcid.set("89860000000000000001");
  EXPECT_TRUE(await(parts.is4GDataFlowBindDevice("LWLX1A2B"))) << "the fixture card has a plan";
  // A plan found by the query is stored as "1", the counterpart of the "0" above.
  EXPECT_EQ(storedBind("LWLX1A2B"), std::optional<std::string>("1"));
}

// Candidates are counted separately for mains-powered and low-power devices. One of each is two
// devices but no pair, so the service is not asked until a second device of one kind appears.
TEST_F(DeviceServicePartsTest, JointPurchaseNeedsTwoCandidatesOfOneKind) {
  DeviceServiceParts parts;
  ModelPtr mains = add("RVXA-000101-KQWTE");
  ModelPtr battery = add("LOWP-000001");
  battery->isSupportLowPower.set(true);
  // One mains and one low-power device: the answer is false and it costs no request.
  EXPECT_FALSE(await(parts.getJointPurchaseStatus()));
  EXPECT_TRUE(requestsSinceStart("/order/v3/cloudService/check_joint_purchase").empty());

  // Low power is not set on this one, so there are now two mains-powered devices and one battery
  // device.
  add("RVXA-000303-ZZTOP");
  // The answer names one device of the list and one that is not in it, and says nothing about the
  // other two devices.
  ASSERT_TRUE(sim().setStatus("/order/v3/cloudService/check_joint_purchase", 200,
                              {{"code", 200}, {"data", {{"RVXA-000101-KQWTE", false}, {"OTHER-1", false}}}}));
  // True means that the check was carried out, not that a joint purchase is on offer: both entries
  // in the answer are false.
  EXPECT_TRUE(await(parts.getJointPurchaseStatus()));
  const auto sent = requestsSinceStart("/order/v3/cloudService/check_joint_purchase");
  ASSERT_EQ(sent.size(), 1u);
  // The count per kind decides whether to ask, but the request itself carries all three devices,
  // the battery camera included.
  EXPECT_EQ(sent[0]["body"]["target"].size(), 3u);
  EXPECT_EQ(mains->jointPurchaseStatus.value(), std::optional<bool>(false));
  // The store answers true for a device without an entry, as the next check shows, so false here
  // proves that the value was written.
  EXPECT_EQ(stores::DeviceManager::getInstance().value("RVXA-000101-KQWTE", stores::keys::jointPurchase), false);
  EXPECT_EQ(stores::DeviceManager::getInstance().value("OTHER-1", stores::keys::jointPurchase), true)
      << "a device outside the list stays untouched (the default)";
}

// First the voucher list is reduced to one status and a number of days left, then the stored agent
// mode is turned into a privacy-position command.
TEST_F(DeviceServicePartsTest, AiVoucherStatusAndAgentModePrivacy) {
  // The constructor takes a coroutine that answers yes or no for a model. It is fixed to true here
  // and to false in the AI car tests.
  DeviceServiceParts parts([](ModelPtr) -> QCoro::Task<bool> { co_return true; });
  ModelPtr device = add("RVXA-000101-KQWTE");
  // Built from the fixture's clock and not from the system time, so the difference comes out as
  // exactly three days.
  const int64_t threeDays = clock_.now().addDays(3).toMSecsSinceEpoch();
  // The device has two vouchers: AI100 with status 1 and no expiry, and AI103 with status 2 that
  // expires in three days. The model must end with 2 and 3, so both values come from the second
  // entry.
  ASSERT_TRUE(sim().setStatus("/cfg/voucherClient/currentVoucher/selectVoucherByDeviceIds", 200,
                              {{"status", 200},
                               {"data", {{"RVXA-000101-KQWTE", json::array({{{"bizType", "AI100"}, {"status", 1}},
                                                                             {{"bizType", "AI103"}, {"status", 2},
                                                                              {"finalExpireTime", threeDays}}})}}}}));
  await(parts.requestAiJoyStatus(devices_->models));
  EXPECT_EQ(device->aiJoyStatus.value(), 2);
  EXPECT_EQ(device->aiJoyDiffDays.value(), std::optional<int64_t>(3));

  // The parts object already exists at this point, so it has to look the settings provider up when
  // it runs and not when it is built.
  auto settings = std::make_shared<PrivacyRecordingSettings>();
  core::Locator::global().put<IDeviceSettingProvider>(settings);
  const auto info = std::make_shared<DeviceInfo>("DP9V-000001", std::string("pw"), "IPC", std::string("DP9V"),
                                                 QDateTime(), std::nullopt, "", 0, "DP9V-000001", false, "Pet");
  // In each case switches is the full list of values expected to be sent. An empty list means that
  // no privacy command with a value may go out.
  const struct {
    const char* name;
    int64_t mode;
    std::optional<bool> shared;
    std::vector<Json> switches;
  } cases[] = {{"mode 0 turns it on", 0, false, {Json(true)}},
               {"mode 2 turns it off", 2, false, {Json(false)}},
               {"shared: neither", 0, true, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder is shared by the three cases. Without clearing, the true of the first case
    // would still be there when the second expects just false.
    settings->privacyValues.clear();
    // A fresh model per case, so the mode checked below cannot be left over from the case before.
    // It is not added to the device list because the method receives the model itself.
    auto model = std::make_shared<DeviceModel>("DP9V-000001", info);
    model->product_type.set("AI-DP9V-PET");
    model->isSharedDevice.set(c.shared);
    // The mode has to be in the store before the call, which copies it into the model.
    ASSERT_TRUE(stores::DeviceManager::getInstance().setValue("DP9V-000001", stores::keys::aiDeviceMode, c.mode));
    // The result is true for the shared device as well. Sending no command there is a normal
    // outcome, and the mode is still shown on the model.
    EXPECT_TRUE(await(parts.getAiDeviceAgentTypeMode(model)));
    EXPECT_EQ(model->aiDeviceMode.value(), c.mode);
    EXPECT_EQ(settings->privacyValues, c.switches);
  }
}

// The same record is loaded twice, before and after the data plan is marked as bound, so the flag
// is the one thing that can change the outcome.
TEST_F(DeviceServicePartsTest, StoredOperationsConfigAppliesUnlessTheDataPlanIsBound) {
  DeviceServiceParts parts;
  ModelPtr device = add("RVXA-000101-KQWTE");
  // targetId picks the model from the device list and the ipc_device object becomes its
  // operationConfig.
  parts.loadYunYingConfigInfo(R"({"targetId":"RVXA-000101-KQWTE","ipc_device":{"cellBanner":1}})");
  ASSERT_TRUE(device->operationConfig.value());
  EXPECT_EQ(device->operationConfig.value()->cellBanner, 1);
  // Cleared first. Otherwise the configuration from the first load would still be there and the
  // check after the second load could not tell whether it was applied.
  device->operationConfig.set(nullptr);
  device->is4GDataFlowBind.set(true);
  parts.loadYunYingConfigInfo(R"({"targetId":"RVXA-000101-KQWTE","ipc_device":{"cellBanner":1}})");
  EXPECT_FALSE(device->operationConfig.value());
  // Text that does not parse must be dropped quietly, since an exception leaving this call would
  // fail the test.
  parts.loadYunYingConfigInfo("not json");
  EXPECT_FALSE(device->operationConfig.value());
}

// Checks the order of two sources: the agent record in the store is shown first and the request to
// the AI box follows.
TEST_F(DeviceServicePartsTest, AiCarDeviceShowsTheStoredAgentThenTheBoxAnswer) {
  DeviceServiceParts parts([](ModelPtr) -> QCoro::Task<bool> { co_return false; });
  // The real provider is registered, so the request reaches cloudsim and can be checked by its
  // path.
  core::Locator::global().put<IAiProvider>(std::make_shared<services::AiProvider>());
  ModelPtr car = add("AIBX-000001");
  car->isSharedDevice.set(false);
  auto& store = stores::DeviceManager::getInstance();
  ASSERT_TRUE(store.setValue("AIBX-000001", stores::keys::deviceCategory, 1));
  // A null CurrentAiRole must not keep the record from being shown; the device id is enough here.
  ASSERT_TRUE(store.setDeviceAgentJson("AIBX-000001", std::string(R"({"DeviceID":"AIBX-000001","CurrentAiRole":null})")));
  std::vector<std::optional<std::string>> shown;
  // Notes the device id of each change, and an empty optional when the agent becomes null. The
  // vector is declared before the subscription and so is destroyed after it, which keeps the
  // captured reference valid.
  auto subscription = car->aiAgentModel.listen([&shown](const std::shared_ptr<AiAgentModel>& agent) {
    shown.push_back(agent ? agent->deviceID() : std::nullopt);
  });
  await(parts.dealAiCarDevice(car));
  EXPECT_TRUE(car->isAiCarDevice.value());
  // Stops the test before front() would read an empty vector. The exact number of changes is left
  // open because the answer of the box may add more.
  ASSERT_GE(shown.size(), 1u);
  EXPECT_EQ(shown.front(), std::optional<std::string>("AIBX-000001")) << "the stored record at once";
  ASSERT_TRUE(car->aiAgentModel.value());
  EXPECT_EQ(car->aiAgentModel.value()->deviceID(), std::optional<std::string>("AIBX-000001"));
  EXPECT_FALSE(requestsSinceStart("/aibox/user/device/Lists").empty()) << "then the AI box's answer";
}

// Two devices take different ways through dealAiCarDevice: the car without a stored agent goes to
// the settings provider, and the device with a stored platform goes to the agent set-up.
TEST_F(DeviceServicePartsTest, AiDevicesGoToTheirCompanionStatusOrAgentServiceSetUp) {
  DeviceServiceParts parts([](ModelPtr) -> QCoro::Task<bool> { co_return false; });
  auto settings = std::make_shared<PrivacyRecordingSettings>();
  core::Locator::global().put<IDeviceSettingProvider>(settings);
  auto ai = std::make_shared<services::AiProvider>();
  core::Locator::global().put<IAiProvider>(ai);
  auto& store = stores::DeviceManager::getInstance();

  // A car device without a stored agent asks the settings provider for its AI status.
  const auto entry = std::make_shared<DeviceInfo>("AIBX-000002", std::string("pw"), "IPC", std::string("AIBX"),
                                                  QDateTime(), std::nullopt, "", 0, "AIBX-000002", false, "Car");
  // Unlike the models made by add, this one carries a DeviceInfo, so it is built here and appended
  // by hand.
  ModelPtr car = std::make_shared<DeviceModel>("AIBX-000002", entry);
  devices_->models.push_back(car);
  car->isSharedDevice.set(false);
  car->regionValue.set(await(ai->getUserDeviceRegion()).value_or(""));  // the user's AI region
  ASSERT_TRUE(store.setValue("AIBX-000002", stores::keys::deviceCategory, 1));
  await(parts.dealAiCarDevice(car));
  // Exactly one: the status must be asked for, but not repeated within the same call.
  EXPECT_EQ(std::count(settings->calls.begin(), settings->calls.end(), "getStatusMH2W"), 1);
  EXPECT_FALSE(car->aiAgentModel.value()) << "the (fake) status reported no AI chat";

  // A device that reports a platform is set up at the outside AI-agent service.
  cloud_api::joy::JoyAi::resetInstances();
  ModelPtr porch = add("RVXA-000909-PLTFM");
  porch->isSharedDevice.set(false);
  // Platform and app id are read from the store, so both must be there before the call. No car
  // category is stored for this device, and isAiCarDevice stays false.
  ASSERT_TRUE(store.setValue(porch->id, stores::keys::aiDevicePlateFormType, std::string("agent")));
  ASSERT_TRUE(store.setValue(porch->id, stores::keys::aiDeviceAppId, std::string("app-1")));
  await(parts.dealAiCarDevice(porch));
  // The agent may arrive after dealAiCarDevice has returned, so the event loop runs for up to ten
  // seconds until the model shows it.
  EXPECT_TRUE(QTest::qWaitFor([&porch] { return porch->joyInsideAgent.value() != nullptr; }, 10000));
  EXPECT_FALSE(porch->isAiCarDevice.value());
  cloud_api::joy::JoyAi::resetInstances();
}

}  // namespace service_parts_test
}  // namespace model::testing
