// Adding recorders from the add-device page. The LAN binding against cloudsim's
// recorder binding service on the fake clock: not ready for 70 s, held, bound, the
// changed-password dialog and a cancel with a reply still under way. The direct add
// over the scripted provider: the binding, its poll and the look-up, as one table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app_add_device_world.h"
#include "device/global_data.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_add_device/adding/add_results.h"
#include "recording_providers.h"
#include "shell/utils/app_local_utils.h"
#include "widget_grab.h"

namespace model::testing {

template <typename R>
R settingAnswer(const char* name, bool stored) {
  if constexpr (std::is_same_v<R, bool>)
    return std::string(name) == "updateDeviceInfo" && stored;
  else
    return R{};
}

// Stores the recorder's record as told (`stored`); every other operation answers its
// default.
class UploadSettings final : public IDeviceSettingProvider {
 public:
  bool stored = true;
  std::vector<std::string> uploads;  // "<id> <key>"
  QCoro::Task<SortList> getDeviceSortModelList(std::string) override { co_return SortList{}; }
  QCoro::Task<bool> updateDevice(std::string, std::string, std::string, std::string) override { co_return true; }
  QCoro::Task<bool> setDeviceSortModelList(std::string, SortList) override { co_return false; }
  QCoro::Task<bool> updateDeviceCloud(std::string) override { co_return false; }
  QCoro::Task<bool> dateCompare(std::string, std::string) override { co_return false; }

 protected:
#define DSP_OP(name, Result, failure, params, vparams, args)                            \
  QCoro::Task<Result> do_##name(ModelPtr model MODEL_UNPAREN vparams) override { \
    recordUpload(#name, model MODEL_UNPAREN args);                                      \
    co_return settingAnswer<Result>(#name, stored);                                     \
  }
#define DSP_NOW_MODEL(name) \
  void do_##name(ModelPtr) override {}
#define DSP_FREE(name, Result, params)
#include "model/interface/device_setting_operations.def"
#undef DSP_OP
#undef DSP_NOW_MODEL
#undef DSP_FREE

 private:
  template <typename... T>
  void recordUpload(const char* name, const ModelPtr& model, const T&... values) {
    if (std::string(name) != "updateDeviceInfo") return;
    std::string key;
    ((key = describe(values)), ...);
    uploads.push_back(model->id + " " + key);
  }
  static std::string describe(const std::string& value) { return value; }
  template <typename T>
  static std::string describe(const T&) {
    return "?";
  }
};

}  // namespace model::testing

namespace pages::add_device_nvr_test {
namespace {

using model::testing::UploadSettings;

using namespace std::chrono_literals;
using app_add_device::AddDeviceWorld;
using app_add_device::NvrBind;
using widgets::WiredModel;

constexpr const char* kSlow = "NVRB-000505-SLOWW";
constexpr const char* kChanged = "NVRB-000606-PSWCH";
constexpr const char* kHeld = "NVRB-000707-HELDD";
constexpr const char* kFresh = "NVRB-000808-FRESH";
constexpr const char* kTyped = "NVRB-000909-TYPED";

WiredModel recorder(const std::string& id) {
  WiredModel model;
  model.id = id;
  model.defaultName = "NVR";
  model.isNvr = true;
  return model;
}

std::vector<std::string> logLines(const widgets::AppAddDeviceState& state) {
  std::vector<std::string> lines;
  for (const auto& entry : state.deviceLogs.value()) lines.push_back((entry.isSuccess ? "+ " : "- ") + entry.message);
  return lines;
}

std::vector<std::string> entries(const core::RxList<widgets::DeviceProcessResult>& results) {
  std::vector<std::string> texts;
  for (const auto& result : results.value()) texts.push_back(result.deviceId + " " + result.errorMessage);
  return texts;
}

class AddDeviceNvrTest : public AddDeviceWorld {
 protected:
  void SetUp() override {
    AddDeviceWorld::SetUp();
    shell::AppLocalUtils::setBindPasswordSalt("NvrSaltT");
    locator_->put<model::IUserProvider>(
        std::make_shared<model::testing::RecordingUserProvider>(kOwner, "ak-owner-7f3c9e21b4"));
    locator_->put<model::IDeviceSettingProvider>(settings_);
  }
  void TearDown() override {
    shell::AppLocalUtils::setBindPasswordSalt("");
    AddDeviceWorld::TearDown();
  }
  nlohmann::ordered_json cloudsimFixture() const override {
    auto fixture = AddDeviceWorld::cloudsimFixture();
    auto& devices = fixture["devices"];
    devices.push_back({{"did", kSlow}, {"nvrBind", {{"notReadyRequests", 1000}}}});
    devices.push_back({{"did", kChanged}, {"nvrBind", {{"password", "right-pw"}}}});
    devices.push_back({{"did", kHeld}, {"owner", 100002}, {"nvrBind", nlohmann::ordered_json::object()}});
    devices.push_back({{"did", kFresh}, {"nvrBind", nlohmann::ordered_json::object()}});
    return fixture;
  }
  // Lets every reply of the cloud arrive; the clock stands still.
  bool settle() {
    return QTest::qWaitFor(
        [&] {
          QApplication::processEvents();
          return !page().nvrBind().requestInFlight();
        },
        20000);
  }
  // Moves the clock a second at a time, each second's requests answered.
  bool seconds(int count) {
    for (int i = 0; i < count; ++i) {
      advance(1s);
      if (!settle()) return false;
    }
    return true;
  }
  std::vector<nlohmann::json> bindRequests() const { return cloudsim_->requestsTo("/nvrbind/bindDevice"); }
  // The visible recorder password dialog's widget named `name`.
  template <typename T>
  T* dialogPart(const char* name) const {
    for (QWidget* widget : QApplication::allWidgets())
      if (widget->objectName() == QLatin1String(name) && widget->isVisible())
        if (auto* found = qobject_cast<T*>(widget)) return found;
    return nullptr;
  }
  bool dialogShows() const {
    return QTest::qWaitFor([&] { return dialogPart<QLineEdit>("recorderPassword") != nullptr; }, 5000);
  }

