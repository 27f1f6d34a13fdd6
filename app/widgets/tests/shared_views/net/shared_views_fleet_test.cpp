// The shared views with a real fleet: the account's list from cloudsim, three cameras
// and an NVR in camsim. The device list in the resizable side panel at three widths; the
// record calendar marked from the cameras' card days (the device-list controller's
// listDates after updateRecordTypeSearchDate) and a folder of cached recordings; the
// device log dialog fed with what camsim's LAN search answers. Screenshots in the light
// and the dark theme.
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "core/coro.h"
#include "core/day_text.h"
#include "core/kv_store.h"
#include "core/navigator.h"
#include "device/lan_search/device_search.h"
#include "model/pc_utils/device_desktop_model.h"
#include "net/cloud_fleet_world.h"
#include "shell/brand/app_theme_controller.h"
#include "widget_grab.h"
#include "widgets/calendar/custom_calendar.h"
#include "widgets/controls/resizable_right_side_panel.h"
#include "widgets/device_list/views/device_list_widget.h"
#include "widgets/device_list/views/device_network_mode_icon.h"
#include "widgets/device_list/views/hover_list_item.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/management/app_add_device_state.h"
#include "widgets/management/device_log_dialog.h"
#include "widgets/message_dialog/message_dialog.h"

using namespace std::chrono_literals;

namespace widgets::testing {
namespace {

// One table, cameras(), feeds both simulators and most of the expected values: the cloud account
// lists the cameras, camsim plays them with the same ids and passwords, and the tests compare
// widget state with the same rows. The suite starts the two simulators once, and each test then
// sets the clock to noon on 16 December 2026 and puts its own controller through loadFleet(). For
// each theme a test calls useTheme(), builds a window, shows it, lets it settle() and only then
// reads state and grabs a picture. The theme has to come first because themedWindow() copies its
// colours into the palette when the window is built.
constexpr const char* kFleetNvr = "SVWN01";

// One row of the fleet. The days are picked so that the calendar meets each kind of mark: card and
// cache on the same day (Porch, 5 December), card only (Garden, 5 December) and cache only
// (Driveway, 10 December). Changing a day here also changes what the fixed day, month and id
// checks in the calendar test should find.
struct Camera {
  const char* id;
  const char* name;
  std::vector<const char*> cardDays;    // eight-digit days with card recordings
  std::vector<const char*> cachedDays;  // days with recordings cached on this computer
  QColor colour;
};

// The table is a function-local static, so it is built once and the references handed out stay
// valid for the whole run. Its order matters: it sets the order in the account's list, the LAN
// addresses and the order of ids within a day in byDay().
const std::vector<Camera>& cameras() {
  static const std::vector<Camera> kCameras = {
      {"SVWC01", "Porch", {"20261202", "20261205", "20261206"}, {"20261205"}, QColor(0xE5, 0x39, 0x35)},
      {"SVWC02", "Garden", {"20261205", "20261209"}, {"20261120"}, QColor(0x1E, 0x88, 0xE5)},
      {"SVWC03", "Driveway", {"20261128", "20261209", "20261214"}, {"20261210"}, QColor(0x43, 0xA0, 0x47)},
  };
  return kCameras;
}

// Newest first: the order in the list.
nlohmann::ordered_json fleetListed(const std::string& id, const std::string& name, const std::string& type, int order,
                                   const std::string& password) {
  // The date added falls by one day as the order grows: order 0 gives 2026-11-20, order 2 gives
  // 2026-11-18 and the NVR's order 9 gives 2026-11-11. The order must stay between 0 and 10, since
  // 11 would give the one-digit day "9" and break the two-digit date form.
  return CloudFleetTest::listedDevice(id, name, type, "2026-11-" + std::to_string(20 - order) + " 10:00:00", password);
}

// Replaces the default fixture's devices with this fleet and keeps the rest of that fixture. The
// wake-up answer carries a state for the three cameras but none for the NVR. The passwords written
// here have to match those in fleetCamsimFixture(), because the sessions opened from the account's
// list log in to the devices simulated there.
nlohmann::ordered_json fleetCloudFixture() {
  auto data = testsupport::CloudsimFixture::defaultFixture();
  data["devices"] = nlohmann::ordered_json::array();
  nlohmann::json states = nlohmann::json::array();
  for (size_t k = 0; k < cameras().size(); ++k) {
    const Camera& camera = cameras()[k];
    data["devices"].push_back(fleetListed(camera.id, camera.name, "IPC", static_cast<int>(k), "pw"));
    states.push_back({{"did", camera.id}, {"server", "wifi"}, {"node", 0}, {"status", "activation"}});
  }
  data["devices"].push_back(fleetListed(kFleetNvr, "Recorder", "NVR", 9, "pswrNvr1"));
  data["wakeup"] = CloudFleetTest::wakeupOf(states);
  return data;
}

nlohmann::json fleetCamsimFixture(const nlohmann::json&) {
  nlohmann::json devices = nlohmann::json::array();
  int address = 20;
  for (const Camera& camera : cameras()) {
    nlohmann::json files = nlohmann::json::array();
    for (const char* day : camera.cardDays)
      files.push_back({{"start", std::string(day) + "100000"}, {"type", 0}, {"frames", 15}, {"gop", 15}, {"duration_s", 1}});
    devices.push_back({{"id", camera.id},
                       {"password", "pw"},
                       {"status", {{"alias", camera.name}, {"sys_ver", "5.2.1"}}},
                       {"card", {{"files", files}}},
                       {"lan", {{"address", "192.168.1." + std::to_string(address++)}}}});
  }
  devices.push_back({{"id", kFleetNvr},
                     {"kind", "nvr"},
                     {"password", "pswrNvr1"},
                     {"channel_count", 2},
                     {"status", {{"alias", "Recorder"}}},
                     {"lan", {{"address", "192.168.1.30"}}}});
  return {{"devices", devices}};
}

std::vector<std::string> ids(const std::vector<DeviceMark>& marks) {
  std::vector<std::string> out;
  for (const auto& mark : marks) out.push_back(mark.id);
  return out;
}

// Day key → device ids, from the controller's device id → eight-digit days.
RecordDayMap byDay(const DayTextMap& byDevice) {
  RecordDayMap days;
  for (const Camera& camera : cameras()) {
    const auto found = byDevice.find(camera.id);
    if (found == byDevice.end()) continue;
    for (const std::string& text : found->second)
      if (const auto day = core::dateOfDayText(text)) days[_keyOf(*day)].push_back(camera.id);
  }
  return days;
}

class SharedViewsFleetTest : public CloudFleetTest {
 protected:
  static void SetUpTestSuite() { startFleet(fleetCloudFixture(), fleetCamsimFixture); }
  static void TearDownTestSuite() { stopFleet(); }
  void SetUp() override {
    setUpFleet({"SVWC", "SVWN"}, QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::LocalTime));
    locator_->put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
  }

