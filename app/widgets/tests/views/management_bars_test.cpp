// The top bar of the device-management window and the centre content of the add-device
// page, on fake page controllers holding the page states.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include "core/scoped_locator.h"
#include "model/pc_utils/desktop_play_mode.h"
#include "views_test_support.h"
#include "widgets/management/app_add_device_state.h"
#include "widgets/management/app_device_manage_state.h"
#include "widgets/management/center_content_widget.h"
#include "widgets/management/top_bar.h"

namespace widgets::management_bars_test {
namespace {

using views_test::makeEntry;
using views_test::makeModel;

class FakeManagement final : public TopBarLogic {
 public:
  AppDeviceManageState& manageState() override { return state; }
  AppDeviceManageState state;
};

class FakeAddDevice final : public CenterContentLogic {
 public:
  AppAddDeviceState& addDeviceState() override { return state; }
  QWidget* buildAddListCell(const WiredModel& model, int order) override {
    auto* cell = new QLabel(QString("%1. %2  %3")
                                .arg(order)
                                .arg(QString::fromStdString(model.dname()), QString::fromStdString(model.ip)));
    cell->setFixedHeight(48);
    cell->setContentsMargins(16, 0, 0, 0);
    orders.push_back(order);
    return cell;
  }
  AppAddDeviceState::DeviceList accountDevices;
  AppAddDeviceState state{accountDevices};
  std::vector<int> orders;
};

std::vector<std::string> titlesOf(const TopBar& bar) {
  std::vector<std::string> titles;
  for (const TopBarTab* tab : bar.tabs()) titles.push_back(tab->title().toStdString());
  return titles;
}

int markedTab(const TopBar& bar) {
  for (size_t i = 0; i < bar.tabs().size(); ++i) {
    if (bar.tabs()[i]->isSelected()) return static_cast<int>(i);
  }
  return -1;
}

void click(QWidget* tab) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), tab->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), tab->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(tab, &press);
  QApplication::sendEvent(tab, &release);
}

class ManagementBarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = model::activePlayMode().value();
    model::activePlayMode().set(model::DesktopPlayMode::deviceSetsMode);
  }
  void TearDown() override { model::activePlayMode().set(previous_); }
  testsupport::ScopedGlobalLocator locator_;
  model::DesktopPlayMode previous_ = model::DesktopPlayMode::livePlayMode;
};

TEST_F(ManagementBarsTest, TabTitlesFollowTheSelectedDevice) {
  struct Case {
    const char* what;
    bool isNvr;
    bool isNvrChild;
    bool ai;
    bool notShowTF;
    bool recmode;
    bool power;
    bool stateWorkingMode;
    bool lowPower;
    std::vector<std::string> titles;
  };
  // clang-format off
  const Case cases[] = {
      // what                                 NVR    child  AI     noTF   recmd  power  stWM   lowPw  titles
      {"camera",                              false, false, false, false, false, false, false, false, {"常规设置", "健康", "监控功能", "TF卡录像"}},
      {"AI camera without a card page",       false, false, true,  true,  false, false, false, false, {"常规设置", "健康", "智能检测"}},
      {"low-power camera",                    false, false, false, false, false, true,  false, true,  {"常规设置", "健康", "监控功能", "TF卡录像", "工作模式"}},
      {"working mode needs power_enabled",    false, false, false, false, false, false, true,  true,  {"常规设置", "健康", "监控功能", "TF卡录像"}},
      {"NVR itself",                          true,  false, true,  false, true,  false, false, false, {"常规设置"}},
      {"NVR itself with working mode",        true,  false, false, false, true,  true,  true,  false, {"常规设置", "工作模式"}},
      {"NVR channel with recording mode",     true,  true,  false, false, true,  false, false, false, {"常规设置", "健康", "监控功能", "录像设置"}},
      {"NVR channel without it",              true,  true,  false, false, false, false, false, false, {"常规设置", "健康", "监控功能"}},
  };
  // clang-format on

  for (const Case& c : cases) {
    AppDeviceManageState state;
    auto device = makeModel("dev");
    device->supportAIDetection.set(c.ai);
    device->notShowTF.set(c.notShowTF);
    device->isNvrSupportRecmode.set(c.recmode);
    device->isSupportLowPower.set(c.lowPower);
    state.deviceModel.set(makeEntry(device));
    state.isNvr = c.isNvr;
    state.isNvrChild = c.isNvrChild;
    state.power_enabled.set(c.power);
    state.supportWorkingMode.set(c.stateWorkingMode);
    EXPECT_EQ(getTitleList(state), c.titles) << c.what;
  }
  AppDeviceManageState none;
  none.power_enabled.set(true);
  none.supportWorkingMode.set(true);
  EXPECT_EQ(getTitleList(none), std::vector<std::string>{"常规设置"}) << "no selected device";

  auto v2 = makeModel("v2");
  v2->supportWorkModeV2 = 1;
  EXPECT_TRUE(deviceSupportsWorkingMode(v2.get()));
  v2->supportWorkModeV2 = 0;
  EXPECT_FALSE(deviceSupportsWorkingMode(v2.get()));
  EXPECT_FALSE(deviceSupportsWorkingMode(nullptr));
}

