// An NVR channel removed from the settings page (the list's channel rows reach it
// through the AppDeviceSettingDelete role), and the name dialog: its checks keep it
// open, a refusal keeps it open, a success closes it, and a second "确定" while a
// rename runs sends nothing more. The NVR host's camera strip and its add-camera
// dialog: what they list and count, the automatic adding while the dialog shows, and
// the rename and removal from its rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <functional>

#include "core/coro.h"
#include "device/device_event_bus.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "device_setting_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_manage/device_setting_delete.h"
#include "pages/app_device_setting/add_nvr_channel_dialog.h"
#include "pages/app_device_setting/name_dialog.h"
#include "pages/app_device_setting/nvr_channel_strip.h"
#include "stores/device_manager.h"

namespace pages::device_setting_test {
namespace {

using namespace std::chrono_literals;

class ChannelAndNameDialogTest : public DeviceSettingTest {
 protected:
  void TearDown() override {
    core::LoadingIndicator::dismiss();
    DeviceSettingTest::TearDown();
  }
  bool deviceCalled(const std::string& call) const {
    return std::find(provider_->calls.begin(), provider_->calls.end(), call) != provider_->calls.end();
  }
  size_t deviceCalls(const std::string& call) const {
    return size_t(std::count(provider_->calls.begin(), provider_->calls.end(), call));
  }
  NvrChannelStrip* strip() const { return settingsView_->findChild<NvrChannelStrip*>(); }
  QStringList cardNames() const {
    QStringList names;
    for (auto* name : strip()->findChildren<QLabel*>(QStringLiteral("channelName"))) names << name->text();
    return names;
  }
  QString countText() const { return strip()->findChild<QLabel*>(QStringLiteral("channelCountText"))->text(); }
  // A visible label anywhere showing the text (the toast's included).
  static bool textShown(const QString& text) {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (auto* label : top->findChildren<QLabel*>())
        if (label->isVisible() && label->text() == text) return true;
    return false;
  }
  // An NVR of 16 channels holding cameras on 0 (its ID reported) and 12 (not yet), 3
  // empty; channel 12 is off line.
  void nvrWithCameras(bool connected) {
    recorder_ = nvr("N", "Recorder");
    if (connected) recorder_->connectState.set(model::DeviceConnectState::connected);
    std::vector<model::ModelPtr> channels;
    for (int c = 0; c < 16; ++c) {
      auto entry = channel("N", c, "Ch" + std::to_string(c));
      entry->connectState.set(model::DeviceConnectState::none);
      entry->data = recorder_->data;
      channels.push_back(entry);
    }
    yard_ = channels[0];
    yard_->id = "CAM-YARD_";
    yard_->name.set("Yard");
    yard_->connectState.set(model::DeviceConnectState::connected);
    gate_ = channels[12];
    gate_->name.set("Gate");
    gate_->connectState.set(model::DeviceConnectState::disconnect);
    gate_->onLineStatus.set(model::DeviceOnLineState::offline);
    keepChannels("N", channels);
    makeSettings({recorder_});
    ASSERT_NO_FATAL_FAILURE(select("N"));
  }
  model::ModelPtr recorder_, yard_, gate_;
};

TEST_F(ChannelAndNameDialogTest, TheStripListsTheChannelsHoldingACameraAndCountsThem) {
  ASSERT_NO_FATAL_FAILURE(nvrWithCameras(true));
  ASSERT_TRUE(strip());
  EXPECT_TRUE(strip()->isVisible());
  EXPECT_EQ(cardNames(), (QStringList{"Yard", "Gate"}));
  EXPECT_EQ(countText(), "设备2/16");
  EXPECT_TRUE(strip()->strip()) << "cameras scroll in a strip";

  // A camera the NVR has taken in shows at the next fill; a removed one goes.
  settings_->state().cnlModelList.assign({});
  EXPECT_EQ(countText(), "设备0/16");
  auto* held = stores::DeviceManager::getInstance().deviceModels("N");
  ASSERT_TRUE(held);
  std::dynamic_pointer_cast<model::DeviceModel>((*held)[3])->connectState.set(model::DeviceConnectState::connected);
  settings_->getCnlModelList();
  EXPECT_EQ(cardNames(), (QStringList{"Yard", "Ch3", "Gate"}));
  EXPECT_EQ(countText(), "设备3/16");
}

TEST_F(ChannelAndNameDialogTest, WithoutCachedChannelsTheStripCountsOfTenAroundTheAddTile) {
  auto recorder = nvr("N", "Recorder");
  makeSettings({recorder});
  ASSERT_NO_FATAL_FAILURE(select("N"));
  ASSERT_TRUE(strip());
  EXPECT_TRUE(cardNames().isEmpty());
  EXPECT_EQ(countText(), "设备0/10");
  EXPECT_FALSE(strip()->strip()) << "no strip: the row is centred around the add tile";
  recorder->connectState.set(model::DeviceConnectState::disconnect);
  // Off line: a toast, no dialog, nothing sent.
  click(strip()->findChild<QWidget*>(QStringLiteral("addChildTile")));
  advance(200ms);
  EXPECT_TRUE(textShown("设备不在线,无法添加子设备"));
  EXPECT_FALSE(openDialog<AddNvrChannelDialog>());
  EXPECT_FALSE(deviceCalled("nvrRelayAutoAdd N 1"));
}

TEST_F(ChannelAndNameDialogTest, TheAddDialogAddsWhileItShowsAndStopsOnceHoweverItCloses) {
  ASSERT_NO_FATAL_FAILURE(nvrWithCameras(true));
  const struct {
    const char* how;
  } closings[] = {{"close button"}, {"done"}, {"outside"}};
  for (const auto& closing : closings) {
    SCOPED_TRACE(closing.how);
    provider_->calls.clear();
    click(strip()->findChild<QWidget*>(QStringLiteral("addChildTile")));
    advance(100ms);
    auto* dialog = openDialog<AddNvrChannelDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(deviceCalls("nvrRelayAutoAdd N 1"), 1u);
    advance(10s);
    EXPECT_EQ(deviceCalls("nvrRelayAutoAdd N 1"), 2u) << "again every 10 s";
    EXPECT_TRUE(settings_->channelList().isAdding());

    // A keep-alive of the NVR reloads the page, then asks for its channel table.
    scripted_->calls.clear();
    device::uiEventBus().fire(device::EventRefreshNvr{"N", "{}"});
    advance(300ms);
    EXPECT_TRUE(scripted_->called("getDevInfoByNvr N"));
    EXPECT_TRUE(deviceCalled("getNVRListInfo N"));
    scripted_->calls.clear();
    device::uiEventBus().fire(device::EventRefreshNvrChns{"N"});
    advance(300ms);
    EXPECT_TRUE(scripted_->called("getDevInfoByNvr N"));

    if (std::string(closing.how) == "close button") {
      click(dialog->findChild<QPushButton*>(QStringLiteral("closeAddDialog")));
    } else if (std::string(closing.how) == "done") {
      click(dialog->findChild<QPushButton*>(QStringLiteral("doneButton")));
    } else {
      dialog->reject();
    }
    advance(30s);
    EXPECT_FALSE(openDialog<AddNvrChannelDialog>());
    EXPECT_EQ(deviceCalls("nvrRelayAutoAdd N 1"), 2u) << "no repeat after the close";
    EXPECT_EQ(deviceCalls("nvrRelayAutoAdd N 0"), 1u);
    EXPECT_FALSE(settings_->channelList().isAdding());
    EXPECT_FALSE(settings_->channelList().isListening());
    scripted_->calls.clear();
    device::uiEventBus().fire(device::EventRefreshNvr{"N", "{}"});
    advance(300ms);
    EXPECT_FALSE(scripted_->called("getDevInfoByNvr N")) << "the refresh subscriptions ended";
  }

  // Closed before the NVR answered the first switch-on: no repeat starts after it.
  provider_->calls.clear();
  provider_->autoAddDelay = 3s;
  core::launch(settings_->showAddNvrChannelDialog(settingsView_), "test");
  auto* dialog = openDialog<AddNvrChannelDialog>();
  ASSERT_TRUE(dialog);
  dialog->reject();
  advance(30s);
  EXPECT_EQ(deviceCalls("nvrRelayAutoAdd N 1"), 1u);
  EXPECT_EQ(deviceCalls("nvrRelayAutoAdd N 0"), 1u);
  EXPECT_FALSE(settings_->channelList().isAdding());
}

TEST_F(ChannelAndNameDialogTest, TheAddDialogsRowsRenameOnLineCamerasAndRemoveAnyAtOnce) {
  ASSERT_NO_FATAL_FAILURE(nvrWithCameras(true));
  core::launch(settings_->showAddNvrChannelDialog(settingsView_), "test");
  auto* dialog = openDialog<AddNvrChannelDialog>();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->rowTitles(), (QStringList{"01-Yard", "13-Gate"}));
  auto* yardRow = dialog->findChild<QWidget*>(QStringLiteral("cameraRow0"));
  auto* gateRow = dialog->findChild<QWidget*>(QStringLiteral("cameraRow12"));
  ASSERT_TRUE(yardRow && gateRow);
  EXPECT_EQ(yardRow->findChild<QLabel*>(QStringLiteral("cameraId"))->text(), "CAM-YARD") << "the camera's own ID";
  EXPECT_EQ(gateRow->findChild<QLabel*>(QStringLiteral("cameraId"))->text(), "N") << "not reported yet: the NVR's";
  EXPECT_TRUE(yardRow->findChild<QLabel*>(QStringLiteral("onlineMark")));
  EXPECT_TRUE(gateRow->findChild<QLabel*>(QStringLiteral("offlineMark")));
  EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("connectingAnimation")));
  EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("notFoundLink")));
  // A keep-alive's refill of the same cameras keeps the rows and cards (a tap under
  // way is not lost); a changed name builds them again.
  const QPointer<QWidget> keptRow = yardRow;
  const QPointer<QWidget> keptCard = strip()->findChild<QWidget*>(QStringLiteral("channelCard"));
  settings_->getCnlModelList();
  QApplication::processEvents();
  EXPECT_TRUE(keptRow && keptRow->parent()) << "the row was built again";
  EXPECT_TRUE(keptCard && keptCard->parent()) << "the card was built again";
  yard_->name.set("Yard gate");  // as the NVR's channel table reports it
  QApplication::processEvents();
  EXPECT_EQ(yardRow->findChild<QLabel*>(QStringLiteral("channelTitle"))->text(), "01-Yard gate");
  EXPECT_EQ(cardNames().value(0), "Yard gate");
  yard_->name.set("Yard");

  // An off-line camera's name cannot be edited; an on-line one opens the name dialog.
  click(gateRow->findChild<QWidget*>(QStringLiteral("renameArea")));
  EXPECT_FALSE(openDialog<NameDialog>());
  click(yardRow->findChild<QWidget*>(QStringLiteral("renameArea")));
  auto* rename = openDialog<NameDialog>();
  ASSERT_TRUE(rename);
  EXPECT_EQ(rename->findChild<QLabel*>("dialogTitle")->text(), "Yard");
  rename->reject();
  advance(100ms);

  // The off-line camera is removed with its own channel number, and leaves the strip
  // and the dialog before the NVR's table is read again.
  click(gateRow->findChild<QPushButton*>(QStringLiteral("removeChannel")));
  QApplication::processEvents();
  QDialog* ask = nullptr;  // "确认删除" over the add dialog
  for (QWidget* top : QApplication::topLevelWidgets())
    for (auto* candidate : top->findChildren<QDialog*>())
      if (candidate->isVisible() && candidate != dialog && candidate->findChild<QPushButton*>("alertAction1"))
        ask = candidate;
  ASSERT_TRUE(ask);
  click(ask->findChild<QPushButton*>(QStringLiteral("alertAction1")));
  advance(300ms);
  EXPECT_TRUE(deviceCalled("nvrRelayDelChn N 12"));
  EXPECT_EQ(dialog->rowTitles(), (QStringList{"01-Yard"}));
  EXPECT_EQ(cardNames(), (QStringList{"Yard"}));
  dialog->reject();
  advance(100ms);
  core::LoadingIndicator::dismiss();
}

