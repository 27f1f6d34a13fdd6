// An NVR channel removed from the settings page (the list's channel rows reach it
// through the AppDeviceSettingDelete role), and the name dialog: its checks keep it
// open, a refusal keeps it open, a success closes it, and a second "确定" while a
// rename runs sends nothing more.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "device_setting_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_manage/device_setting_delete.h"
#include "pages/app_device_setting/name_dialog.h"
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
};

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
