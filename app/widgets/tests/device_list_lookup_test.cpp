// Registration, NVR channel addressing, filtering, base information and scrolling.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "device_list_world.h"
#include "model/pc_utils/desktop_play_mode.h"
#include "model/pc_utils/device_desktop_model.h"

namespace widgets::testing {
namespace {

// Pins the play mode, which is shared beyond one test: the filter test switches it, so it is set
// to live before and after each test and the next one starts from a known mode.
class DeviceListLookupTest : public DeviceListTest {
 protected:
  void SetUp() override {
    DeviceListTest::SetUp();
    model::activePlayMode().set(model::DesktopPlayMode::livePlayMode);
  }
  void TearDown() override {
    model::activePlayMode().set(model::DesktopPlayMode::livePlayMode);
    DeviceListTest::TearDown();
  }
  // The controller with the devices loaded as its lists.
  AppDeviceLogic& loaded(ModelList devices) {
    provider_->devices = std::move(devices);
    auto& logic = putLogic();
    // runOnClock reports that the task finished in time, and a task that threw also counts as
    // finished, so this does not prove that the load succeeded.
    EXPECT_TRUE(runOnClock(logic.loadDevices(true)));
    return logic;
  }
  // Keeps the order of the entries, so comparing the result with a list of ids checks the sequence
  // as well as the membership.
  static std::vector<std::string> ids(const std::vector<AppDeviceLogic::DesktopPtr>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries) out.push_back(entry->ownDevice().id);
    return out;
  }
};

TEST_F(DeviceListLookupTest, RegistersUnderTheRowRolesUntilItCloses) {
  auto& logic = putLogic();
  const std::string tag = "AppDeviceState";
  EXPECT_EQ(logic.putKeys(), (std::vector<std::string>{"ThumWiredLogic" + tag, "ThumWifiLogic" + tag,
                                                       "ListSignalLogic" + tag, "ListBatteryLogic" + tag}));
  // The cast yields the base-class address of the same object, so the role lookup has to return
  // this very controller and not merely one of the right type.
  EXPECT_EQ(static_cast<ListBatteryLogic*>(&logic), locator_->tryFind<ListBatteryLogic>(tag));
  ASSERT_EQ(logic.state().deviceFilters.size(), 3u);
  EXPECT_EQ(logic.state().deviceFilters[2].id, "offline");
  // Deleting the controller by its own type has to remove the role entries too, or rows could
  // still look up a controller that is gone.
  locator_->deleteInstance<AppDeviceLogic>();
  EXPECT_FALSE(locator_->isRegistered<ListBatteryLogic>(tag));
  EXPECT_FALSE(locator_->isRegistered<ThumWiredLogic>(tag));
}

TEST_F(DeviceListLookupTest, AddressesDevicesAndNvrChannels) {
  auto& logic = loaded({camera("CAM1", "Front"), nvr("ABC123", "Yard")});
  auto door = channel("ABC123", 9, "Door");
  const auto info = logic.getNvrCompatibleInfo(*door);
  EXPECT_TRUE(info.isNvr);
  EXPECT_EQ(info.mainId, "ABC123");
  EXPECT_EQ(info.nvrIndex, 9);
  // The index counts from 0 while the shown name counts from 1: index 9 becomes "10-Door", but the
  // id keeps the 9.
  EXPECT_EQ(info.deviceName, "10-Door");
  EXPECT_EQ(info.deviceId, "ABC123_9");

  const auto plain = logic.getNvrCompatibleInfo(*provider_->devices[0]);
  EXPECT_FALSE(plain.isNvr);
  EXPECT_EQ(plain.mainId, "CAM1");
  EXPECT_EQ(plain.deviceName, "Front");

  // An id that splits into three parts is no channel address, even when nvrId is filled in with
  // it.
  auto odd = camera("A_B_1");
  odd->nvrId = "A_B_1";
  EXPECT_FALSE(logic.getNvrCompatibleInfo(*odd).isNvr);
  EXPECT_FALSE(logic.getNvrCompatibleInfoById("A_B_1").isNvr);

  // The part before the underscore still finds the recorder when the suffix is no number; the
  // index is then empty and the name is the recorder's own.
  const auto byId = logic.getNvrCompatibleInfoById("ABC123_x");
  EXPECT_TRUE(byId.isNvr);
  EXPECT_EQ(byId.nvrIndex, std::nullopt);
  EXPECT_EQ(byId.deviceName, "Yard");
  ASSERT_TRUE(byId.dskmodel);

  // An unknown id is answered with an empty name and a null model, not with an exception.
  const auto missing = logic.getNvrCompatibleInfoById("NOPE");
  EXPECT_EQ(missing.deviceName, "");
  EXPECT_FALSE(missing.dskmodel);

  EXPECT_EQ(logic.getDModelById("ABC123_4"), logic.getDModelById("ABC123"));
  // Guards the comparison above, which would also hold if both lookups had returned null.
  ASSERT_TRUE(logic.getDModelById("ABC123"));
  EXPECT_FALSE(logic.getDModelById("A_B_C"));
}

TEST_F(DeviceListLookupTest, ReadsIntsFromNumbersAndDecimalTexts) {
  using nlohmann::json;
  // The fraction is cut off, not rounded: 3.9 gives 3.
  EXPECT_EQ(AppDeviceLogic::_readInt(json(3.9)), 3);
  EXPECT_EQ(AppDeviceLogic::_readInt(json("12")), 12);
  EXPECT_EQ(AppDeviceLogic::_readInt(json(7)), 7);
  EXPECT_EQ(AppDeviceLogic::_readInt(json("x")), std::nullopt);
  // A boolean is not taken as 1 or 0; like null and non-numeric text it gives no value.
  EXPECT_EQ(AppDeviceLogic::_readInt(json(true)), std::nullopt);
  EXPECT_EQ(AppDeviceLogic::_readInt(json()), std::nullopt);
}

TEST_F(DeviceListLookupTest, FiltersByKeywordPerPlayModeChipsAndType) {
  // For the keyword "cam", X1 matches by name regardless of case, CAM77 matches by id, and Z9
  // matches by neither.
  auto front = camera("X1", "Front CAM");
  auto idMatch = camera("CAM77", "Garden");
  auto other = camera("Z9", "Garage");
  other->deviceType.set(std::string("bulb"));
  front->connectState.set(model::DeviceConnectState::connected);
  auto& logic = loaded({front, idMatch, other});
  // The load connects the dropped cameras; put them back.
  idMatch->connectState.set(model::DeviceConnectState::disconnect);
  idMatch->onLineStatus.set(model::DeviceOnLineState::offline);
  other->connectState.set(model::DeviceConnectState::disconnect);
  other->onLineStatus.set(model::DeviceOnLineState::offline);

  logic.setSearchKeyword("cam");
  EXPECT_EQ(ids(logic.getFilteredDevices()), (std::vector<std::string>{"X1", "CAM77"}));

  // Each play mode keeps its own keyword.
  model::activePlayMode().set(model::DesktopPlayMode::cloudPlayMode);
  // The cloud mode has no keyword yet, so all three devices return. The list is rebuilt explicitly
  // after each change of mode.
  EXPECT_EQ(ids(logic.updateFilteredDevices()), (std::vector<std::string>{"X1", "CAM77", "Z9"}));
  logic.setSearchKeyword("gar");
  model::activePlayMode().set(model::DesktopPlayMode::livePlayMode);
  // "gar" was stored for the cloud mode, where it would match Garden and Garage; the live mode
  // still filters by "cam".
  EXPECT_EQ(ids(logic.updateFilteredDevices()), (std::vector<std::string>{"X1", "CAM77"}));
  logic.setSearchKeyword("");

  logic.selectFilter("online");
  EXPECT_EQ(ids(logic.getFilteredDevices()), (std::vector<std::string>{"X1"}));
  logic.selectFilter("offline");
  EXPECT_EQ(ids(logic.getFilteredDevices()), (std::vector<std::string>{"CAM77", "Z9"}));
  // A chip id that is not known filters nothing out instead of emptying the list.
  logic.selectFilter("unknown");
  EXPECT_EQ(logic.getFilteredDevices().size(), 3u);
  logic.selectFilter("all");

  logic.state().deviceTypeFilter.set("bulb");
  EXPECT_EQ(ids(logic.updateFilteredDevices()), (std::vector<std::string>{"Z9"}));
  logic.state().deviceTypeFilter.set("");

  // The selected device's position follows what the keyword leaves.
  logic.state().deviceModel.set(other);
  logic.setSearchKeyword("cam");
  // Z9 stays selected although the keyword hides it; only its position becomes -1. Once the
  // keyword is cleared it is third again, at index 2.
  EXPECT_EQ(logic.state().selectedDeviceIndex.value(), -1);
  logic.setSearchKeyword("");
  EXPECT_EQ(logic.state().selectedDeviceIndex.value(), 2);

  // The selected model is still set here, so the position has to be recomputed against the empty
  // list.
  logic.state().devices.assign({});
  EXPECT_TRUE(logic.updateFilteredDevices().empty());
  EXPECT_EQ(logic.state().selectedDeviceIndex.value(), -1);
}

TEST_F(DeviceListLookupTest, BaseInfoOfAnUnlistedDeviceHasTheFiveKeysInOrder) {
  auto& logic = putLogic();
  auto cam = camera("CAMB");
  cam->devType.set("IPC-X");
  cam->doubleCheck.set(3);
  const auto info = logic.getBaseInfo(*cam, false);
  // Comparing the dumped text fixes the key order too. A plain nlohmann::json would sort the keys
  // by name, so the result has to be of an order-keeping type.
  EXPECT_EQ(info.dump(), R"({"id":"CAMB","devType":"IPC-X","name":"Cam","doubleCheck":3,"isNvr":false})");
  // A missing doubleCheck is written as -1, so the key is present either way.
  cam->doubleCheck.set(std::nullopt);
  EXPECT_EQ(logic.getBaseInfo(*cam, true)["doubleCheck"], -1);
}

TEST_F(DeviceListLookupTest, ScrollTargetCentresTheRowWithinTheScrollRange) {
  ModelList list;
  for (int i = 0; i < 5; ++i) list.push_back(camera("S" + std::to_string(i)));
  auto& logic = loaded(list);
  // No view attached: the visible height is 0 and there is nothing to scroll.
  EXPECT_EQ(logic.scrollTargetFor(0, false), 0);
  // With nothing to scroll the upper bound is 0, so even the last row is clamped to 0.
  EXPECT_EQ(logic.scrollTargetFor(4, false), 0);
  // Five rows have the indexes 0 to 4; 5 is out of range and gives -1, which cannot be confused
  // with a real offset.
  EXPECT_EQ(logic.scrollTargetFor(5, false), -1);
}

}  // namespace
}  // namespace widgets::testing