  // Call this before building a window or widget for the theme, since colours read from
  // currentTheme() at build time are those of the theme set last.
  void useTheme(shell::AppThemeMode mode) {
    ASSERT_TRUE(locator_->find<shell::AppThemeController>().setThemeMode(mode));
  }
  static QString themed(const std::string& name, shell::AppThemeMode mode) {
    return QString::fromStdString(name) + (mode == shell::AppThemeMode::dark ? "_dark" : "_light");
  }
  // A window in the theme's page background.
  static std::unique_ptr<QWidget> themedWindow(QSize size) {
    auto window = std::make_unique<QWidget>();
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colourOf(currentTheme().scaffoldBackground));
    palette.setColor(QPalette::WindowText, colourOf(currentTheme().onSurface));
    window->setPalette(palette);
    window->resize(size);
    return window;
  }
  // The account's list loaded and every camera connected.
  AppDeviceLogic& loadFleet() {
    auto& logic = putLogic();
    EXPECT_TRUE(finished(logic.loadDevices(true)));
    EXPECT_TRUE(waitFor(
        [&] {
          for (const Camera& camera : cameras())
            if (!model(camera.id) || model(camera.id)->connectState.value() != model::DeviceConnectState::connected)
              return false;
          return true;
        },
        30000))
        << "the cameras did not connect";
    return logic;
  }
  // Alternates event processing with small steps of the test clock, 5 times 20 ms or 100 ms in
  // all. Queued events and timers on that clock can set each other off, so one pass over either
  // alone could leave a widget half updated.
  void settle() {
    for (int k = 0; k < 5; ++k) {
      QCoreApplication::processEvents();
      clock_.advance(20ms);
    }
  }
};

