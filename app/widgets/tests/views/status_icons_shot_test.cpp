// The network and battery icons as drawn: what each icon shows, and sheets of them in
// the light and dark themes for the screenshots.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>

#include "core/scoped_locator.h"
#include "views_test_support.h"
#include "widgets/device_list/views/device_mode_selection_mark.h"
#include "widgets/device_list/views/device_network_mode_icon.h"
#include "widgets/device_list/views/list_battery.h"
#include "widgets/device_list/views/nvr_host_avatar.h"

namespace widgets::status_icons_shot_test {
namespace {

using views_test::makeModel;
using views_test::setOnline;

// Each test gets its own locator guard, so a theme controller that useTheme registers is gone
// before the next test and a dark theme cannot leak from one test into another.
class StatusIconsTest : public ::testing::Test {
 protected:
  testsupport::ScopedGlobalLocator locator_;
};

// The expectations read the icon straight after each set(), with no event loop run between, so the
// icon has to follow the model's fields at once.
TEST_F(StatusIconsTest, NetworkIconFollowsReachabilityAndModeWithItsTooltip) {
  auto model = makeModel("cam");
  DeviceNetworkModeIcon icon(model, {.margin = QMargins(5, 0, 0, 0)});
  EXPECT_EQ(icon.shownMode(), std::nullopt) << "neither connected nor on line: nothing at all";
  EXPECT_EQ(icon.size(), QSize(0, 0));
  model->onLineStatus.set(model::DeviceOnLineState::online);
  EXPECT_EQ(icon.shownMode(), NetworkMode::wifi);
  // 23 is the 5 pixel left margin plus 18 pixels of picture; with nothing to show even the margin
  // is dropped and the size is 0 x 0.
  EXPECT_EQ(icon.size(), QSize(23, 18));
  EXPECT_EQ(icon.toolTip(), "Wi-Fi");
  model->externwifi.set("1");
  EXPECT_EQ(icon.toolTip(), "有线");
  // Wired goes off before the SIM strength is set, so the 4G expectation does not depend on which
  // of the two would win.
  model->externwifi.set("0");
  model->simCardSignalStrength.set(2);
  EXPECT_EQ(icon.toolTip(), "4G");

  auto nvr = makeModel("nvr");
  setOnline(*nvr);
  DeviceNetworkModeIcon host(nvr, {.isNvrHost = true});
  EXPECT_EQ(host.shownMode(), NetworkMode::unknown);
  EXPECT_EQ(host.toolTip(), "未知");
}

TEST_F(StatusIconsTest, AvatarFollowsTheBaseUiFlag) {
  auto nvr = makeModel("nvr");
  NvrHostAvatar avatar(nvr);
  EXPECT_EQ(avatar.picture(), "icons/nvr_avatar.png");
  nvr->isNvrSupportUiBase.set(true);
  EXPECT_EQ(avatar.picture(), "icons/nvr_base_avatar.png");
  EXPECT_EQ(avatar.size(), QSize(40, 40));
}

// One sheet: the network icons (Wi-Fi 0-4, wired, SIM 0-4, unknown), the battery table
// not charging and charging, a kept-kind battery without a level, the avatars and the
// selection mark.
std::unique_ptr<QWidget> iconSheet(std::vector<std::shared_ptr<model::DeviceModel>>& keep) {
  // The caller's `keep` takes a reference to each model and is declared before the sheet in the
  // test, so the models outlive the widgets that show them.
  auto sheet = std::make_unique<QWidget>();
  sheet->setAutoFillBackground(true);
  auto* grid = new QGridLayout(sheet.get());
  grid->setHorizontalSpacing(14);
  int column = 0;
  // Puts the widget over its caption in the next free cell of the row. Widgets come in without a
  // parent: the inner layout hands them to the cell and the grid hands the cell to the sheet,
  // which then deletes them all. `column` is shared by every call, so a new row has to set it back
  // to 0.
  const auto add = [&](int row, QWidget* widget, const QString& caption) {
    auto* cell = new QWidget;
    auto* inner = new QVBoxLayout(cell);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(widget, 0, Qt::AlignHCenter);
    auto* label = new QLabel(caption);
    QFont small = label->font();
    small.setPixelSize(9);
    label->setFont(small);
    inner->addWidget(label, 0, Qt::AlignHCenter);
    grid->addWidget(cell, row, column++);
  };
  const auto online = [&](const std::string& id) {
    auto m = makeModel(id);
    setOnline(*m);
    keep.push_back(m);
    return m;
  };
  for (int level : {0, 10, 30, 60, 90}) {
    auto m = online("wifi" + std::to_string(level));
    m->wifiSign.set(std::to_string(level));
    add(0, new DeviceNetworkModeIcon(m, {}), QString("wifi %1").arg(level));
  }
  auto wired = online("wired");
  wired->externwifi.set("1");
  add(0, new DeviceNetworkModeIcon(wired, {}), "wired");
  for (int bars : {0, 1, 2, 3, 4}) {
    auto m = online("sim" + std::to_string(bars));
    m->simCardSignalStrength.set(bars);
    add(0, new DeviceNetworkModeIcon(m, {}), QString("sim %1").arg(bars));
  }
  // This is the twelfth cell (5 Wi-Fi, 1 wired, 5 SIM, 1 unknown), so the row is as wide as the
  // twelve battery levels below.
  add(0, new DeviceNetworkModeIcon(online("nvr"), {.isNvrHost = true}), "unknown");
  for (const bool charging : {false, true}) {
    column = 0;
    for (int level : {100, 95, 85, 75, 65, 55, 45, 35, 25, 20, 15, 5}) {
      // The "c" suffix keeps the ids of the two passes apart, "bt100" and "bt100c".
      auto m = online("bt" + std::to_string(level) + (charging ? "c" : ""));
      m->isSupportBattery.set(true);
      m->batteryRate.set(level);
      m->isCharge.set(charging);
      // "%1%%2" is the level, a plain percent sign and the suffix: level 100 while charging gives
      // "100%+".
      add(charging ? 2 : 1, new ListBattery(m), QString("%1%%2").arg(level).arg(charging ? "+" : ""));
    }
  }
  column = 0;
  // Never set on line and given no batteryRate: the battery has to draw from the device type and
  // the support flag alone.
  auto kept = makeModel("kx");
  keep.push_back(kept);
  kept->deviceType.set("KX47");
  kept->isSupportBattery.set(true);
  add(3, new ListBattery(kept), "KX47 none");
  auto nvr = makeModel("nvr-a");
  keep.push_back(nvr);
  add(3, new NvrHostAvatar(nvr), "nvr");
  auto base = makeModel("nvr-b");
  base->isNvrSupportUiBase.set(true);
  keep.push_back(base);
  add(3, new NvrHostAvatar(base), "base");
  auto* mark = new DeviceModeSelectionMark;
  mark->setFixedSize(24, 24);
  add(3, mark, "mark");
  return sheet;
}

TEST_F(StatusIconsTest, IconSheetsInLightAndDarkThemes) {
  std::vector<std::shared_ptr<model::DeviceModel>> keep;
  {
    // The block destroys the light sheet before the theme changes. The dark one is built after the
    // switch, so the shot does not rely on living widgets following a theme change.
    auto sheet = iconSheet(keep);
    views_test::shoot(*sheet, {720, 260}, "status_icons_light");
  }
  views_test::useTheme(shell::AppThemeMode::dark);
  auto sheet = iconSheet(keep);
  views_test::shoot(*sheet, {720, 260}, "status_icons_dark");
  // The dark sheet draws the white pictures.
  const auto batteries = sheet->findChildren<ListBattery*>();
  // Stops the test here on an empty list, as front() below needs an element. Children are found in
  // the order they were added, so the first battery is level 100, not charging.
  ASSERT_FALSE(batteries.isEmpty());
  EXPECT_EQ(batteries.front()->picture(), "icons/varnel_bt_100_white.png");
}

}  // namespace
}  // namespace widgets::status_icons_shot_test