// The NVR's keep-alives refill the rows and its channel table renames them while a
// camera's name dialog shows over the add dialog: that dialog stays on top, so the
// click into its field and the typed name reach it (the add dialog beneath never rises
// over it on a relayout of its rows or a resize of the window).
TEST_F(ChannelAndNameDialogTest, TheNameDialogStaysOverTheAddDialogWhileTheNvrRenamesItsRows) {
  ASSERT_NO_FATAL_FAILURE(nvrWithCameras(true));
  core::launch(settings_->showAddNvrChannelDialog(settingsView_), "test");
  auto* dialog = openDialog<AddNvrChannelDialog>();
  ASSERT_TRUE(dialog);
  click(dialog->findChild<QWidget*>(QStringLiteral("cameraRow0"))->findChild<QWidget*>(QStringLiteral("renameArea")));
  auto* rename = openDialog<NameDialog>();
  ASSERT_TRUE(rename);
  QWidget* window = rename->parentWidget();
  ASSERT_EQ(window, dialog->parentWidget());
  // What a click in the middle of the field lands on.
  const auto clickReachesField = [&] {
    QWidget* hit = window->childAt(rename->field()->mapTo(window, rename->field()->rect().center()));
    return hit == rename->field() || rename->field()->isAncestorOf(hit);
  };
  EXPECT_TRUE(clickReachesField());

  const struct {
    const char* what;
    std::function<void()> happen;
  } events[] = {
      {"a keep-alive", [] { device::uiEventBus().fire(device::EventRefreshNvr{"N", "{}"}); }},
      {"the channel table names the cameras anew",
       [&] {
         yard_->name.set("Yard by the old barn door");
         gate_->name.set("G");
       }},
      {"the window grows", [&] { window->resize(window->size() + QSize(40, 30)); }},
  };
  QString typed;
  for (const auto& event : events) {
    SCOPED_TRACE(event.what);
    event.happen();
    advance(300ms);
    ASSERT_EQ(openDialog<NameDialog>(), rename);
    EXPECT_TRUE(clickReachesField());
    click(rename->field());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
    typed += QStringLiteral("ab");
    EXPECT_EQ(rename->field()->text(), typed);
  }
  rename->reject();
  dialog->reject();
  advance(100ms);
}