// Builds a row from the values the model holds at this moment: the labels are plain text and do
// not follow later changes. The text column has the stretch factor 1, which pushes the network
// icon to the right edge.
QWidget* deviceRow(const AppDeviceLogic& logic, const DeviceListWidget::Entry& entry) {
  const auto model = entry->ownDeviceModel();
  auto* row = new QWidget;
  row->setFixedHeight(64);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(16, 8, 12, 8);
  auto* texts = new QVBoxLayout;
  auto* name = new QLabel(QString::fromStdString(model->name.value()));
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  texts->addWidget(name);
  texts->addWidget(new QLabel(QString::fromStdString(
      logic.getDeviceStatusText(model->onLineStatus.value(), model->connectState.value()))));
  layout->addLayout(texts, 1);
  layout->addWidget(new DeviceNetworkModeIcon(model, {.isNvrHost = entry->isNvr}));
  return new HoverListItem(row);
}

TEST_F(SharedViewsFleetTest, TheSidePanelHoldsTheFleetsListAtItsStoredWidths) {
  auto& logic = loadFleet();
  const QString boxPath = cache_.filePath("RUVAppSettings.sqlite");
  auto box = core::KvStore::open(boxPath.toStdString());
  ASSERT_TRUE(box);
  for (const shell::AppThemeMode mode : {shell::AppThemeMode::light, shell::AppThemeMode::dark}) {
    useTheme(mode);
    for (const int width : {320, 600, 900}) {
      // The width is stored before the panel is built, so the panel finds it when it starts. The
      // default of 500 set below is none of the three widths, so a panel that ignored the stored
      // value would fail the width check.
      ASSERT_TRUE(box->set("AppLocalPlayDeviceListWidth", double(width)));
      // At 1500 pixels the window has room for the widest panel: 900 for the list leaves 600 for
      // the video label, which has the stretch and takes what remains. A window narrower than the
      // panel would test the layout's squeezing instead of the stored width.
      auto window = themedWindow(QSize(1500, 760));
      auto* row = new QHBoxLayout(window.get());
      row->setContentsMargins(0, 0, 0, 0);
      row->setSpacing(0);
      auto* video = new QLabel(QStringLiteral("video panel"));
      video->setAlignment(Qt::AlignCenter);
      row->addWidget(video, 1);
      DeviceListWidget::Options options;
      options.controller = &logic;
      options.itemBuilder = [&logic](const DeviceListWidget::Entry& entry, bool, int) { return deviceRow(logic, entry); };
      ResizableRightSidePanel::Options panelOptions;
      panelOptions.storageKey = "AppLocalPlayDeviceListWidth";
      panelOptions.defaultWidth = 500;
      // The panel receives a plain pointer to the settings store. The store is declared outside
      // the loops and the window inside them, so each panel is destroyed before the store it
      // points to.
      panelOptions.settingsBox = box.get();
      auto* panel = new ResizableRightSidePanel(panelOptions, new DeviceListWidget(options));
      row->addWidget(panel);
      window->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
      settle();
      EXPECT_EQ(panel->width(), width);
      auto* list = panel->findChild<DeviceListWidget*>();
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->listArea(), DeviceListWidget::ListArea::rows);
      const QString name = themed("side_panel_" + std::to_string(width), mode);
      EXPECT_FALSE(testsupport::grabWidgetPng(window.get(), name).isEmpty());
    }
  }
}