  std::shared_ptr<UploadSettings> settings_ = std::make_shared<UploadSettings>();
};

TEST_F(AddDeviceNvrTest, ARecorderNotReadyFor70SecondsIsAskedEvery5SecondsUntil60ThenTheListDecides) {
  makePage({});
  auto done = std::make_shared<bool>(false);
  page().onAddClick(recorder(kSlow), view_).then([done] { *done = true; });
  ASSERT_TRUE(settle());
  ASSERT_TRUE(seconds(70));
  EXPECT_TRUE(*done);

  const auto requests = bindRequests();
  ASSERT_EQ(requests.size(), 13u);  // at 0, 5, ... 60 s
  const auto& binding = requests.front()["body"]["binding"];
  EXPECT_EQ(binding["name"], "NVR 录像机01");
  EXPECT_EQ(binding["uid"], std::to_string(kOwner));
  EXPECT_EQ(binding["security"],
            shell::AppLocalUtils::generateBindPassword(QString::fromLatin1(kSlow)).value().toStdString());
  EXPECT_EQ(std::count(provider_->adds.begin(), provider_->adds.end(), std::string("nvrfind ") + kSlow), 1);
  EXPECT_EQ(logLines(state()), (std::vector<std::string>{"+ 正在验证", "- 设备已被绑定"}));
  EXPECT_EQ(entries(state().failedDevices), std::vector<std::string>{std::string(kSlow) + " 设备已被绑定"});
  EXPECT_TRUE(page().nvrBind().bindingFinished());
  EXPECT_FALSE(state().isAddingDevices.value());
}

TEST_F(AddDeviceNvrTest, TheServiceDecidesAtOnceForABoundOrAHeldRecorder) {
  struct Case {
    const char* id;
    std::vector<std::string> lines;
    std::vector<std::string> succeeded;
    std::vector<std::string> failed;
  };
  const std::vector<Case> cases = {
      {kFresh, {"+ 正在验证", "+ 已完成绑定,设备添加成功"}, {std::string(kFresh) + " "}, {}},
      {kHeld, {"+ 正在验证", "- 设备已被绑定"}, {}, {std::string(kHeld) + " 设备已被绑定"}},
  };
  // One recorder on the account already: the new one is the second.
  makePage({listedDevice("NVRB-000111-OLDNV", "Old", "NVR")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    page().addLog().clearLogs();
    auto done = std::make_shared<bool>(false);
    page().onAddClick(recorder(c.id), view_).then([done] { *done = true; });
    ASSERT_TRUE(settle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return *done; }, 5000));
    EXPECT_EQ(logLines(state()), c.lines);
    EXPECT_EQ(entries(state().successDevices), c.succeeded);
    EXPECT_EQ(entries(state().failedDevices), c.failed);
    EXPECT_EQ(bindRequests().back()["body"]["binding"]["name"], "NVR 录像机02");
  }
}

TEST_F(AddDeviceNvrTest, AChangedPasswordPausesForTheDialogUntilTheRightOneBinds) {
  makePage({});
  view_->resize(1280, 720);
  view_->show();
  auto done = std::make_shared<bool>(false);
  page().onAddClick(recorder(kChanged), view_).then([done] { *done = true; });
  ASSERT_TRUE(settle());
  ASSERT_TRUE(dialogShows());
  EXPECT_EQ(state().pwdTime.value(), 1);
  EXPECT_FALSE(state().isAddingDevices.value());
  EXPECT_FALSE(*done);
  EXPECT_EQ(logLines(state()), (std::vector<std::string>{"+ 正在验证", "- 设备密码已被修改,需重新输入密码"}));
  EXPECT_FALSE(dialogPart<QLabel>("wrongPassword"));
  // The tick is paused: no request while the dialog waits.
  ASSERT_TRUE(seconds(6));
  EXPECT_EQ(bindRequests().size(), 1u);

  auto* field = dialogPart<QLineEdit>("recorderPassword");
  EXPECT_EQ(field->echoMode(), QLineEdit::Password);
  QTest::keyClicks(field, "wrong-pw");
  dialogPart<QToolButton>("revealPassword")->click();
  EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
  dialogPart<QToolButton>("revealPassword")->click();
  EXPECT_EQ(field->echoMode(), QLineEdit::Password);
  dialogPart<QPushButton>("recorderConfirm")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return state().pwdTime.value() == 2; }, 20000));
  ASSERT_TRUE(settle());

  // The second refusal: the red line, and the field keeps what was typed.
  ASSERT_TRUE(dialogShows());
  ASSERT_TRUE(dialogPart<QLabel>("wrongPassword"));
  field = dialogPart<QLineEdit>("recorderPassword");
  EXPECT_EQ(field->text(), "wrong-pw");
  EXPECT_FALSE(testsupport::grabWidgetPng(view_->window(), QStringLiteral("add_device_recorder_password")).isEmpty());
  // Cleared, "确定" keeps the dialog open.
  dialogPart<QToolButton>("clearPassword")->click();
  EXPECT_TRUE(field->text().isEmpty());
  dialogPart<QPushButton>("recorderConfirm")->click();
  QApplication::processEvents();
  EXPECT_TRUE(field->isVisible());
  EXPECT_EQ(bindRequests().size(), 2u);

  QTest::keyClicks(field, "right-pw");
  dialogPart<QPushButton>("recorderConfirm")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return *done; }, 20000));
  ASSERT_EQ(bindRequests().size(), 3u);
  EXPECT_EQ(bindRequests().back()["body"]["binding"]["security"], "right-pw");
  EXPECT_EQ(entries(state().successDevices), std::vector<std::string>{std::string(kChanged) + " "});
  EXPECT_EQ(logLines(state()).back(), "+ 已完成绑定,设备添加成功");
  EXPECT_FALSE(state().isAddingDevices.value());
}

