// The device-list panel over a device-list controller: what the list area shows, the
// keyed rows the page builds, the search row, the chips, refreshing and reordering;
// with screenshots of the panel loading, empty and filled.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>
#include <tuple>
#include <vector>

#include "core/fake_clock.h"
#include "core/scoped_locator.h"
#include "views_test_support.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/views/device_list_widget.h"
#include "widgets/device_list/views/device_network_mode_icon.h"
#include "widgets/device_list/views/device_rows_view.h"
#include "widgets/device_list/views/hover_list_item.h"
#include "widgets/device_list/views/list_battery.h"
#include "widgets/device_list/views/nvr_host_avatar.h"

namespace widgets::device_list_widget_test {
namespace {

using views_test::makeEntry;
using views_test::makeModel;
using Entry = DeviceListWidget::Entry;

// A row as the live page builds it: avatar, name, status icons, in a hover row.
QWidget* sampleRow(const Entry& entry, bool selected, int index) {
  const auto model = entry->ownDeviceModel();
  auto* row = new QWidget;
  row->setFixedHeight(64);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(12, 8, 12, 8);
  if (entry->isNvr) {
    layout->addWidget(new NvrHostAvatar(model, 40));
  } else {
    auto* dot = new QLabel(QString::number(index + 1));
    dot->setFixedSize(40, 40);
    dot->setAlignment(Qt::AlignCenter);
    dot->setStyleSheet("background:#dfe7ea; border-radius:20px;");
    layout->addWidget(dot);
  }
  auto* name = new QLabel(QString::fromStdString(model->name.value()) + (selected ? "  (selected)" : ""));
  layout->addWidget(name, 1);
  layout->addWidget(new DeviceNetworkModeIcon(model, {.isNvrHost = entry->isNvr, .margin = QMargins(6, 0, 0, 0)}));
  layout->addWidget(new ListBattery(model));
  return new HoverListItem(row);
}

class DeviceListWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logic_ = std::make_unique<AppDeviceLogic>();
    state().deviceFilters.assign(defaultDeviceFilters());
  }
  void TearDown() override { logic_.reset(); }

  AppDeviceState& state() { return logic_->state(); }

  // Puts entries into the controller's lists as a finished load does.
  void showEntries(const std::vector<Entry>& entries, int selected = -1) {
    std::vector<std::shared_ptr<model::DeviceModel>> models;
    for (const auto& e : entries) models.push_back(e->ownDeviceModel());
    state().devices.assign(models);
    state().desktopDevices.assign(entries);
    state().selectedDeviceIndex.set(selected);
    state().filteredDevices.assign(entries);
  }

  DeviceListWidget::Options options() {
    DeviceListWidget::Options o;
    o.controller = logic_.get();
    o.itemBuilder = [this](const Entry& entry, bool selected, int index) {
      built_.emplace_back(entry->ownDevice().id, selected, index);
      return sampleRow(entry, selected, index);
    };
    return o;
  }

  static std::vector<std::string> slotIds(const DeviceListWidget& panel) {
    std::vector<std::string> ids;
    for (const DeviceRowSlot* slot : panel.rows()->rowSlots()) ids.push_back(slot->objectName().toStdString());
    return ids;
  }

  testsupport::ScopedGlobalLocator locator_;
  core::FakeClock clock_;
  core::ScopedClock installed_{clock_};
  std::unique_ptr<AppDeviceLogic> logic_;
  std::vector<std::tuple<std::string, bool, int>> built_;
};

TEST_F(DeviceListWidgetTest, LoadingHidesRowsAndEmptyNoticeThenRowsAreKeyedById) {
  const auto a = makeEntry(makeModel("DVA-0001", "Garden"));
  const auto b = makeEntry(makeModel("DVB-0002", "Porch"));
  showEntries({a, b}, 1);
  DeviceListWidget panel(options());
  EXPECT_EQ(panel.listArea(), DeviceListWidget::ListArea::rows);
  EXPECT_EQ(built_, (std::vector<std::tuple<std::string, bool, int>>{{"DVA-0001", false, 0}, {"DVB-0002", true, 1}}));

  state().isLoading.set(true);
  EXPECT_EQ(panel.listArea(), DeviceListWidget::ListArea::loading) << "the old list does not show while loading";
  state().filteredDevices.assign({});
  EXPECT_EQ(panel.listArea(), DeviceListWidget::ListArea::loading) << "nor the empty notice";
  state().isLoading.set(false);
  EXPECT_EQ(panel.listArea(), DeviceListWidget::ListArea::empty);

  state().filteredDevices.assign({a, b});
  const auto before = panel.rows()->rowSlots();
  built_.clear();
  state().filteredDevices.assign({b, a});
  state().selectedDeviceIndex.set(0);
  EXPECT_EQ(slotIds(panel), (std::vector<std::string>{"DVB-0002", "DVA-0001"}));
  EXPECT_EQ(panel.rows()->rowSlots()[0], before[1]) << "a row keeps its slot when the list is reordered";
  EXPECT_EQ(panel.rows()->rowSlots()[1], before[0]);
  EXPECT_NE(std::find(built_.begin(), built_.end(), std::make_tuple(std::string("DVB-0002"), true, 0)), built_.end())
      << "a row is built again with its new place and selection";
}