TEST_F(SharedViewsFleetTest, TheCalendarMarksTheCardDaysOfThreeCamerasAndTheirCachedDays) {
  auto& logic = loadFleet();
  QTemporaryDir folder;
  for (const Camera& camera : cameras()) {
    for (const char* day : camera.cachedDays) {
      // Lays a cached recording out as camera id, day, file, for example
      // SVWC01/20261205/20261205100000_1.mp4.kq. The content is a placeholder and cannot be
      // played, because the test looks only at which days have files.
      const QString path = QDir(folder.path()).filePath(QString("%1/%2").arg(camera.id, day));
      ASSERT_TRUE(QDir().mkpath(path));
      QFile file(QDir(path).filePath(QString::fromLatin1(day) + "100000_1.mp4.kq"));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("cached");
    }
  }
  // The signed-in user's cache folder of card recordings, as the player lays it out.
  logic.state().currentUserRecordDir = folder.path().toStdString();
  for (const Camera& camera : cameras()) {
    ASSERT_TRUE(finished(logic.updateRecordTypeSearchDate(camera.id)));
    // Reads the cached days from the folder, so the files must be written and currentUserRecordDir
    // set before this call. The card days of the line above come from the connected camera
    // instead, which is why loadFleet() has to come first.
    ASSERT_TRUE(finished(logic.updateLocalRecordTypeSearchDate(camera.id, false)));
  }
  for (const Camera& camera : cameras()) {
    std::vector<std::string> expected(camera.cardDays.begin(), camera.cardDays.end());
    // The comparison is sensitive to order and to duplicates: the controller's list has to hold
    // each card day once, in the order of the table.
    EXPECT_EQ(logic.state().listDates[camera.id], expected) << camera.id;
  }

  CustomCalendarArgs args;
  args.lastDate = clock_.now();
  // Opens the range 365 days back from the test clock, about 16 December 2025, so that November
  // and December 2026 both lie inside it.
  args.firstDate = args.lastDate.addSecs(-365 * 86400);
  args.initialDate = QDateTime(QDate(2026, 12, 5), QTime(0, 0), Qt::LocalTime);
  args.onDateTimeChanged = [](const QDateTime&) {};
  args.dateToDeviceMap = byDay(logic.state().listDates);
  args.dateToDeviceMapLocal = byDay(logic.state().listDatesLocal);
  args.getDeviceColor = [](const std::string& id) {
    for (const Camera& camera : cameras())
      if (id == camera.id) return camera.colour;
    return QColor(Qt::gray);
  };
  for (const shell::AppThemeMode mode : {shell::AppThemeMode::light, shell::AppThemeMode::dark}) {
    useTheme(mode);
    auto window = themedWindow(QSize(360, 300));
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(8, 8, 8, 8);
    auto* calendar = new CustomCalendar(args);
    column->addWidget(calendar);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
    // Porch on the 5th: a split mark (card and cache); Garden there from its card only.
    const auto& fifth = calendar->dayCell(5)->look().marks;
    ASSERT_EQ(fifth.size(), 2u);
    EXPECT_EQ(fifth[0].id, "SVWC01");
    EXPECT_EQ(fifth[0].kind, MarkKind::both);
    EXPECT_EQ(fifth[1].kind, MarkKind::remote);
    // Driveway has a cached file for the 10th but no card recording that day, so the mark is local
    // and the day can still be clicked. No camera has anything on the 11th, which is therefore not
    // clickable although it lies within the range.
    EXPECT_EQ(calendar->dayCell(10)->look().marks.front().kind, MarkKind::local);
    EXPECT_TRUE(calendar->dayCell(10)->look().clickable);
    EXPECT_FALSE(calendar->dayCell(11)->look().clickable);
    EXPECT_FALSE(testsupport::grabWidgetPng(window.get(), themed("calendar_days", mode)).isEmpty());
    calendar->_toggleUpLevel();
    // The change of view is animated on the test clock, so the clock is moved by the whole
    // transition before the cells of the new level are read.
    clock_.advance(CustomCalendar::kViewTransition);
    settle();
    // Month cells count from zero, so index 10 is November. Garden stands before Driveway in the
    // table, yet Driveway is expected first: ids with card days come ahead of those that have only
    // cached ones.
    EXPECT_EQ(ids(calendar->cells()[10]->look().marks), (std::vector<std::string>{"SVWC03", "SVWC02"}))
        << "November: Driveway's card day, then Garden's cached one";
    // The cameras have 3, 2 and 2 card days in December, seven in all, but a month shows one mark
    // for each camera and not one for each day.
    EXPECT_EQ(calendar->cells()[11]->look().marks.size(), 3u);
    EXPECT_FALSE(testsupport::grabWidgetPng(window.get(), themed("calendar_months", mode)).isEmpty());
    calendar->_toggleUpLevel();
    clock_.advance(CustomCalendar::kViewTransition);
    settle();
    EXPECT_EQ(calendar->titleText(), "2016 - 2027");
    // The page of years starts at 2016, so 2026 is the cell at index 10.
    EXPECT_TRUE(calendar->cells()[2026 - 2016]->look().clickable);
    EXPECT_FALSE(testsupport::grabWidgetPng(window.get(), themed("calendar_years", mode)).isEmpty());
  }
}