TEST_F(AddDeviceNvrTest, CancellingInTheLogStopsTheTickAndALateReplyWritesNothing) {
  makePage({});
  auto done = std::make_shared<bool>(false);
  page().onAddClick(recorder(kSlow), view_).then([done] { *done = true; });
  ASSERT_TRUE(page().nvrBind().requestInFlight());
  page().addLog().onCancel();
  EXPECT_TRUE(page().nvrBind().bindingFinished());
  ASSERT_TRUE(settle());  // the reply arrives now
  EXPECT_TRUE(*done);
  ASSERT_TRUE(seconds(12));
  EXPECT_EQ(bindRequests().size(), 1u);
  EXPECT_EQ(page().nvrBind().counter(), 0);
  EXPECT_EQ(logLines(state()), (std::vector<std::string>{"+ 正在验证", "- 操作已取消"}));
  EXPECT_TRUE(state().failedDevices.value().empty());
}

struct DirectCase {
  const char* name;
  std::vector<int64_t> logins;
  std::string newPassword;
  std::vector<std::string> results;
  int seconds;
  std::vector<std::string> adds;
  std::vector<std::string> lines;
  std::vector<std::string> succeeded;
  std::vector<std::string> failed;
  std::vector<std::string> uploads;
};

const std::vector<DirectCase>& directCases() {
  const std::string id = kTyped;
  static const std::vector<DirectCase> cases = {
      {.name = "bound on the recorder and found",
       .logins = {-20001, 0},
       .newPassword = "new-pw-1",
       .results = {"-3", "0"},
       .seconds = 4,
       .adds = {"nvrlogin " + id + " typed-pw", "nvrbind " + id, "nvrresult " + id, "nvrresult " + id,
                "nvrlogin " + id + " new-pw-1", "nvrfind " + id},
       .lines = {"+ 已完成绑定,设备添加成功"},
       .succeeded = {id + " "},
       .uploads = {id + " name"}},
      {.name = "a refused binding ends at once",
       .logins = {-20001},
       .seconds = 3,
       .adds = {"nvrlogin " + id + " typed-pw", "nvrbind " + id},
       .lines = {"- 设置新密码失败"},
       .failed = {id + " 设置新密码失败"}},
      {.name = "the poll answers a failure",
       .logins = {-20001},
       .newPassword = "new-pw-1",
       .results = {"-20005"},
       .seconds = 3,
       .adds = {"nvrlogin " + id + " typed-pw", "nvrbind " + id, "nvrresult " + id},
       .lines = {"- 绑定失败"},
       .failed = {id + " 绑定失败"}},
      {.name = "wrong password at the login",
       .logins = {-10000},
       .seconds = 2,
       .adds = {"nvrlogin " + id + " typed-pw"},
       .lines = {"- 密码错误"},
       .failed = {id + " 密码错误"}},
  };
  return cases;
}

