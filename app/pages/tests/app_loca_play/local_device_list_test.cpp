// The device-recording device list: the rules of its cards and channel rows as a table,
// and the pane over a real controller: an unfolded NVR's channel rows (an NVR that is
// not connected, ids its channel records hide), the camera's cover, the calendar docked
// and floating, and screenshots of them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "local_list_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_enums.h"
#include "pages/app_loca_play/local_device_list/local_channel_row.h"
#include "pages/app_loca_play/local_device_list/local_date_header.h"
#include "pages/app_loca_play/local_device_list/local_device_list.h"
#include "pages/app_loca_play/local_device_list/local_device_row.h"
#include "pages/app_loca_play/local_device_list/local_device_row_rules.h"
#include "pages/app_loca_play/local_device_list/local_file_list_slide_panel.h"
#include "pages/app_video_preview/views/right/live_cover_picture.h"
#include "translations/tr.h"
#include "widget_grab.h"
#include "widgets/file_panel/replay_timeline_file_list_panel.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace {

using model::DeviceConnectState;
using model::DeviceOnLineState;
using testworld::kDay;

// Runs each table row through deviceRowFacts and then feeds the resulting facts to deviceRowMenu,
// so the card's state and its menu are checked as one chain. In the table a recording state of 1
// disables the card, while 2 and 3 enable it even without a connection. The menu is hidden in the
// rows that are on line but not connected; "connecting, not on line" has it back.
TEST(LocalDeviceRowRulesTest, CardsFollowTheirRecordingStateAndConnection) {
  struct Row {
    const char* what;
    // Filled positionally in the table, so the order of DeviceRowInputs' members matters:
    // reordering them would shift the flags without a compile error where the types still fit.
    local_play::DeviceRowInputs in;
    bool enabled;
    bool showsMenu;
    bool selected;
  };
  const Row rows[] = {
      {"no recordings", {false, false, 1, DeviceConnectState::connected, DeviceOnLineState::online}, false, true, false},
      {"recordings", {false, true, 2, DeviceConnectState::connected, DeviceOnLineState::online}, true, true, true},
      {"only cached", {false, false, 3, DeviceConnectState::disconnect, DeviceOnLineState::offline}, true, true, false},
      {"on line, not connected", {false, false, 2, DeviceConnectState::disconnect, DeviceOnLineState::online}, true,
       false, false},
      {"connecting", {false, false, 2, DeviceConnectState::connecting, DeviceOnLineState::online}, true, false, false},
      {"connecting, not on line", {false, false, 2, DeviceConnectState::connecting, DeviceOnLineState::offline}, true,
       true, false},
      {"an NVR host is never selected", {true, true, 2, DeviceConnectState::connected, DeviceOnLineState::online}, true,
       true, false},
  };
  for (const Row& row : rows) {
    // The checks below are EXPECTs and carry on after a failure, so this label is what tells which
    // table row a message belongs to.
    SCOPED_TRACE(row.what);
    const auto facts = local_play::deviceRowFacts(row.in);
    EXPECT_EQ(facts.enabled, row.enabled);
    EXPECT_EQ(facts.showsMenu, row.showsMenu);
    EXPECT_EQ(facts.selected, row.selected);
    const auto menu = local_play::deviceRowMenu(facts, row.in.isNvrHost);
    // Menu entries are addressed by position. Entry 0 disappears for an NVR host, entry 1 is
    // enabled just for a selected, enabled card that is no host (here the "recordings" row alone),
    // and entry 2 stays enabled even on a disabled card.
    EXPECT_EQ(menu[0].shown, !row.in.isNvrHost);
    EXPECT_EQ(menu[1].enabled, row.enabled && row.selected && !row.in.isNvrHost);
    EXPECT_TRUE(menu[2].enabled);
  }
}