TEST_F(SharedViewsFleetTest, TheLogDialogShowsWhatTheLanSearchFound) {
  const device::LanSearchSettings saved = device::LanSearchSettings::current();
  // Points the search at camsim on the local host instead of the real network. Bind port 0 lets
  // the system choose a free port. These settings are shared by the process, so the saved copy is
  // put back once the search has ended.
  device::LanSearchSettings::current().probeHost = "127.0.0.1";
  device::LanSearchSettings::current().probePort = cam_->lanPort();
  device::LanSearchSettings::current().bindPort = 0;
  std::vector<device::SearchResult> found;
  auto socket = device::DeviceSearch::searchCamera([&found](const device::SearchResult& result) {
    // A device may answer more than one probe, so repeats are dropped. The wait for four results
    // then really means the three cameras and the NVR.
    if (std::find(found.begin(), found.end(), result) == found.end()) found.push_back(result);
  });
  ASSERT_TRUE(socket) << socket.errorMessage;
  ASSERT_TRUE(QTest::qWaitFor([&] { return found.size() >= 4; }, 20000));
  (*socket.value)->close();
  device::LanSearchSettings::current() = saved;
  // Answers arrive in no fixed order. Sorting by id after the socket is closed gives the log the
  // same order in each run, with the NVR last.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.deviceId < b.deviceId; });

  // What the page writes while it adds them: the NVR's binding is refused.
  AppAddDeviceState::DeviceList accountDevices;
  AppAddDeviceState state(accountDevices);
  state.isAddingDevices.set(true);
  for (const device::SearchResult& result : found) {
    state.deviceLogs.add(DeviceLogEntry(result.deviceId, result.deviceName, "开始处理设备...", true));
    clock_.advance(1500ms);
    if (result.isNvr()) {
      state.deviceLogs.add(DeviceLogEntry(result.deviceId, result.deviceName, "设备已被其他账号绑定", false));
      state.failedDevices.add({result.deviceId, result.deviceName, "设备已被其他账号绑定"});
    } else {
      state.deviceLogs.add(DeviceLogEntry(result.deviceId, result.deviceName, "添加成功", true));
      state.successDevices.add({result.deviceId, result.deviceName, ""});
    }
  }
  for (const shell::AppThemeMode mode : {shell::AppThemeMode::light, shell::AppThemeMode::dark}) {
    useTheme(mode);
    auto window = themedWindow(QSize(1000, 760));
    auto* column = new QVBoxLayout(window.get());
    auto* navigator = new core::Navigator(core::RouteTable{{"/page", [] { return new QLabel(QStringLiteral("添加设备")); }}},
                                          window.get());
    column->addWidget(navigator);
    navigator->pushNamed("/page");
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // One state serves both theme passes, and the first pass leaves the results showing. This
    // reset, together with isAddingDevices going back to true at the end of the loop, makes the
    // dark pass start from the same point as the light one.
    state.isShowingResults.set(false);
    QPointer<MessageDialog> layer;
    // The dialog gets pointers into state, which outlives it. The close callback captures the
    // QPointer by reference because the dialog exists only after openDeviceLogDialog() returns,
    // and the pointer turns null by itself if the dialog is destroyed.
    DeviceLogDialogArgs args{&state.deviceLogs,     &state.isAddingDevices, [&layer] { if (layer) layer->accept(); },
                             [] {},                  &state.successDevices,  &state.failedDevices,
                             &state.isShowingResults};
    layer = openDeviceLogDialog(navigator, args);
    ASSERT_NE(layer, nullptr);
    settle();
    auto* dialog = layer->findChild<DeviceLogDialog*>();
    ASSERT_NE(dialog, nullptr);
    QStringList titles;
    for (auto* title : dialog->findChildren<QLabel*>("logEntryTitle")) titles << title->text();
    EXPECT_TRUE(titles.contains("Porch (SVWC01)")) << titles.join(", ").toStdString();
    EXPECT_TRUE(titles.contains("Recorder (SVWN01)"));
    EXPECT_TRUE(dialog->resultButton()->isVisible()) << "a failure is offered while adding";
    EXPECT_FALSE(testsupport::grabWidgetPng(window.get(), themed("device_log_view", mode)).isEmpty());
    state.isAddingDevices.set(false);
    state.isShowingResults.set(true);
    settle();
    EXPECT_FALSE(testsupport::grabWidgetPng(window.get(), themed("device_log_results", mode)).isEmpty());
    // Launched and not awaited, so that the test can take its picture while the detail list is
    // open. The list lies above the log dialog, so it is popped first and the dialog accepted
    // after it.
    core::launch(dialog->_showDeviceDetailDialog(false), "details");
    settle();
    EXPECT_FALSE(testsupport::grabWidgetPng(window.get(), themed("device_log_failures", mode)).isEmpty());
    state.isAddingDevices.set(true);
    navigator->pop();  // the detail list
    layer->accept();
    settle();
  }
}

}  // namespace
}  // namespace widgets::testing