TEST_F(DeviceListWidgetTest, ARowBuiltAgainKeepsItsHeightInTheTurnItIsBuilt) {
  const auto a = makeEntry(makeModel("DVA-0001", "Garden"));
  showEntries({a});
  DeviceListWidget panel(options());
  panel.resize(400, 300);
  panel.show();
  QCoreApplication::processEvents();
  DeviceRowSlot* slot = panel.rows()->rowSlots().at(0);
  const int height = slot->sizeHint().height();
  ASSERT_GE(height, 64);

  // The list reloads: the same device in a new entry, its row built again at once. Before
  // the next turn of the event loop, the slot keeps its height.
  const auto again = makeEntry(a->ownDeviceModel());
  state().filteredDevices.assign({again});
  ASSERT_EQ(panel.rows()->rowSlots().at(0), slot);
  EXPECT_EQ(slot->sizeHint().height(), height);
}

TEST_F(DeviceListWidgetTest, SearchRowFollowsTheTextAndTheRefreshChoice) {
  auto searchText = std::make_shared<DeviceSearchController>();
  searchText->text = "gar";
  int refreshes = 0;
  auto o = options();
  o.searchController = searchText;
  o.onRefresh = [&refreshes] { ++refreshes; };
  auto* trailing = new QToolButton;
  o.refreshTrailing = trailing;
  DeviceListWidget panel(o);
  EXPECT_EQ(panel.searchField()->text(), "gar") << "the page's text survives a new panel";
  EXPECT_EQ(panel.searchField()->placeholderText(), "搜索设备");
  EXPECT_TRUE(panel.clearAction()->isVisible());
  EXPECT_EQ(panel.clearAction()->toolTip(), "清除搜索");

  panel.searchField()->setText("");
  EXPECT_FALSE(panel.clearAction()->isVisible()) << "hidden again when the field is emptied";
  panel.searchField()->setText("P");
  EXPECT_TRUE(panel.clearAction()->isVisible()) << "shown from the first character";
  EXPECT_EQ(*state().searchKeyword.find(model::DesktopPlayMode::livePlayMode), "P");
  EXPECT_EQ(searchText->text, "P");
  panel.clearAction()->trigger();
  EXPECT_EQ(panel.searchField()->text(), "");
  EXPECT_EQ(*state().searchKeyword.find(model::DesktopPlayMode::livePlayMode), "");

  ASSERT_NE(panel.refreshButton(), nullptr);
  EXPECT_EQ(panel.refreshButton()->toolTip(), "刷新列表");
  panel.refreshButton()->click();
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(trailing->parentWidget()->parentWidget(), &panel) << "the trailing control sits in the search row";

  auto withHeader = options();
  withHeader.customHeader = new QLabel("Recordings");
  withHeader.refreshTrailing = new QToolButton;
  DeviceListWidget headed(withHeader);
  EXPECT_NE(headed.searchField(), nullptr) << "the search row still shows";
  EXPECT_EQ(headed.refreshButton(), nullptr) << "a page header suppresses the refresh button";
  EXPECT_EQ(withHeader.refreshTrailing->parentWidget(), nullptr);
  delete withHeader.refreshTrailing;
}