// Covers the channel row's texts, its play button and the parsing of its index. Status and id vary
// independently: a channel can be on line and still show no id, or be off line and keep it.
TEST(LocalDeviceRowRulesTest, ChannelStatusAndId) {
  struct Row {
    const char* what;
    DeviceOnLineState online;
    const char* offlineTime;
    bool hostConnected;
    // Protocols 1 and 2 hide the id, 0 keeps it, and so does an absent protocol, as the "asleep"
    // row shows.
    std::optional<int64_t> protocol;
    const char* channelId;
    QString status;
    bool offline;
    // The id is shown without its channel suffix: "CAMX_1" gives "CAMX". "NVR1_3" would give
    // "NVR1", which is the host's own id, so the text is empty instead.
    QString id;
  };
  // The colon is the full-width one, joined outside the translated key; an ASCII colon here would
  // fail the comparison.
  const QString offlineAt = shell::trKey("离线时间") + QStringLiteral("：") + QStringLiteral("2024-03-05 09:00");
  const Row rows[] = {
      {"on line", DeviceOnLineState::online, "", true, 0, "CAMX_1", shell::trKey("在线"), false, "CAMX"},
      {"host not connected", DeviceOnLineState::online, "", false, 0, "CAMX", shell::trKey("离线"), true, "CAMX"},
      {"off line", DeviceOnLineState::offline, "", true, 0, "CAMX", shell::trKey("离线"), true, "CAMX"},
      {"off line since", DeviceOnLineState::offline, "2024-03-05 09:00", true, 0, "CAMX", offlineAt, true, "CAMX"},
      {"asleep", DeviceOnLineState::sleep, "", true, std::nullopt, "CAMX", shell::trKey("睡眠"), false, "CAMX"},
      {"not added", DeviceOnLineState::none, "", true, 0, "CAMX", shell::trKey("未添加"), false, ""},
      {"protocol 1", DeviceOnLineState::online, "", true, 1, "CAMX", shell::trKey("在线"), false, ""},
      {"protocol 2", DeviceOnLineState::online, "", true, 2, "CAMX", shell::trKey("在线"), false, ""},
      {"the host's own id", DeviceOnLineState::online, "", true, 0, "NVR1_3", shell::trKey("在线"), false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    local_play::ChannelRowInputs in;
    in.channelId = row.channelId;
    // The same host for all rows; just the last one has a channel id that starts with it.
    in.hostId = "NVR1";
    in.online = row.online;
    in.offlineTime = row.offlineTime;
    // A host that is not connected overrides the channel's own on-line state, so that row expects
    // the off-line text even though its channel reports online.
    in.hostConnected = row.hostConnected;
    in.protocol = row.protocol;
    const auto facts = local_play::channelRowFacts(in);
    EXPECT_EQ(facts.statusText, row.status);
    EXPECT_EQ(facts.offline, row.offline);
    EXPECT_EQ(facts.idText, row.id);
  }
  // The play button's tooltip only while the channel is selected.
  local_play::ChannelRowInputs in;
  // The same inputs are changed step by step from here, so each expectation builds on the flags
  // set before it: recording state 2 makes the channel pickable, but the tooltip stays empty until
  // it is selected.
  in.recordingState = 2;
  EXPECT_TRUE(local_play::channelRowFacts(in).pickable);
  EXPECT_TRUE(local_play::channelRowFacts(in).playTooltip.isEmpty());
  in.selected = true;
  EXPECT_EQ(local_play::channelRowFacts(in).playTooltip, shell::trKey("播放"));
  in.playing = true;
  EXPECT_EQ(local_play::channelRowFacts(in).playTooltip, shell::trKey("停止"));
  // State 1 takes pickable away although the channel is still marked as selected and playing.
  in.recordingState = 1;
  EXPECT_FALSE(local_play::channelRowFacts(in).pickable);

  // The index is the number after the underscore. A suffix that is no number and an id without a
  // suffix both fall back to 0, which is also the index of a real first channel, so 0 alone does
  // not prove that the id was well formed.
  EXPECT_EQ(local_play::channelIndexOf("NVR1_3"), 3);
  EXPECT_EQ(local_play::channelIndexOf("NVR1_x"), 0);
  EXPECT_EQ(local_play::channelIndexOf("NVR1"), 0);
}

// An absent folder and an empty one both yield no file, as does an id with path parts in it.
// Otherwise the name is the folder, "local_", the id and ".jpg".
TEST(LocalDeviceRowRulesTest, TheCoverNeedsAFolderAndAPlainId) {
  EXPECT_EQ(local_play::localRowCoverFile(std::nullopt, "CAM1"), std::nullopt);
  EXPECT_EQ(local_play::localRowCoverFile(std::string(), "CAM1"), std::nullopt);
  EXPECT_EQ(local_play::localRowCoverFile(std::string("/covers"), "../CAM1"), std::nullopt);
  EXPECT_EQ(local_play::localRowCoverFile(std::string("/covers"), "CAM1"), QStringLiteral("/covers/local_CAM1.jpg"));
}

// The pane in a window of its own over the world's controller.
class LocalDeviceListViewTest : public testworld::LocalListWorld {
 protected:
  // Sets a cover folder path but does not create the folder; a test that wants a picture makes it
  // itself. The returned entry can still be adjusted before show().
  std::shared_ptr<model::DeviceDesktop> listed(const std::shared_ptr<model::DeviceModel>& device, bool nvr = false) {
    auto desktop = std::make_shared<model::DeviceDesktop>(device);
    desktop->isNvr = nvr;
    desktop->coverDirLive = (dir_.path() + "/covers").toStdString();
    entries_.push_back(desktop);
    return desktop;
  }
  // A channel of NVR1 in the device store: its model is the camera behind it.
  std::shared_ptr<model::DeviceModel> storeChannel(int index, const std::string& cameraId, DeviceOnLineState online) {
    auto model = std::make_shared<model::DeviceModel>(cameraId, nvrEntry_);
    model->nvrId = "NVR1_" + std::to_string(index);
    model->name.set("Ch" + std::to_string(index + 1));
    model->connectState.set(DeviceConnectState::connected);
    model->onLineStatus.set(online);
    storeChannels_.push_back(model);
    // The host's list and the store share one model, so a value set on it later, such as the
    // off-line time, reaches both.
    if (!entries_.empty() && entries_.back()->isNvr) entries_.back()->nvrList[static_cast<size_t>(index)] = model;
    return model;
  }
  // The store's channels and both device lists are filled before the pane is constructed, so its
  // first build already finds them.
  LocalDeviceList& show() {
    stores::DeviceManager::getInstance().addDeviceModelMap("NVR1", storeChannels_);
    auto& logic = core::Locator::global().find<widgets::AppDeviceLogic>();
    logic.state().desktopDevices.assign(entries_);
    logic.state().filteredDevices.assign(entries_);
    list_ = std::make_unique<LocalDeviceList>(logic);
    list_->resize(480, 900);
    list_->show();
    settle();
    return *list_;
  }
  // Events, and the fake clock through any animation.
  void settle() {
    for (int i = 0; i < 12; ++i) {
      QCoreApplication::processEvents();
      clock_.advance(std::chrono::milliseconds(100));
      QCoreApplication::processEvents();
    }
  }
  // Finds the card by its object name, which is the bare device id; null when the pane has no such
  // card.
  LocalDeviceRow* row(const std::string& id) { return list_->findChild<LocalDeviceRow*>(QString::fromStdString(id)); }
  // The key is the channel's "NVR1_<index>" id, not the id of the camera behind it.
  LocalChannelRow* channelRow(const std::string& key) {
    return list_->findChild<LocalChannelRow*>(QStringLiteral("localChannelRow_") + QString::fromStdString(key));
  }
  // Checks that a picture was produced, not what it looks like; nothing is compared with a
  // reference image.
  void shoot(const QString& name) { EXPECT_FALSE(testsupport::grabWidgetPng(list_.get(), name).isEmpty()); }
  // Destroys the pane first, while the entries, the store's models and the base fixture it works
  // on are still alive.
  ~LocalDeviceListViewTest() override { list_.reset(); }

  std::vector<std::shared_ptr<model::DeviceDesktop>> entries_;
  stores::DeviceList::ChannelModels storeChannels_;
  std::unique_ptr<LocalDeviceList> list_;
};

TEST_F(LocalDeviceListViewTest, AnUnfoldedNvrShowsItsChannelRows) {
  camera_->name.set("Front door");
  camera_->connectState.set(DeviceConnectState::connected);
  auto nvr = std::make_shared<model::DeviceModel>("NVR1", nvrEntry_);
  nvr->name.set("Recorder");
  nvr->connectState.set(DeviceConnectState::connected);
  // The record's key is the channel index as text, so protocol 2 applies to "NVR1_1" (YARDCAM),
  // and the other two channels have no record.
  nvr->nvrListInfoMap.put("1", model::NvrListInfoModel{.protocol = 2});
  listed(camera_);
  auto host = listed(nvr, true);
  // Unfolded before show(), so that the channel rows are there from the first layout.
  host->isNvrRecordListFold.set(false);
  storeChannel(0, "GATECAM", DeviceOnLineState::online);
  storeChannel(1, "YARDCAM", DeviceOnLineState::online);
  auto offline = storeChannel(2, "HALLCAM", DeviceOnLineState::offline);
  offline->devOfflineTime.set("2024-03-05 09:00");
  // The camera's cover, in its cover folder under the replay cover's name.
  ASSERT_TRUE(QDir().mkpath(dir_.path() + "/covers"));
  // The name has to match what localRowCoverFile builds for CAM1, and the file has to exist before
  // the pane is shown and the cover is checked.
  QImage picture(40, 40, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(dir_.path() + "/covers/local_CAM1.jpg"));
  auto& list = show();

  ASSERT_NE(row("CAM1"), nullptr);
  ASSERT_NE(row("CAM1")->cover(), nullptr);
  EXPECT_TRUE(row("CAM1")->cover()->hasPicture());
  ASSERT_NE(row("NVR1"), nullptr);
  // An NVR host has no check box, in line with the rule that a host is never selected.
  EXPECT_EQ(row("NVR1")->check(), nullptr);
  ASSERT_NE(row("NVR1")->foldButton(), nullptr);
  EXPECT_EQ(row("NVR1")->foldButton()->toolTip(), shell::trKey("折叠设备列表"));
  ASSERT_NE(row("NVR1")->channels(), nullptr);
  EXPECT_EQ(row("NVR1")->channels()->rows().size(), 3u);
  // The unfolded list writes its height back to the host's entry; folding at the end of this test
  // must bring the same value to 0.
  EXPECT_GT(host->nvrListHeightReplay.value(), 100.0);

  LocalChannelRow* gate = channelRow("NVR1_0");
  LocalChannelRow* yard = channelRow("NVR1_1");
  LocalChannelRow* hall = channelRow("NVR1_2");
  ASSERT_TRUE(gate && yard && hall);
  EXPECT_EQ(gate->facts().statusText, shell::trKey("在线"));
  EXPECT_EQ(gate->findChild<QLabel*>(QStringLiteral("channelId"))->text(), "GATECAM");
  EXPECT_NE(gate->findChild<QWidget*>(QStringLiteral("channelNetworkIcon")), nullptr);
  // Protocol 2: no id, and "复制ID" disabled.
  EXPECT_EQ(yard->findChild<QLabel*>(QStringLiteral("channelId")), nullptr);
  // Built without a parent, so the unique_ptr is what deletes the menu.
  std::unique_ptr<QMenu> yardMenu(yard->buildMenu(nullptr));
  EXPECT_FALSE(yardMenu->findChild<QAction*>(QStringLiteral("copyId"))->isEnabled());
  std::unique_ptr<QMenu> gateMenu(gate->buildMenu(nullptr));
  EXPECT_TRUE(gateMenu->findChild<QAction*>(QStringLiteral("copyId"))->isEnabled());
  // Off line since a time: the time, and no network or battery icons.
  EXPECT_EQ(hall->facts().statusText, shell::trKey("离线时间") + QStringLiteral("：2024-03-05 09:00"));
  EXPECT_EQ(hall->findChild<QWidget*>(QStringLiteral("channelNetworkIcon")), nullptr);
  EXPECT_EQ(hall->findChild<QWidget*>(QStringLiteral("channelBatteryIcon")), nullptr);
  // A click on a channel highlights it.
  QTest::mouseClick(gate, Qt::LeftButton, {}, QPoint(gate->width() / 2, 4));
  settle();
  EXPECT_EQ(host->deviceReplaySelectedNvrChannel.value(), 0);
  shoot(QStringLiteral("local_device_list_unfolded_nvr"));

  // The NVR drops its connection: every channel row says off line, without icons.
  nvr->connectState.set(DeviceConnectState::disconnect);
  settle();
  // Looked up again, because the earlier pointer would dangle if the change had rebuilt the rows.
  gate = channelRow("NVR1_0");
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->facts().statusText, shell::trKey("离线"));
  EXPECT_TRUE(gate->facts().offline);
  EXPECT_EQ(gate->findChild<QWidget*>(QStringLiteral("channelNetworkIcon")), nullptr);
  EXPECT_EQ(gate->findChild<QWidget*>(QStringLiteral("channelBatteryIcon")), nullptr);
  shoot(QStringLiteral("local_device_list_offline_channels"));

  // Folding closes the list over 600 ms and reports its height.
  host->isNvrRecordListFold.set(true);
  settle();
  EXPECT_EQ(host->nvrListHeightReplay.value(), 0.0);
  (void)list;
}