TEST_F(ChannelAndNameDialogTest, AFullNvrsDialogShowsNoWaitingAndTheHelpSheetCloses) {
  ASSERT_NO_FATAL_FAILURE(nvrWithCameras(true));
  recorder_->maxChns.set(2);  // as many as it holds
  core::launch(settings_->showAddNvrChannelDialog(settingsView_), "test");
  auto* full = openDialog<AddNvrChannelDialog>();
  ASSERT_TRUE(full);
  EXPECT_FALSE(full->findChild<QLabel*>(QStringLiteral("connectingAnimation")));
  EXPECT_FALSE(full->findChild<QPushButton*>(QStringLiteral("notFoundLink")));
  full->reject();
  advance(100ms);

  recorder_->maxChns.set(16);
  core::launch(settings_->showAddNvrChannelDialog(settingsView_), "test");
  auto* dialog = openDialog<AddNvrChannelDialog>();
  ASSERT_TRUE(dialog);
  click(dialog->findChild<QPushButton*>(QStringLiteral("notFoundLink")));
  auto* sheet = openDialog<NoFindDeviceSheet>();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(textShown("请确保所有摄像机开机"));
  click(sheet->findChild<QPushButton*>(QStringLiteral("gotItButton")));
  advance(100ms);
  EXPECT_FALSE(openDialog<NoFindDeviceSheet>());
  EXPECT_TRUE(openDialog<AddNvrChannelDialog>()) << "the add dialog stays";
  dialog->reject();
  advance(100ms);
}

