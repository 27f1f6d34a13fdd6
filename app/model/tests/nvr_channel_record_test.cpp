// NVR channel records through a real preferences file: what a restored channel
// starts with, and the records that fail.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../../stores/tests/store_fixture.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"

namespace model {
namespace {

class NvrChannelRecordTest : public stores::testing::StoreTest {};

std::shared_ptr<DeviceModel> channel(int number, DeviceConnectState connect, DeviceOnLineState online) {
  const std::string id = "NVR-1_" + std::to_string(number);
  auto model = std::make_shared<DeviceModel>(id, nullptr);
  model->nvrId = id;
  model->currentChn = number;
  model->connectState.set(connect);
  model->onLineStatus.set(online);
  return model;
}

TEST_F(NvrChannelRecordTest, RoundTripThroughTheStoreFile) {
  auto first = channel(0, DeviceConnectState::connected, DeviceOnLineState::online);
  first->name.set("gate");
  first->backgroundImage.set("/covers/gate.jpg");
  first->simCardCcid.set("8986");
  first->simCardOperator.set("op");
  first->isAutoWakeUp.set(true);
  first->supportLowAutoMode.set(true);
  first->batteryRate.set(80);
  first->maxChns.set(4);
  auto second = channel(1, DeviceConnectState::none, DeviceOnLineState::sleep);
  second->name.set("");

  const auto record = first->nvrChnListToJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "data", "currentChn", "nvrId", "onLineStatus", "connectState",
                                            "backgroundImage", "name", "isSupportSIMCard", "simCardCcid", "simCardVsim",
                                            "simCardImei", "modeStr4g", "isAutoWakeUp", "supportLowAutoMode"}));
  EXPECT_EQ(record["data"], "");
  EXPECT_TRUE(record["isSupportSIMCard"].is_null());

  stores::DeviceManager devices;
  const std::vector<nlohmann::ordered_json> records = {first->nvrChnListToJson(), second->nvrChnListToJson()};
  ASSERT_TRUE(devices.saveOrderedNvrListInfoList("NVR-1", records));
  reopen();
  const auto stored = devices.getNvrListInfoList("NVR-1");
  ASSERT_EQ(stored.size(), 2u);
  auto a = DeviceModel::nvrChnListFromJson(stored[0]);
  auto b = DeviceModel::nvrChnListFromJson(stored[1]);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->id, "NVR-1_0");
  EXPECT_EQ(a->nvrId, "NVR-1_0");
  EXPECT_EQ(a->currentChn, 0);
  EXPECT_FALSE(a->data);
  EXPECT_EQ(a->connectState.value(), DeviceConnectState::offline);
  EXPECT_EQ(a->onLineStatus.value(), DeviceOnLineState::offline);
  EXPECT_EQ(a->name.value(), "gate");
  EXPECT_EQ(a->backgroundImage.value(), "/covers/gate.jpg");
  EXPECT_EQ(a->simCardCcid.value(), "8986");
  EXPECT_FALSE(a->simCardOperator.value());  // read, never written
  EXPECT_EQ(a->isAutoWakeUp.value(), true);
  EXPECT_TRUE(a->supportLowAutoMode.value());
  EXPECT_FALSE(a->batteryRate.value());
  EXPECT_EQ(a->maxChns.value(), 10);
  EXPECT_FALSE(a->triggerIntervalLow);
  EXPECT_EQ(b->connectState.value(), DeviceConnectState::none);
  EXPECT_EQ(b->onLineStatus.value(), DeviceOnLineState::offline);
  EXPECT_EQ(b->name.value(), "IP Camera");
  EXPECT_EQ(b->backgroundImage.value(), "");  // a cover with an empty path, not none
  EXPECT_EQ(b->currentChn, 1);
}

TEST_F(NvrChannelRecordTest, ReadTable) {
  const auto minimal = nlohmann::json::parse(R"({"nvrId":"N_3","onLineStatus":"hibernating","connectState":"none"})");
  auto model = DeviceModel::nvrChnListFromJson(minimal);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->id, "");
  EXPECT_EQ(model->currentChn, 0);
  EXPECT_EQ(model->onLineStatus.value(), DeviceOnLineState::none);
  EXPECT_EQ(model->backgroundImage.value(), "");
  auto numeric = minimal;
  numeric["id"] = 42;
  EXPECT_EQ(DeviceModel::nvrChnListFromJson(numeric)->id, "42");

  struct Case {
    const char* patch;
    const char* key;
  };
  for (const auto& c : {Case{R"({"nvrId":null})", "nvrId"}, Case{R"({"onLineStatus":null})", "onLineStatus"},
                        Case{R"({"connectState":1})", "connectState"}, Case{R"({"currentChn":"2"})", "currentChn"},
                        Case{R"({"isAutoWakeUp":"true"})", "isAutoWakeUp"}, Case{R"({"name":7})", "name"}}) {
    auto record = minimal;
    record.merge_patch(nlohmann::json::parse(c.patch));
    std::string error;
    EXPECT_FALSE(DeviceModel::nvrChnListFromJson(record, &error)) << c.patch;
    EXPECT_NE(error.find(c.key), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace model