TEST_F(LocalDeviceListViewTest, WithoutACoverFolderNoPictureIsReadFromTheWorkingFolder) {
  // A picture under the cover's bare name in the working folder stays unread.
  struct WorkingFolder {
    // Reads the current folder when the object is created, which is before the switch below, and
    // the destructor puts it back even when an ASSERT leaves the test early.
    QString before = QDir::currentPath();
    ~WorkingFolder() { QDir::setCurrent(before); }
  } restore;
  ASSERT_TRUE(QDir::setCurrent(dir_.path()));
  QImage picture(40, 40, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(dir_.path() + "/local_CAM1.jpg"));
  // Takes away the folder that listed() has just set. A path built from no folder would be the
  // bare "local_CAM1.jpg", which the working folder now holds, so a picture on the card would show
  // that it was read from there.
  listed(camera_)->coverDirLive.reset();
  show();
  ASSERT_NE(row("CAM1"), nullptr);
  ASSERT_NE(row("CAM1")->cover(), nullptr);
  EXPECT_FALSE(row("CAM1")->cover()->hasPicture());
}

// Walks through floating, closed, docked, closed and no day in one pane; each part starts from the
// state the previous one left.
TEST_F(LocalDeviceListViewTest, TheCalendarDocksUnderTheDateRowOrFloatsBelowIt) {
  camera_->name.set("Front door");
  listed(camera_);
  controller_->state().selectDateTime.set(QDateTime(kDay, QTime(0, 0)));
  // The day keys carry no leading zeros ("2024-3-4"), unlike the label's "2024-03-05"; a padded
  // key would be a different entry.
  controller_->state().dateToDeviceMap.put("2024-3-4", {"CAM1"});
  controller_->state().dateToDeviceMapLocal.put("2024-3-1", {"CAM1"});
  auto& list = show();
  EXPECT_EQ(list.dateHeader()->dayLabel()->text(), "2024-03-05");

  // Floating (the start): shown 54 px below the top, over a catcher that closes it.
  controller_->toggleDatePicker();
  settle();
  ASSERT_TRUE(list.floatingCalendar()->isVisible());
  EXPECT_EQ(list.floatingCalendar()->y(), 54);
  // The catcher takes the area below the top 54 px: at the 480 by 900 that show() asks for, it is
  // 480 by 846.
  EXPECT_EQ(list.floatingCatcher()->geometry(), QRect(0, 54, list.width(), list.height() - 54));
  EXPECT_EQ(list.dateHeader()->dockedHolder()->height(), 0);
  shoot(QStringLiteral("local_calendar_floating"));
  // A press without a release is enough to close the calendar, and it goes through the controller:
  // showDatePicker turns false along with the widget.
  QTest::mousePress(list.floatingCatcher(), Qt::LeftButton, {}, QPoint(20, 700));
  settle();
  EXPECT_FALSE(controller_->showDatePicker.value());
  EXPECT_FALSE(list.floatingCalendar()->isVisible());

  // Docked: the holder grows to 300 and the list moves down; no catcher.
  controller_->toggleCalendarFloating();
  controller_->toggleDatePicker();
  settle();
  EXPECT_EQ(list.dateHeader()->dockedHolder()->height(), 300);
  EXPECT_FALSE(list.floatingCatcher()->isVisible());
  EXPECT_EQ(list.dateHeader()->pinButton()->toolTip(), shell::trKey("悬浮日期选择器"));
  EXPECT_EQ(list.dateHeader()->openButton()->toolTip(), shell::trKey("隐藏日期选择器"));
  shoot(QStringLiteral("local_calendar_docked"));
  controller_->toggleDatePicker();
  settle();
  EXPECT_EQ(list.dateHeader()->dockedHolder()->height(), 0);

  // Without a day the date row asks for one.
  controller_->state().selectDateTime.set(std::nullopt);
  settle();
  EXPECT_EQ(list.dateHeader()->dayLabel()->text(), shell::trKey("选择回放日期"));
}