TEST_F(AddDeviceNvrTest, TheDirectAddBindsPollsAndFindsTheRecorder) {
  makePage({});
  for (const DirectCase& c : directCases()) {
    SCOPED_TRACE(c.name);
    provider_->models.clear();
    provider_->adds.clear();
    provider_->nvrLogins = c.logins;
    provider_->nvrNewPassword = c.newPassword;
    provider_->nvrBindResults = c.results;
    settings_->uploads.clear();
    page().addLog().clearLogs();
    device::GlobalData::instance().nvrCurrentData.erase(kTyped);

    WiredModel device = recorder(kTyped);
    device.name = " Shop NVR ";
    device.password = "typed-pw";
    device.isManualInput = true;
    auto done = std::make_shared<bool>(false);
    page().nvrBind().addDeviceNVRDirectly(device).then([done] { *done = true; });
    for (int i = 0; i < c.seconds; ++i) {
      advance(1s);
      QApplication::processEvents();
    }
    // The list reload after a find runs on, the clock following.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          advance(100ms);
          return logLines(state()).size() >= c.lines.size();
        },
        5000));
    EXPECT_TRUE(*done);
    EXPECT_FALSE(page().nvrBind().polling());
    EXPECT_EQ(provider_->adds, c.adds);
    EXPECT_EQ(logLines(state()), c.lines);
    EXPECT_EQ(entries(state().successDevices), c.succeeded);
    EXPECT_EQ(entries(state().failedDevices), c.failed);
    EXPECT_EQ(settings_->uploads, c.uploads);
    if (!c.uploads.empty()) {
      const auto found = provider_->getDeviceModel(kTyped);
      ASSERT_TRUE(found);
      EXPECT_EQ(found->name.value(), "Shop NVR");
      EXPECT_EQ(found->data->password(), std::optional<std::string>("new-pw-1"));
      EXPECT_EQ(device::GlobalData::instance().nvrCurrentData[kTyped], -1);
    }
  }
}

TEST_F(AddDeviceNvrTest, AnUnansweredPollLooksTheRecorderUpOnceFromThe20thTick) {
  makePage({});
  provider_->nvrLogins = {-20001, 0};
  provider_->nvrNewPassword = "new-pw-1";
  provider_->nvrBindResults = {"-3"};
  WiredModel device = recorder(kTyped);
  device.password = "typed-pw";
  page().nvrBind().addDeviceNVRDirectly(device).then([] {});
  for (int i = 0; i < 30; ++i) {
    advance(1s);
    QApplication::processEvents();
  }
  const auto count = [&](const std::string& prefix) {
    return std::count_if(provider_->adds.begin(), provider_->adds.end(),
                         [&](const std::string& line) { return line.starts_with(prefix); });
  };
  EXPECT_EQ(count("nvrresult "), 20);  // ticks 1 to 20; the 20th also looks it up
  EXPECT_EQ(count("nvrfind "), 1);
  EXPECT_EQ(count(std::string("nvrlogin ") + kTyped + " new-pw-1"), 1);
  EXPECT_FALSE(page().nvrBind().polling());
  EXPECT_TRUE(state().successDevices.value().empty());
}

TEST(AddDeviceRecorderNames, NextNumberAfterTheAccountsRecorders) {
  using app_add_device::ListedDevice;
  struct Case {
    std::vector<ListedDevice> listed;
    std::string name;
  };
  const std::vector<Case> cases = {
      {{}, "NVR 录像机01"},
      {{{"IPC", "Cam"}, {"NVR", "Box"}}, "NVR 录像机02"},
      {{{"NVR", "Box"}, {"IPC", "NVR 录像机02"}}, "NVR 录像机03"},
  };
  for (const Case& c : cases) EXPECT_EQ(app_add_device::freeRecorderName(c.listed), c.name);
  EXPECT_EQ(app_add_device::recorderResultMessage("-20005"), "绑定失败");
  EXPECT_EQ(app_add_device::recorderResultMessage("-3"), "");
  EXPECT_TRUE(app_add_device::endsRecorderPoll("-1"));
  EXPECT_FALSE(app_add_device::endsRecorderPoll("0"));
}

}  // namespace
}  // namespace pages::add_device_nvr_test