TEST_F(DeviceListWidgetTest, ChipsSelectOtherFiltersOnly) {
  showEntries({makeEntry(makeModel("DVA-0001"))});
  DeviceListWidget panel(options());
  ASSERT_EQ(panel.chips().size(), 3u);
  std::vector<QString> labels;
  for (const QToolButton* chip : panel.chips()) labels.push_back(chip->text());
  EXPECT_EQ(labels, (std::vector<QString>{"全部", "在线", "离线"}));
  EXPECT_TRUE(panel.chips()[0]->property("selected").toBool());

  int changes = 0;
  state().selectedFilterId.listen(logic_.get(), [&changes](const std::string&) { ++changes; });
  panel.chips()[0]->click();
  EXPECT_EQ(changes, 0) << "the selected chip does nothing";
  EXPECT_EQ(state().selectedFilterId.value(), "all");

  panel.chips()[1]->click();
  EXPECT_EQ(state().selectedFilterId.value(), "online");
  ASSERT_EQ(panel.chips().size(), 3u);
  EXPECT_FALSE(panel.chips()[0]->property("selected").toBool());
  EXPECT_TRUE(panel.chips()[1]->property("selected").toBool()) << "exactly one chip stays selected";
  EXPECT_EQ(panel.listArea(), DeviceListWidget::ListArea::empty) << "no device on line: the empty notice";
  panel.chips()[2]->click();
  EXPECT_EQ(panel.listArea(), DeviceListWidget::ListArea::rows);
}

// Sends a left-button drag from `from` to `to` (slot coordinates) to a row slot.
void drag(DeviceRowSlot* slot, QPoint from, QPoint to) {
  const auto send = [slot](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), slot->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(slot, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  send(QEvent::MouseMove, from + QPoint(0, (to.y() - from.y()) / 2), Qt::LeftButton);
  send(QEvent::MouseMove, to, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

TEST_F(DeviceListWidgetTest, ADropReportsOldAndNewIndexOnlyWhenReorderable) {
  std::vector<Entry> entries;
  for (const char* id : {"DV-1", "DV-2", "DV-3", "DV-4"}) entries.push_back(makeEntry(makeModel(id)));
  showEntries(entries);
  std::vector<std::pair<int, int>> moves;
  int decorated = 0;
  auto o = options();
  o.enableReorder = true;
  o.onReorder = [&moves](int from, int to) { moves.emplace_back(from, to); };
  o.reorderProxyDecorator = [&decorated](QWidget*) { ++decorated; };
  DeviceListWidget panel(o);
  panel.resize(360, 500);
  panel.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(panel.rows()->isReorderable());
  const auto rows = panel.rows()->rowSlots();
  const int h = rows[0]->height();
  drag(rows[0], {20, h / 2}, {20, h / 2 + h + h / 2 + 4});  // first row past the middle of the second
  drag(rows[3], {20, h / 2}, {20, h / 2 - 3 * h - 4});      // last row to the top
  drag(rows[1], {20, h / 2}, {20, h / 2 + 3});              // a tremble: no drag at all
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 2}, {3, 0}}));
  EXPECT_EQ(decorated, 2);

  auto plain = options();
  plain.enableReorder = true;  // but no handler
  DeviceListWidget plainPanel(plain);
  EXPECT_FALSE(plainPanel.rows()->isReorderable());
}

TEST_F(DeviceListWidgetTest, Screenshots) {
  auto cam = makeModel("DVA-0001", "Garden camera");
  views_test::setOnline(*cam);
  cam->wifiSign.set("82");
  cam->isSupportBattery.set(true);
  cam->batteryRate.set(64);
  cam->isCharge.set(false);
  auto sim = makeModel("DVB-0002", "Barn 4G");
  views_test::setOnline(*sim);
  sim->isSupportSIMCard.set(true);
  sim->simCardSignalStrength.set(3);
  auto nvrModel = makeModel("NVR-0003", "Warehouse NVR");
  views_test::setOnline(*nvrModel);
  nvrModel->nvrNetType.set(model::NvrNetType::wired);
  auto nvr = makeEntry(nvrModel);
  nvr->isNvr = true;
  auto off = makeModel("DVC-0004", "Gate (off line)");

  DeviceListWidget panel(options());
  state().isLoading.set(true);
  views_test::shoot(panel, {340, 480}, "device_list_loading");
  state().isLoading.set(false);
  views_test::shoot(panel, {340, 480}, "device_list_empty");
  showEntries({makeEntry(cam), makeEntry(sim), nvr, makeEntry(off)}, 0);
  QCoreApplication::processEvents();
  auto* hovered = qobject_cast<HoverListItem*>(panel.rows()->rowSlots()[1]->row());
  ASSERT_NE(hovered, nullptr);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(hovered, &enter);
  EXPECT_TRUE(hovered->isHovered());
  views_test::shoot(panel, {340, 480}, "device_list_filled_hovered");
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(hovered, &leave);
  EXPECT_FALSE(hovered->isHovered());
}

}  // namespace
}  // namespace widgets::device_list_widget_test