// panelRight is the panel's offset from rest: the pane's full width puts it outside, 0 covers the
// pane. The panel's x and the dimming both follow it.
TEST_F(LocalDeviceListViewTest, TheSlidePanelShowsTheItemsFilesOverTheDimmedList) {
  camera_->name.set("Front door");
  listed(camera_);
  controller_->state().selectDateTime.set(QDateTime(kDay, QTime(0, 0)));
  auto& list = show();
  EXPECT_FALSE(list.slidePanel()->isVisible());
  EXPECT_FALSE(list.dimming()->isVisible());

  // What opening leaves once it slid in: the panel at rest over the whole pane.
  controller_->panelDevice.set(camera_);
  // Set before the panel is switched on, so that it starts outside the pane and not at rest.
  controller_->panelRight.set(list.width());
  controller_->showFileListPanel.set(true);
  settle();
  controller_->panelRight.set(0.0);
  settle();
  ASSERT_TRUE(list.slidePanel()->isVisible());
  EXPECT_EQ(list.slidePanel()->geometry(), list.rect());
  EXPECT_EQ(list.slidePanel()->title()->toolTip(), shell::trKey("文件列表") + QStringLiteral("(2024-03-05) - Front door"));
  ASSERT_NE(list.slidePanel()->filePanel(), nullptr);
  EXPECT_DOUBLE_EQ(list.dimming()->opacity(), 0.22);
  shoot(QStringLiteral("local_file_panel"));

  // Half out: half as dark.
  controller_->panelRight.set(list.width() / 2.0);
  settle();
  // The dimming falls in step with the offset: 0.22 * (1 - 240 / 480) = 0.11 for a pane 480 px
  // wide. The tolerance absorbs floating-point rounding.
  EXPECT_NEAR(list.dimming()->opacity(), 0.11, 1e-9);
  EXPECT_EQ(list.slidePanel()->x(), list.width() / 2);
}