TEST_F(ManagementBarsTest, EachDeviceKeepsItsTabAndOnlyAClickChangesIt) {
  FakeManagement page;
  auto garden = makeModel("garden");
  auto porch = makeModel("porch");
  const auto gardenEntry = makeEntry(garden);
  const auto porchEntry = makeEntry(porch);
  page.state.deviceModel.set(gardenEntry);
  TopBar bar(page);
  EXPECT_EQ(markedTab(bar), 0);

  click(bar.tabs()[2]);
  EXPECT_EQ(*page.state.barCurrentIndex.find("garden"), 2);
  EXPECT_EQ(markedTab(bar), 2);
  click(bar.tabs()[2]);  // the marked tab: nothing to store
  EXPECT_EQ(*page.state.barCurrentIndex.find("garden"), 2);

  page.state.deviceModel.set(porchEntry);
  EXPECT_EQ(markedTab(bar), 0) << "a device never clicked starts on the first tab";
  EXPECT_EQ(page.state.barCurrentIndex.find("porch"), nullptr) << "showing a device stores nothing";
  click(bar.tabs()[1]);
  page.state.deviceModel.set(gardenEntry);
  EXPECT_EQ(markedTab(bar), 2) << "each device restores its own tab";

  garden->notShowTF.set(true);  // the card page goes: the stored index lies beyond the tabs
  EXPECT_EQ(titlesOf(bar).size(), 3u);
  page.state.barCurrentIndex.put("garden", 3);
  EXPECT_EQ(markedTab(bar), 0) << "an index beyond the tabs marks the first, as the window shows the first page";
  EXPECT_EQ(*page.state.barCurrentIndex.find("garden"), 3) << "and stays stored until a click";
  page.state.barCurrentIndex.put("garden", -4);
  EXPECT_EQ(markedTab(bar), 0);

  page.state.deviceModel.set(nullptr);
  EXPECT_EQ(titlesOf(bar), std::vector<std::string>{"常规设置"});
}

TEST_F(ManagementBarsTest, HealthDotFollowsTheFirmwareLevelAndChannelsKeyTheirOwnTab) {
  FakeManagement page;
  auto nvr = makeModel("nvr");
  auto channel = makeModel("nvr_1");
  channel->nvrId = "nvr_1";
  auto entry = makeEntry(nvr);
  entry->isNvr = true;
  entry->nvrList[1] = channel;
  page.state.deviceModel.set(entry);
  page.state.isNvr = true;
  TopBar bar(page);
  EXPECT_EQ(titlesOf(bar), std::vector<std::string>{"常规设置"}) << "the NVR itself";

  page.state.isNvrChild = true;
  entry->deviceManageSelectedNvrChannel.set(1);  // the page picks channel 1
  EXPECT_EQ(titlesOf(bar), (std::vector<std::string>{"常规设置", "健康", "监控功能"}));
  EXPECT_FALSE(bar.tabs()[1]->showsDot());
  channel->firmwareLevel.set(2);
  EXPECT_TRUE(bar.tabs()[1]->showsDot()) << "the dot follows the channel's offer";
  click(bar.tabs()[1]);
  EXPECT_EQ(*page.state.barCurrentIndex.find("nvr_1"), 1) << "a channel keys its tab by its own id";
  EXPECT_EQ(page.state.barCurrentIndex.find("nvr"), nullptr);
  EXPECT_TRUE(bar.tabs()[1]->showsDot() && bar.tabs()[1]->isSelected());
  views_test::shoot(bar, {520, 44}, "top_bar_health_dot");
  channel->firmwareLevel.set(0);
  EXPECT_FALSE(bar.tabs()[1]->showsDot());
}

WiredModel found(const std::string& id, const std::string& name) {
  WiredModel model;
  model.id = id;
  model.defaultName = name;
  model.ip = "192.168.1." + id;
  model.systemVer = "1.0";
  model.password = "secret";
  return model;
}

TEST_F(ManagementBarsTest, CentreContentShowsTheRightListAndNotices) {
  FakeAddDevice page;
  CenterContentWidget centre(page);
  EXPECT_EQ(centre.content(), CenterContentWidget::Content::noDevices);

  page.state.isSearch.set(true);
  EXPECT_EQ(centre.content(), CenterContentWidget::Content::searching);
  views_test::shoot(centre, {520, 320}, "centre_content_searching_empty");
  // Built again while shown, the new body keeps the centre's height before the next turn.
  const int height = centre.sizeHint().height();
  page.state.devices.assign({});
  EXPECT_EQ(centre.sizeHint().height(), height);

  page.state.devices.assign({found("11", "Garage"), found("12", "Hall")});
  EXPECT_EQ(centre.content(), CenterContentWidget::Content::list) << "no filter: every found device";
  EXPECT_EQ(centre.rowCount(), 2);
  EXPECT_EQ(page.orders, (std::vector<int>{1, 2}));
  EXPECT_EQ(centre.progressText(), "正在搜索中，已找到 2 个设备");
  page.state.devices.add(found("13", "Attic"));
  EXPECT_EQ(centre.progressText(), "正在搜索中，已找到 3 个设备") << "the count follows the list";
  views_test::shoot(centre, {520, 320}, "centre_content_searching_listing");

  page.state.currentFilter.set("nvr");  // a filter that matches nothing
  EXPECT_EQ(centre.content(), CenterContentWidget::Content::searching) << "not the unfiltered list";
  page.state.isSearch.set(false);
  EXPECT_EQ(centre.content(), CenterContentWidget::Content::noDevices);
  views_test::shoot(centre, {520, 320}, "centre_content_empty");

  page.state.filteredDevices.assign({found("13", "Attic")});
  EXPECT_EQ(centre.rowCount(), 1);
  EXPECT_TRUE(centre.progressText().isEmpty()) << "no progress line once the search ended";
  page.state.currentFilter.set("all");
  EXPECT_EQ(centre.rowCount(), 1) << "a non-empty filtered list is shown whatever the filter";
  page.state.filteredDevices.assign({});
  EXPECT_EQ(centre.rowCount(), 3);
  views_test::shoot(centre, {520, 320}, "centre_content_listing");
}

}  // namespace
}  // namespace widgets::management_bars_test
