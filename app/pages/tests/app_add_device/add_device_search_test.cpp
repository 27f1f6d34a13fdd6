// The add-device page's search and list: the sort and filter rules as tables, and the
// LAN search against camsim's answer on loopback with the public records of cloudsim,
// on the fake clock (countdown, probes every 5 s, the stop 15 s after the last device).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "app_add_device_world.h"
#include "shell/brand/app_theme_controller.h"
#include "device/lan_search/search_result.h"
#include "pages/app_add_device/cammer_cell/add_list_cell_widget.h"
#include "pages/app_add_device/found_devices.h"

namespace pages::add_device_search_test {
namespace {

using namespace std::chrono_literals;
using app_add_device::AddDeviceWorld;
using widgets::WiredModel;

WiredModel row(const std::string& id, const std::string& ip, int order, int state = 0) {
  WiredModel model;
  model.id = id;
  model.uid = "admin";
  model.defaultName = "Cam " + id;
  model.ip = ip;
  model.systemVer = "1.0." + std::to_string(order);
  model.orderIndex = order;
  model.state = state;
  return model;
}

std::vector<std::string> idsOf(const std::vector<WiredModel>& devices) {
  std::vector<std::string> ids;
  for (const auto& device : devices) ids.push_back(device.id);
  return ids;
}

TEST(AddDeviceListRules, SortKeysAndFilters) {
  const std::vector<WiredModel> found{row("c", "192.168.1.10", 1, WiredModel::added),
                                      row("A", "192.168.1.9", 2, WiredModel::bound),
                                      row("b", "10.0.0.x", 3, WiredModel::bound | WiredModel::boundToMe)};
  const std::set<std::string> account{"c"};
  struct Case {
    const char* filter;
    const char* key;
    bool ascending;
    std::vector<std::string> ids;
  };
  for (const Case& c : std::vector<Case>{
           {"all", "order", true, {"c", "A", "b"}},
           {"all", "order", false, {"b", "A", "c"}},
           {"all", "id", true, {"A", "b", "c"}},  // lower-cased
           {"all", "ip", true, {"b", "A", "c"}},  // "10.0.0.x" has a part that is not a number: -1
           {"all", "ip", false, {"c", "A", "b"}},
           {"all", "op", true, {"b", "c", "A"}},  // only b is addable
           {"all", "status", true, {"c", "A", "b"}},
           {"all", "ver", false, {"b", "A", "c"}},
           {"added", "order", true, {"c"}},
           {"unadded", "id", true, {"A", "b"}},
           {"other", "order", true, {"c", "A", "b"}},
       }) {
    auto shown = app_add_device::filterDevicesByType(found, account, c.filter, c.key, c.ascending);
    // "op" ties may come in any order: only the first counts there.
    if (std::string(c.key) == "op") {
      EXPECT_EQ(shown.front().id, "b");
    } else {
      EXPECT_EQ(idsOf(shown), c.ids) << c.filter << " " << c.key << " " << c.ascending;
    }
  }
  // 192.168.1.9 before .10.
  auto ips = app_add_device::filterDevicesByType({row("x", "192.168.1.10", 1), row("y", "192.168.1.9", 2)}, {}, "all",
                                                 "ip", true);
  EXPECT_EQ(idsOf(ips), (std::vector<std::string>{"y", "x"}));
}

TEST(AddDeviceListRules, AddabilityAndTags) {
  struct Case {
    int state;
    bool addable;
    std::vector<std::string> tags;
  };
  for (const Case& c : std::vector<Case>{
           {0, true, {"未绑定"}},
           {WiredModel::added, false, {"已添加"}},
           {WiredModel::bound, false, {"他人绑定"}},
           {WiredModel::bound | WiredModel::boundToMe, true, {"本用户绑定"}},
           {WiredModel::added | WiredModel::bound | WiredModel::boundToMe, false, {"已添加", "本用户绑定"}},
       }) {
    WiredModel model = row("X1", "1.2.3.4", 1, c.state);
    EXPECT_EQ(app_add_device::isDeviceAddable(model), c.addable) << c.state;
    std::vector<std::string> tags;
    for (const auto& tag : app_add_device::statusTags(model, 0xFF000000)) tags.push_back(tag.key);
    EXPECT_EQ(tags, c.tags) << c.state;
  }
  EXPECT_EQ(row("X1", "1.2.3.4", 1).toString(), "id: X1,uid: admin, name: Cam X1, ip: 1.2.3.4 , systemVer: 1.0.1");
  EXPECT_EQ(app_add_device::asVuidText("请输入设备ID(6-20位字母数字)"), "请输入设备VUID(6-20位字母数字)");
  EXPECT_EQ(app_add_device::asVuidText("设备UID"), "设备VUID");
}

class AddDeviceSearchTest : public AddDeviceWorld {};

TEST_F(AddDeviceSearchTest, FoundDevicesAreListedOnceWithTheirOwnership) {
  // The theme controller the page follows (the screenshots end in the dark theme).
  auto& locator = core::Locator::global();
  if (!locator.isRegistered<shell::AppThemeController>())
    locator.put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
  makePage({camera("RVXA-000101-KQWTE", "Porch")});
  auto& title = page().topTitle();
  title.searchClicked();
  EXPECT_TRUE(state().isSearch.value());
  ASSERT_FALSE(title.sockets().empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return state().devices.size() >= 5; }, 20000));
  ASSERT_TRUE(waitForPublicRecords(5));
  // Every socket hears every answer once; the refresh at 5 s brings them all again.
  advanceSeconds(5);
  ASSERT_TRUE(waitForProbes(2 * title.sockets().size()));
  QTest::qWait(100);