// A batch under way: the strip counts the done files of the batch and says what runs,
// the file in transfer shows its progress, and the panel's list stays readable.
TEST_F(LocalDeviceListViewTest, TheFilePanelDuringABatchShowsItsCountAndTheFileUnderWay) {
  camera_->name.set("Front door");
  listed(camera_);
  auto& state = controller_->state();
  state.selectDateTime.set(QDateTime(kDay, QTime(0, 0)));
  widgets::RecordFileList files;
  const char* names[] = {"20240305080000_000.mp4", "20240305083000_000.mp4", "20240305090000_013.mp4",
                         "20240305093000_000.mp4"};
  for (int i = 0; i < 4; ++i) {
    widgets::RecordFileTimeline file;
    // Seconds since midnight, matching the times in the names: i = 1 gives 28800 + 1800 = 30600,
    // which is 08:30, and the file ends at 30720.
    file.startTime = 8 * 3600 + i * 1800;
    file.endTime = file.startTime + 120;
    file.duration = 120;
    file.fileType = i == 2 ? 13 : 0;
    file.fileName = names[i];
    file.isDownload = i == 0;  // cached before the batch
    files.push_back(file);
  }
  auto& list = show();
  controller_->panelDevice.set(camera_);
  controller_->showFileListPanel.set(true);
  controller_->panelRight.set(0.0);
  settle();
  ASSERT_TRUE(list.slidePanel()->isVisible());
  // The day's files as a load leaves them.
  state.deviceLoadingStates.put("CAM1", false);
  state.timelineRecordings.put("CAM1", files);
  settle();

  // Three ticked, the first of them done, the second in transfer at 40 %.
  std::set<std::string> ticked;
  // Starts at 1 because file 0 was cached before the batch. A key joins device, name, start and
  // end, as in "CAM1|20240305083000_000.mp4|30600|30720", and has to match the panel's own format
  // exactly for the file to count as ticked.
  for (size_t i = 1; i < files.size(); ++i)
    ticked.insert("CAM1|" + files[i].fileName + "|" + std::to_string(files[i].startTime) + "|" +
                  std::to_string(files[i].endTime));
  state.localReplayCheckedFileKeys.set(ticked);
  files[1].isDownload = true;
  // Put again so that the changed flag of files[1] is published to the list.
  state.timelineRecordings.put("CAM1", files);
  state.currentDownloadFileName["CAM1"] = files[2].fileName;
  // Name, progress and bytes are kept per device, and the file in transfer is also entered in the
  // panel's own in-progress set below. All of it is in place before the batch flag goes up.
  state.currentDownloadProgress["CAM1"] = std::make_shared<core::Rx<double>>(0.4);
  state.currentDownloadBytes["CAM1"] = std::make_shared<core::Rx<int64_t>>(int64_t{2} << 20);
  controller_->panelControlState().cacheInProgressFilesByDevice["CAM1"].insert(files[2].fileName);
  state.localReplayBatchTotalCount.set(3);
  // Two files are downloaded by now, but file 0 is not part of the batch, so one is done and the
  // strip reads "1/3".
  state.localReplayBatchDoneCount.set(1);
  state.localReplayBatchCaching.set(true);
  settle();
  auto* count = list.slidePanel()->findChild<QLabel*>(QStringLiteral("batchCount"));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->text(), QStringLiteral("1/3"));
  auto* message = list.slidePanel()->findChild<QLabel*>(QStringLiteral("operationMessage"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->toolTip(), shell::trKey("缓存中"));
  shoot(QStringLiteral("local_file_panel_batch"));
  // Ends the batch and lets the pane react to that while it still exists, before the fixture takes
  // it down.
  state.localReplayBatchCaching.set(false);
  controller_->panelControlState().cacheInProgressFilesByDevice.clear();
  settle();
}

}  // namespace
}  // namespace pages