TEST_F(ChannelAndNameDialogTest, ASelectedChannelIsRemovedFromItsNvrOnlyAfterConfirming) {
  auto recorder = nvr("N", "Recorder");
  auto yard = channel("N", 0, "Yard");
  auto gate = channel("N", 1, "Gate");
  keepChannels("N", {yard, gate});
  AppDeviceSettingLogic& logic = makeSettings({recorder});
  // The list's channel rows find the page's deletion while the page exists.
  EXPECT_EQ(core::tryFind<AppDeviceSettingDelete>(AppDeviceSettingDelete::kTag),
            static_cast<AppDeviceSettingDelete*>(&logic));
  page_->right().expandedToggledNvrDevice(entryOf("N"));
  ASSERT_NO_FATAL_FAILURE(select("N", 1));
  const struct {
    const char* what;
    int button;  // -1: closed outside
    bool answer;
    bool sent;
    const char* toast;
  } cases[] = {
      {"cancelled", 0, true, false, nullptr},
      {"closed outside", -1, true, false, nullptr},
      {"refused by the NVR", 1, false, true, "删除失败"},
      {"removed", 1, true, true, "删除成功"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    provider_->calls.clear();
    provider_->delChnAnswer = c.answer;
    core::LoadingIndicator::dismiss();
    core::launch(logic.deleteClick(), "test");
    EXPECT_FALSE(logic.deleteFlag.value());
    auto* ask = openDialog<QDialog>();
    ASSERT_TRUE(ask);
    EXPECT_FALSE(openDialog<QDialog>("deviceDeleteDialog")) << "a channel never gets the device's delete dialog";
    if (c.button >= 0) {
      click(ask->findChild<QPushButton*>(QStringLiteral("alertAction%1").arg(c.button)));
    } else {
      ask->reject();
    }
    advance(500ms);
    EXPECT_EQ(deviceCalled("nvrRelayDelChn N 1"), c.sent);
    EXPECT_EQ(deviceCalled("getNVRListInfo N"), c.sent && c.answer);
    EXPECT_EQ(core::LoadingIndicator::text().value_or(QString()), c.toast ? QString::fromUtf8(c.toast) : QString());
  }
  EXPECT_EQ(gate->connectState.value(), model::DeviceConnectState::none);
  EXPECT_EQ(yard->connectState.value(), model::DeviceConnectState::connected);
}

TEST_F(ChannelAndNameDialogTest, TheNameDialogClosesOnlyAfterARenameAndSendsItOnceAtATime) {
  auto recorder = nvr("N", "Recorder");
  AppDeviceSettingLogic& logic = makeSettings({recorder});
  auto gate = channel("N", 1, "Gate");
  gate->data = recorder->data;  // a channel carries its NVR's list entry
  scripted_->delays["updateIpcName N_1"] = 2s;
  logic.showEditNameDialog(gate);
  auto* dialog = openDialog<NameDialog>();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->findChild<QLabel*>("dialogTitle")->text(), "Gate");
  QLineEdit* field = dialog->field();
  EXPECT_EQ(field->placeholderText(), "请输入新名称");
  // Keys typed at once go to the field, a space never presses "取消".
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Back gate"));
  EXPECT_EQ(field->text(), "Back gate");
  EXPECT_TRUE(dialog->isVisible());
  auto* confirm = dialog->findChild<QPushButton*>("confirm");
  const auto renames = [&] {
    return std::count_if(scripted_->calls.begin(), scripted_->calls.end(),
                         [](const std::string& call) { return call.rfind("updateIpcName", 0) == 0; });
  };

  // Refused here: the dialog stays, nothing is sent.
  for (const std::string& name : {std::string(), std::string(32, 'g')}) {
    field->setText(QString::fromStdString(name));
    click(confirm);
    advance(100ms);
    EXPECT_TRUE(dialog->isVisible());
  }
  EXPECT_EQ(renames(), 0);

  // Refused by the NVR: stays for another try.
  scripted_->answers["updateIpcName"] = false;
  field->setText(QStringLiteral("Back gate"));
  click(confirm);
  advance(2500ms);
  EXPECT_EQ(renames(), 1);
  EXPECT_TRUE(dialog->isVisible());

  // Accepted: a second press while it runs does nothing; the dialog closes after.
  scripted_->answers["updateIpcName"] = true;
  click(confirm);
  confirm->setEnabled(true);  // even a press that got through
  click(confirm);
  advance(2500ms);
  EXPECT_EQ(renames(), 2);
  EXPECT_FALSE(openDialog<NameDialog>());
  EXPECT_EQ(gate->name.value(), "Back gate");
}

}  // namespace
}  // namespace pages::device_setting_test