  std::map<std::string, int> states;
  for (const auto& device : state().devices.value()) states[device.id] = device.state;
  EXPECT_EQ(states, (std::map<std::string, int>{
                        {"RVXA-000101-KQWTE", WiredModel::added | WiredModel::bound | WiredModel::boundToMe},
                        {"NVRB-000202-LMNPQ", WiredModel::bound | WiredModel::boundToMe},  // "admin" as a number
                        {"RVXA-000303-ZZTOP", WiredModel::bound},
                        {"RVXA-000404-FREEE", 0},  // "admin" empty: nobody
                        {"LANFREE-2", 0},          // cloudsim knows nothing of it
                    }));
  EXPECT_EQ(state().devices.size(), 5u) << "the bad id is skipped";
  const auto nvr = std::find_if(state().devices.value().begin(), state().devices.value().end(),
                                [](const WiredModel& m) { return m.id == "NVRB-000202-LMNPQ"; });
  EXPECT_TRUE(nvr->isNvr);
  EXPECT_EQ(nvr->password, app_add_device::kDefaultDevicePassword);

  // Filters follow the account list, not the bits.
  title.filterDevices("added");
  EXPECT_EQ(idsOf(state().filteredDevices.value()), (std::vector<std::string>{"RVXA-000101-KQWTE"}));
  title.filterDevices("unadded");
  EXPECT_EQ(state().filteredDevices.size(), 4u);
  title.selectAllUnaddedDevices();
  EXPECT_EQ(state().selectedDeviceIds.value(),
            (std::set<std::string>{"NVRB-000202-LMNPQ", "RVXA-000404-FREEE", "LANFREE-2"}));
  EXPECT_TRUE(title.areAllUnaddedDevicesSelected());
  title.markAdded("LANFREE-2");
  EXPECT_FALSE(state().selectedDeviceIds.value().count("LANFREE-2"));
  state().currentFilter.set("all");
  title.filterDevices("all");
  title.toggleSort("ip");
  title.toggleSort("ip");
  EXPECT_FALSE(state().isSortAscending.value()) << "the active column again reverses";
  title.toggleSort("id");
  EXPECT_TRUE(state().isSortAscending.value()) << "another column starts ascending";
  shoot("add_device_list_tags");

  // A switch to the dark theme rebuilds the header and the rows in its colours.
  ASSERT_TRUE(locator.find<shell::AppThemeController>().setThemeMode(shell::AppThemeMode::dark));
  shoot("add_device_list_tags_dark");
  ASSERT_TRUE(locator.find<shell::AppThemeController>().setThemeMode(shell::AppThemeMode::light));
}

TEST_F(AddDeviceSearchTest, TheSearchStopsFifteenSecondsAfterTheLastNewDevice) {
  makePage({});
  auto& title = page().topTitle();
  title.searchClicked();
  ASSERT_TRUE(QTest::qWaitFor([&] { return state().devices.size() >= 5; }, 20000));
  shoot("add_device_searching");
  const size_t sockets = title.sockets().size();
  for (int second = 1; second <= 14; ++second) {
    advanceSeconds(1);
    EXPECT_TRUE(state().isSearch.value()) << second;
  }
  EXPECT_EQ(state().timeSec.value(), 16);
  ASSERT_TRUE(waitForProbes(3 * sockets)) << "at 0, 5 and 10 s";
  advanceSeconds(1);
  EXPECT_FALSE(state().isSearch.value()) << "15 s without a new device";
  EXPECT_TRUE(title.sockets().empty());
  ASSERT_TRUE(waitForProbes(4 * sockets)) << "the probe at 15 s went out before the stop";
  advanceSeconds(10);
  QTest::qWait(100);
  EXPECT_EQ(probeCount(), 4 * sockets) << "nothing after the stop";
  EXPECT_EQ(state().timeSec.value(), 16) << "the monitor ticks first: the countdown's 15th tick never came";
  EXPECT_TRUE(title.cancelWiredNetWorkSearchDevice()) << "a second stop is harmless";
}

TEST_F(AddDeviceSearchTest, TheCountdownEndsOnTheThirtyFirstTick) {
  makePage({});
  auto& title = page().topTitle();
  state().timeSec.set(30);
  title.startTimer();
  for (int tick = 1; tick <= 30; ++tick) {
    advanceSeconds(1);
    ASSERT_TRUE(state().isSearch.value()) << tick;
  }
  EXPECT_EQ(state().timeSec.value(), 0);
  advanceSeconds(1);
  EXPECT_FALSE(state().isSearch.value());
  advanceSeconds(5);
  EXPECT_EQ(state().timeSec.value(), 0);
}

TEST_F(AddDeviceSearchTest, AFloodOfAnswersIsCappedAndBadIdsSkipped) {
  // The search logic alone, without the page's views.
  widgets::AppAddDeviceState::DeviceList account;
  widgets::AppAddDeviceState alone(account);
  app_add_device::TopTitleLogic title(alone);
  const auto state = [&]() -> widgets::AppAddDeviceState& { return alone; };
  title.startWiredNetWorkSearchDevice();
  device::SearchResult result;
  for (const char* bad : {"", "..", "A/B", "A\nB"}) {
    result.deviceId = bad;
    title.onFound(result);
  }
  EXPECT_TRUE(state().devices.empty());
  for (size_t n = 0; n < app_add_device::TopTitleLogic::kMaxFoundDevices + 50; ++n) {
    result.deviceId = "FLOOD" + std::to_string(n);
    title.onFound(result);
  }
  EXPECT_EQ(state().devices.size(), app_add_device::TopTitleLogic::kMaxFoundDevices);
  EXPECT_EQ(title.publicQueriesInFlight(), app_add_device::TopTitleLogic::kMaxPublicQueries);
  EXPECT_TRUE(title.cancelWiredNetWorkSearchDevice());
}

}  // namespace
}  // namespace pages::add_device_search_test
