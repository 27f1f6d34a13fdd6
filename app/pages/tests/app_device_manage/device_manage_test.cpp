// The device-management page over the device-list controller's world on the fake
// clock: the tab table, selection (connecting, waking an NVR channel, the loads, the
// selection token), the channel wake-up timer, deletion with its time limits, and the
// controller going away while it waits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "core/overlay_messages.h"
#include "device/global_data.h"
#include "device_manage_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "pages/app_device_manage/app_device_manage_config.h"
#include "pages/app_device_manage/device_delete_dialog.h"
#include "pages/app_device_manage/the_lift/the_lift.h"
#include "stores/device_manager.h"
#include "widgets/management/device_tabs.h"
#include "widgets/management/top_bar.h"

namespace pages::device_manage_test {
namespace {

using namespace std::chrono_literals;
using widgets::DeviceTab;

// Compares whole log entries, so "getCameraParams A" does not match an entry that merely begins
// with that text.
bool contains(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// The routes come from deviceTabs() while the titles come from getTitleList(), so checking both
// against one row shows when a title and the page beside it fall out of step.
std::vector<std::string> routesOf(const widgets::AppDeviceManageState& state) {
  std::vector<std::string> routes;
  for (const DeviceTab tab : widgets::deviceTabs(state)) routes.emplace_back(widgets::deviceTabRoute(tab));
  return routes;
}

TEST_F(DeviceManageTest, EachTitleNamesThePageBesideItForEveryKindOfSelection) {
  // The flags of one selection and the tabs expected for it. The two lists run in parallel:
  // titles[i] is the caption of the page at routes[i].
  struct Case {
    const char* what;
    bool nvr;
    bool channel;
    bool hostRecmode;
    bool notShowTF;
    bool lowPower;
    // An empty word means the model has no value set. A word of -1 alone adds no tab, as the first
    // row shows; together with lowPower it adds "工作模式", as the battery row shows.
    std::optional<int64_t> workWord;
    std::vector<std::string> titles;
    std::vector<std::string> routes;
  };
  // clang-format off
  const Case cases[] = {
      {"camera with a card", false, false, false, false, false, -1,
       {"常规设置", "健康", "监控功能", "TF卡录像"},
       {"/device_setting", "/device_health", "/device_monitor", "/device_tf_video"}},
      {"camera without a card page", false, false, false, true, false, std::nullopt,
       {"常规设置", "健康", "监控功能"}, {"/device_setting", "/device_health", "/device_monitor"}},
      {"battery camera whose working-mode word is -1", false, false, false, true, true, -1,
       {"常规设置", "健康", "监控功能", "工作模式"},
       {"/device_setting", "/device_health", "/device_monitor", "/device_work_mode"}},
      {"NVR itself", true, false, true, false, false, 0, {"常规设置"}, {"/device_setting"}},
      {"channel of a host with recording modes", true, true, true, false, false, std::nullopt,
       {"常规设置", "健康", "监控功能", "录像设置"},
       {"/device_setting", "/device_health", "/device_monitor", "/device_tf_video"}},
      {"channel of a host without them", true, true, false, false, false, std::nullopt,
       {"常规设置", "健康", "监控功能"}, {"/device_setting", "/device_health", "/device_monitor"}},
  };
  // clang-format on
  model::activePlayMode().set(model::DesktopPlayMode::deviceSetsMode);
  // The rows share the play mode set just above. The last two rows differ only in hostRecmode,
  // which adds "录像设置" on /device_tf_video for the channel.
  for (const Case& c : cases) {
    // The host is the listed device. hostRecmode is set here and not on the channel, because the
    // channel rows check that the tab table looks at the recorder for it.
    auto host = c.nvr ? nvr("H") : camera("H");
    host->isNvrSupportRecmode.set(c.hostRecmode);
    auto entry = std::make_shared<model::DeviceDesktop>(host);
    entry->isNvr = c.nvr;
    auto shown = host;
    // For a channel row the shown model moves from the host to channel 1, which is also marked as
    // selected in the entry. The card, battery and working-mode values below then land on the
    // channel instead of the recorder.
    if (c.channel) {
      shown = channel("H", 1);
      entry->nvrList[1] = shown;
      entry->deviceManageSelectedNvrChannel.set(1);
    }
    shown->notShowTF.set(c.notShowTF);
    shown->isSupportLowPower.set(c.lowPower);
    shown->supportWorkModeV2 = c.workWord;
    // The state is filled by hand, without a controller. isNvrChild has to agree with the channel
    // selected in the entry, as it does after a real selection.
    widgets::AppDeviceManageState state;
    state.isNvr = c.nvr;
    state.isNvrChild = c.channel;
    state.deviceModel.set(entry);
    EXPECT_EQ(widgets::getTitleList(state), c.titles) << c.what;
    EXPECT_EQ(routesOf(state), c.routes) << c.what;
  }
  // With no device in the state the table still yields one title, the general settings, although
  // the working-mode switch is on by default.
  widgets::AppDeviceManageState fresh;
  EXPECT_TRUE(fresh.power_enabled.value()) << "nothing turns the working-mode tab on";
  EXPECT_EQ(widgets::getTitleList(fresh), std::vector<std::string>{"常规设置"});
}

TEST_F(DeviceManageTest, SelectingACameraConnectsItThenLoadsWhatTheTabsNeed) {
  auto front = camera("A", "Front door");
  front->isSupport12Mode.set(true);
  provider_->intercomAnswer = false;
  // Camera B is listed only to give fetchSelected() a row that has to stay unselected.
  auto& page = makePage({front, camera("B")});
  auto* lift = view_->findChild<app_device_manage::TheLift*>();
  ASSERT_TRUE(lift);
  EXPECT_EQ(lift->body(), app_device_manage::TheLift::Body::placeholder);

  // select() asserts inside a helper, and a fatal failure there returns from the helper alone.
  // This wrapper stops the test as well.
  ASSERT_NO_FATAL_FAILURE(select("A"));
  advance(1s);
  const auto& state = page.state();
  EXPECT_EQ(state.selectedDeviceRevision.value(), 1);
  EXPECT_EQ(state.selectedDeviceIndex.value(), indexOf("A"));
  EXPECT_TRUE(contains(provider_->connectLog, "end A"));
  EXPECT_FALSE(state.currentIntercom.value()) << "the intercom value read for the selection";
  // A copy of the log taken here, so the positions compared below come from one fixed list.
  const auto calls = callsFor("A");
  for (const char* call : {"getCameraParams A", "getLedStatus A", "getServiceDevVer A", "get12HourMode A",
                           "getStatus A", "getStatusOther A", "getSupportMode A", "checkNewAIServiceSupport A"})
    EXPECT_TRUE(contains(calls, call)) << call;
  // Gives the position of the first match, or the list's size when the call is missing. A missing
  // right-hand call would therefore satisfy the comparisons below, which is why the presence of
  // each call is checked first.
  const auto at = [&](const char* call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
  // Four of the loads have a checked order: camera parameters, LED status, device version, 12-hour
  // mode. The remaining ones are checked for presence only.
  EXPECT_LT(at("getCameraParams A"), at("getLedStatus A"));
  EXPECT_LT(at("getLedStatus A"), at("getServiceDevVer A"));
  EXPECT_LT(at("getServiceDevVer A"), at("get12HourMode A"));
  EXPECT_EQ(lift->body(), app_device_manage::TheLift::Body::page);
  EXPECT_TRUE(page.right().fetchSelected(indexOf("A")));
  EXPECT_FALSE(page.right().fetchSelected(indexOf("B")));
  // A reload builds new list entries: the row of the selected camera stays the selected one.
  ASSERT_TRUE(runOnClock(list_->loadDevices(true)));
  // The page still holds the entry from before the reload, so the row cannot be recognised by
  // comparing entry pointers.
  EXPECT_NE(page.state().deviceModel.value(), entryOf("A"));
  EXPECT_TRUE(page.right().fetchSelected(indexOf("A")));
  EXPECT_FALSE(page.right().fetchSelected(indexOf("B")));
}

TEST_F(DeviceManageTest, OnlyTheLaterOfTwoQuickSelectionsRaisesTheRevisionAndLoads) {
  provider_->intercomAnswer = false;
  auto& page = makePage({camera("A"), camera("B")});
  advance(2s);
  // Both cameras are put back to disconnected so that each selection has to connect and so runs
  // into the one-second delay set next.
  for (const char* id : {"A", "B"}) entryOf(id)->ownDevice().connectState.set(model::DeviceConnectState::disconnect);
  provider_->connectDelay = 1s;
  // The task is kept rather than run to its end, so the two selections overlap: B is clicked about
  // 100 ms into A's one-second connection.
  auto first = page.right().onDeviceSelected(entryOf("A"), indexOf("A"));
  advance(100ms);  // the clock steps in 100 ms; the second click comes within it
  auto second = page.right().onDeviceSelected(entryOf("B"), indexOf("B"));
  // The overtaken selection has to finish too. It ends without raising the revision or loading, so
  // the revision stands at 1 after two clicks and the camera parameters are read for B alone.
  EXPECT_TRUE(runOnClock(std::move(first)));
  EXPECT_TRUE(runOnClock(std::move(second)));
  advance(1s);
  EXPECT_EQ(page.state().selectedDeviceRevision.value(), 1);
  EXPECT_FALSE(contains(callsFor("A"), "getCameraParams A"));
  EXPECT_TRUE(contains(callsFor("B"), "getCameraParams B"));
  EXPECT_FALSE(page.state().currentIntercom.value());
  EXPECT_EQ(page.state().deviceModel.value(), entryOf("B"));
}

TEST_F(DeviceManageTest, AChannelIsWokenThenRoutedAndTheNvrItselfRoutesBackToItsHost) {
  auto recorder = nvr("N", "Recorder");
  auto yard = channel("N", 2, "Yard");
  yard->isSupportLowPower.set(true);
  // The position in this list is the channel number that select() looks up, so yard has to come
  // third to be channel 2.
  keepChannels("N", {channel("N", 0), channel("N", 1), yard});
  auto& page = makePage({camera("A"), recorder});
  ASSERT_NO_FATAL_FAILURE(select("N", 2));
  EXPECT_EQ(device::GlobalData::instance().nvrCurrentData["N"], 2);
  EXPECT_EQ(provider_->wakeLog, std::vector<std::string>{"N 2"});
  EXPECT_TRUE(page.state().isNvr);
  EXPECT_TRUE(page.state().isNvrChild);
  EXPECT_EQ(page.state().selectedDeviceModel(), yard);

  // The battery channel is kept awake every 10 s until a camera's load completes.
  advance(1s);
  // Drops the wake-up made by the selection itself. One second of the period has passed by now, so
  // the next 20 s cover the ticks at about 10 s and 20 s, which gives two entries.
  provider_->wakeLog.clear();
  advance(20s);
  EXPECT_EQ(provider_->wakeLog, (std::vector<std::string>{"N 2", "N 2"}));

  // Without a channel argument the recorder itself is selected: the entry's channel goes back to
  // -1, while the routing value keeps the last channel, 2.
  ASSERT_NO_FATAL_FAILURE(select("N"));
  EXPECT_EQ(entryOf("N")->deviceManageSelectedNvrChannel.value(), -1);
  EXPECT_FALSE(page.state().isNvrChild);
  EXPECT_EQ(device::GlobalData::instance().nvrCurrentData["N"], 2) << "the NVR's channel routing stays";

  ASSERT_NO_FATAL_FAILURE(select("A"));
  advance(1s);
  // Cleared after A's load has had its second. A timer still running would add about three entries
  // in the 30 s that follow.
  provider_->wakeLog.clear();
  advance(30s);
  EXPECT_TRUE(provider_->wakeLog.empty());
  // GlobalData is a singleton that outlives the test, so the routing entry is removed before
  // another test can see it.
  device::GlobalData::instance().nvrCurrentData.erase("N");
}

TEST_F(DeviceManageTest, TheControllerGoingMidSelectionEndsItsWaitsAndWakeUps) {
  auto yard = channel("N", 0, "Yard");
  yard->isSupportLowPower.set(true);
  keepChannels("N", {yard});
  auto& page = makePage({nvr("N")});
  // This first selection runs to its end undisturbed, which starts the wake-up timer. The second
  // one below is the one interrupted.
  ASSERT_NO_FATAL_FAILURE(select("N", 0));
  advance(1s);
  provider_->connectDelay = 2s;
  provider_->wakeDelay = 2s;
  // A camera that is still connected would not need the delayed connection, and the selection
  // might be over before the controller goes.
  entryOf("N")->ownDevice().connectState.set(model::DeviceConnectState::disconnect);
  auto selecting = page.right().onDeviceSelected(entryOf("N"), 0, 0, yard);
  // 500 ms into waits of 2 s, so the selection is still suspended when the controller is disposed
  // of. The page reference is not used after that.
  advance(500ms);
  AppDeviceManageConfig::dispose();
  EXPECT_FALSE(locator_->isRegistered<AppDeviceManageLogic>());
  EXPECT_FALSE(locator_->isRegistered<widgets::TopBarLogic>(widgets::AppDeviceManageState::kTypeName));
  // The suspended task has to come to an end although its controller has been unregistered. The
  // log is cleared only afterwards, so the 30 s check covers wake-ups from the timer and not from
  // the selection.
  EXPECT_TRUE(runOnClock(std::move(selecting)));
  provider_->wakeLog.clear();
  advance(30s);
  EXPECT_TRUE(provider_->wakeLog.empty());
  device::GlobalData::instance().nvrCurrentData.erase("N");
}

TEST_F(DeviceManageTest, EachKindOfDeletionAsksWithItsOwnTexts) {
  struct Case {
    bool nvr;
    bool shared;
    const char* title;
    const char* message;
  };
  // The camera texts warn that cloud recordings go as well; the recorder texts do not. Sharing
  // changes the wording from deleting to ending the share in both kinds.
  const Case cases[] = {
      {true, true, "解除共享", "确定要解除NVR共享吗？"},
      {true, false, "删除设备", "确定要删除NVR设备吗？"},
      {false, true, "解除共享摄像机", "解除共享关系后，云存储数据将同时被删除。\n确定要解除共享吗？"},
      {false, false, "删除设备", "设备删除后，云存储数据将同时被删除。\n确定要删除设备吗？"},
  };
  for (const Case& c : cases) {
    const DeviceDeleteTexts texts = deviceDeleteTexts(c.nvr, c.shared);
    EXPECT_EQ(texts.title.toStdString(), c.title);
    EXPECT_EQ(texts.message.toStdString(), c.message);
  }
}

// Drives deletion through the dialog's real buttons. dialog() accepts visible dialogs only, and a
// child widget is visible only while its ancestors are shown, so the tests call showPage() before
// startDeletion().
class DeviceDeletionTest : public DeviceManageTest {
 protected:
  // Starts the deletion of the selected device and answers its dialog.
  QCoro::Task<void> startDeletion(bool confirm) {
    // deleteClick() runs until it waits for the dialog's answer. Up to 20 rounds of events let the
    // dialog appear, the button is clicked, and the task is returned still pending for the caller
    // to run on the clock.
    auto deleting = page_->right().deleteClick();
    for (int i = 0; i < 20 && !dialog(); ++i) QApplication::processEvents();
    DeviceDeleteDialogPage* shown = dialog();
    // A fatal assertion cannot be used in a function that returns a value, so a missing dialog is
    // reported here and the click is skipped.
    EXPECT_TRUE(shown);
    if (shown) shown->findChild<QPushButton*>(confirm ? "confirm" : "cancel")->click();
    return deleting;
  }
  DeviceDeleteDialogPage* dialog() const {
    // findChildren() leaves out the widget it is called on, so this finds dialogs placed under a
    // window.
    for (QWidget* top : QApplication::topLevelWidgets())
      for (auto* found : top->findChildren<DeviceDeleteDialogPage*>())
        if (found->isVisible()) return found;
    return nullptr;
  }
  void showPage() {
    view_->resize(1200, 700);
    view_->show();
  }
};

TEST_F(DeviceDeletionTest, AHangingDeleteLeavesACameraButRemovesAnUnreachableNvr) {
  provider_->deleteHangs = true;
  auto& page = makePage({camera("A"), nvr("N")});
  showPage();
  ASSERT_NO_FATAL_FAILURE(select("A"));
  auto deleting = startDeletion(true);
  advance(1s);
  EXPECT_TRUE(core::LoadingIndicator::isShowing());
  // The flag is kept per device id and is up while the request is pending. It makes the second
  // deleteClick() end without opening another dialog.
  EXPECT_TRUE(*page.state().deleteFlag.find("A"));
  auto again = page.right().deleteClick();  // a second request meanwhile does nothing
  EXPECT_TRUE(runOnClock(std::move(again), 1s));
  EXPECT_EQ(dialog(), nullptr);
  // The provider never answers, so it is the controller's own time limit that ends this task. The
  // flag and the indicator are down again afterwards.
  EXPECT_TRUE(runOnClock(std::move(deleting)));
  EXPECT_FALSE(core::LoadingIndicator::isShowing());
  EXPECT_FALSE(*page.state().deleteFlag.find("A"));
  EXPECT_EQ(page.state().deviceModel.value(), entryOf("A")) << "the camera stays selected";
  EXPECT_TRUE(entryOf("A")) << "the camera stays listed";

  ASSERT_NO_FATAL_FAILURE(select("N"));
  // Same hanging request, but the recorder is offline. Here the time limit leads to removal, not
  // to the device staying listed.
  entryOf("N")->ownDevice().connectState.set(model::DeviceConnectState::offline);
  // Remembers where the log stands, so that the search for "setDeviceScanString N" below looks
  // only at calls made from this deletion on.
  const auto started = provider_->calls.size();
  const auto loads = [&] {
    // rfind() with position 0 is a prefix test, so entries count whatever follows "loadDevices".
    return std::count_if(provider_->calls.begin(), provider_->calls.end(),
                         [](const std::string& call) { return call.rfind("loadDevices", 0) == 0; });
  };
  const auto loadsBefore = loads();
  deleting = startDeletion(true);
  EXPECT_TRUE(runOnClock(std::move(deleting)));
  EXPECT_EQ(page.state().deviceModel.value(), nullptr);
  EXPECT_EQ(page.state().selectedDeviceIndex.value(), -1);
  // Deletion resets the recorder's routing to -1, unlike selecting the recorder itself, which
  // leaves it alone.
  EXPECT_EQ(device::GlobalData::instance().nvrCurrentData["N"], -1);
  EXPECT_TRUE(contains(std::vector<std::string>(provider_->calls.begin() + long(started), provider_->calls.end()),
                       "setDeviceScanString N"));
  advance(1s);
  EXPECT_GT(loads(), loadsBefore) << "the list reloads";
  device::GlobalData::instance().nvrCurrentData.erase("N");
}

TEST_F(DeviceDeletionTest, ACancelledDialogDeletesNothingAndAConfirmedOneClearsTheSelection) {
  auto& page = makePage({camera("A")});
  showPage();
  ASSERT_NO_FATAL_FAILURE(select("A"));
  // Cancelling ends the task without a request to the provider, and the selection stays as it was.
  EXPECT_TRUE(runOnClock(startDeletion(false)));
  EXPECT_TRUE(provider_->deleteLog.empty());
  EXPECT_EQ(page.state().deviceModel.value(), entryOf("A"));
  provider_->models = {camera("B")};  // the cloud's list without the deleted camera
  EXPECT_TRUE(runOnClock(startDeletion(true)));
  advance(2s);
  // One start and one end: the cancelled round left no trace in the log.
  EXPECT_EQ(provider_->deleteLog, (std::vector<std::string>{"start A", "end A"}));
  EXPECT_FALSE(entryOf("A")) << "the reloaded list has no row of the deleted camera";
  EXPECT_EQ(page.state().deviceModel.value(), nullptr);
  auto* lift = view_->findChild<app_device_manage::TheLift*>();
  ASSERT_TRUE(lift);
  EXPECT_EQ(lift->body(), app_device_manage::TheLift::Body::placeholder);
}

TEST_F(DeviceDeletionTest, TheControllerGoingMidDeletionEndsNothingButItsOwnWait) {
  provider_->deleteDelay = 3s;
  makePage({camera("A")});
  showPage();
  ASSERT_NO_FATAL_FAILURE(select("A"));
  auto deleting = startDeletion(true);
  // One second into a deletion of three, so the controller goes while the provider is still
  // working.
  advance(1s);
  AppDeviceManageConfig::dispose();
  EXPECT_TRUE(runOnClock(std::move(deleting)));
  // Passes the rest of the provider's delay, so "end A" shows that the request ran to its end
  // without the controller.
  advance(5s);
  EXPECT_EQ(provider_->deleteLog, (std::vector<std::string>{"start A", "end A"})) << "the deletion is not cancelled";
  // The indicator is shared by the whole process, so it is taken down here rather than left
  // showing for the next test.
  core::LoadingIndicator::dismiss();
}

}  // namespace
}  // namespace pages::device_manage_test
