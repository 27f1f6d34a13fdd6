// The manual-add dialog: its field rules as one table, and the dialog reached by the
// page's "手动添加" button: the errors while typing and at confirm, the default password
// selected on focus, a camera added by the classic add with the ID emptied after it and
// the dialog still open, and a recorder sent to the direct add without the add-code
// binding. Screenshots in the light and the dark theme.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app_add_device_world.h"
#include "pages/app_add_device/widgets/top_title/manual_add_rules.h"
#include "recording_providers.h"
#include "shell/brand/app_theme_controller.h"
#include "stores/device_manager.h"
#include "widget_grab.h"

namespace pages::add_device_manual_test {
namespace {

using namespace std::chrono_literals;
using app_add_device::AddDeviceWorld;
using app_add_device::ManualConfirm;

TEST(ManualAddRules, FieldsWhileTypingAndAtConfirm) {
  using app_add_device::validateDeviceId;
  using app_add_device::validateDevicePassword;
  const QString idLength = QStringLiteral("设备VUID长度须为6-20位");
  const QString idChars = QStringLiteral("设备VUID只能包含字母和数字");
  struct Case {
    QString text;
    std::optional<QString> idError;
    std::optional<QString> passwordError;
  };
  const std::vector<Case> cases = {
      {"ABC12", idLength, QStringLiteral("设备密码长度须为6-20位")},
      {"ABC123", std::nullopt, std::nullopt},
      {QString(20, 'a'), std::nullopt, std::nullopt},
      {QString(21, 'a'), idLength, QStringLiteral("设备密码长度须为6-20位")},
      {" ab12cd ", idChars, QStringLiteral("设备密码只能包含字母和数字")},
      {"ab12cé", idChars, QStringLiteral("设备密码只能包含字母和数字")},
      {"", QStringLiteral("设备VUID不能为空"), QStringLiteral("设备密码不能为空")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(validateDeviceId(c.text), c.idError);
    EXPECT_EQ(validateDevicePassword(c.text), c.passwordError);
  }
  EXPECT_EQ(app_add_device::validateDeviceName(""), QStringLiteral("设备名称不能为空"));

  // Confirm trims, upper-cases the ID and stops at the first failing field.
  const ManualConfirm accepted = app_add_device::confirmManualEntry(" Shop ", " ab12cd ", " 730592 ", false, 4);
  ASSERT_EQ(accepted.field, ManualConfirm::Field::none);
  EXPECT_EQ(accepted.entry.id, "AB12CD");
  EXPECT_EQ(accepted.entry.name, std::optional<std::string>("Shop"));
  EXPECT_EQ(accepted.entry.password, "730592");
  EXPECT_EQ(accepted.entry.uid, "admin");
  EXPECT_EQ(accepted.entry.ip, "0.0.0.0");
  EXPECT_EQ(accepted.entry.systemVer, "1.0.0");
  EXPECT_EQ(accepted.entry.orderIndex, 5);
  EXPECT_TRUE(accepted.entry.isManualInput);
  EXPECT_FALSE(accepted.entry.isNvr);
  EXPECT_EQ(app_add_device::confirmManualEntry("", "x", "", true, 0).field, ManualConfirm::Field::name);
  EXPECT_EQ(app_add_device::confirmManualEntry("n", "ab", "", true, 0).field, ManualConfirm::Field::id);
  EXPECT_EQ(app_add_device::confirmManualEntry("n", "abcdef", "12", true, 0).field, ManualConfirm::Field::password);
}

class AddDeviceManualTest : public AddDeviceWorld {
 protected:
  void SetUp() override {
    AddDeviceWorld::SetUp();
    locator_->put<model::IUserProvider>(
        std::make_shared<model::testing::RecordingUserProvider>(kOwner, "ak-owner-7f3c9e21b4"));
    locator_->put<model::IDeviceSupportProvider>(support_);
    if (!core::Locator::global().isRegistered<shell::AppThemeController>())
      core::Locator::global().put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
  }
  void TearDown() override {
    (void)core::Locator::global().find<shell::AppThemeController>().setThemeMode(shell::AppThemeMode::light);
    AddDeviceWorld::TearDown();
  }
  // cloudsim lets the typed camera pass its restriction rule.
  nlohmann::ordered_json cloudsimFixture() const override {
    auto fixture = AddDeviceWorld::cloudsimFixture();
    fixture["devices"].push_back({{"did", "AB12CD"}, {"restricted", true}});
    return fixture;
  }
  template <typename T>
  T* part(const char* name) const {
    for (QWidget* widget : QApplication::allWidgets())
      if (widget->objectName() == QLatin1String(name) && widget->isVisible())
        if (auto* found = qobject_cast<T*>(widget)) return found;
    return nullptr;
  }
  bool openDialog() {
    QPushButton* manual = nullptr;
    for (auto* button : view_->findChildren<QPushButton*>())
      if (button->objectName() == QLatin1String("addDeviceManual")) manual = button;
    if (!manual) return false;
    manual->click();
    return QTest::qWaitFor([&] { return part<QLineEdit>("manualId") != nullptr; }, 5000);
  }
  QString errorOf(const char* name) const {
    auto* label = part<QLabel>(name);
    return label ? label->text() : QString();
  }
  void type(const char* field, const QString& text) {
    auto* edit = part<QLineEdit>(field);
    ASSERT_TRUE(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  void confirm() { part<QPushButton>("manualConfirm")->click(); }
  // The add under way ends, the clock following real time.
  bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(
        [&] {
          advance(100ms);
          return done();
        },
        20000);
  }
  void showErrorsAndShoot(const char* name) {
    ASSERT_TRUE(openDialog());
    confirm();
    type("manualId", "AB1");
    part<QToolButton>("manualPasswordToggle")->click();
    type("manualPassword", "ab");
    QTest::qWait(50);
    EXPECT_FALSE(testsupport::grabWidgetPng(view_->window(), QString::fromLatin1(name)).isEmpty());
    part<QPushButton>("manualCancel")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return part<QLineEdit>("manualId") == nullptr; }, 5000));
  }

  std::shared_ptr<app_add_device::AddCodeSupport> support_ = std::make_shared<app_add_device::AddCodeSupport>();
};

TEST_F(AddDeviceManualTest, TheDialogChecksItsFieldsAndAddsACameraOrARecorder) {
  makePage({});
  view_->resize(1280, 720);
  view_->show();
  ASSERT_TRUE(openDialog());
  EXPECT_TRUE(part<QLineEdit>("manualName")->text().isEmpty());
  EXPECT_FALSE(part<QLineEdit>("manualPassword")) << "the password section starts closed";

  // Confirm with nothing typed: the name's error only.
  confirm();
  EXPECT_EQ(errorOf("manualNameError"), "设备名称不能为空");
  EXPECT_EQ(errorOf("manualIdError"), "");
  type("manualName", "Shop cam");
  EXPECT_EQ(errorOf("manualNameError"), "");
  type("manualId", " ab12cd ");
  EXPECT_EQ(errorOf("manualIdError"), "设备VUID只能包含字母和数字");

  // The password section: the default, selected on focus, replaced by typing.
  part<QToolButton>("manualPasswordToggle")->click();
  auto* password = part<QLineEdit>("manualPassword");
  ASSERT_TRUE(password);
  EXPECT_EQ(password->text(), "730592");
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  password->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return password->selectedText() == "730592"; }, 2000));
  QTest::keyClicks(password, "ab");
  EXPECT_EQ(password->text(), "ab");
  EXPECT_EQ(errorOf("manualPasswordError"), "设备密码长度须为6-20位");
  part<QToolButton>("manualPasswordClear")->click();
  EXPECT_TRUE(password->text().isEmpty());
  EXPECT_EQ(errorOf("manualPasswordError"), "");
  // Closing the section puts the default back.
  part<QToolButton>("manualPasswordToggle")->click();
  EXPECT_FALSE(part<QLineEdit>("manualPassword"));

  // A camera: the add-code question, then the classic add; the ID is emptied.
  provider_->directConnects = {model::DeviceConnectState::connected};
  ASSERT_TRUE(stores::DeviceManager::getInstance().setSupportMqttBind("AB12CD", 0));
  confirm();
  ASSERT_TRUE(waitFor([&] { return !state().successDevices.value().empty(); }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return part<QLineEdit>("manualId")->text().isEmpty(); }, 5000));
  EXPECT_EQ(support_->asked, 1);
  EXPECT_EQ(provider_->adds.at(0), "connect AB12CD");
  EXPECT_EQ(provider_->adds.at(1), "add AB12CD Shop cam");
  EXPECT_EQ(state().deviceLogs.value().front().message, "开始手动添加设备...");
  EXPECT_EQ(part<QLineEdit>("manualName")->text(), "Shop cam");
  EXPECT_TRUE(part<QLineEdit>("manualId")) << "the dialog stays open";

  // A recorder: the direct add with the default password, no add-code question.
  provider_->adds.clear();
  provider_->nvrLogins = {-10000};
  part<QCheckBox>("manualNvr")->setChecked(true);
  type("manualId", "nvrb000909");
  confirm();
  ASSERT_TRUE(waitFor([&] { return !state().failedDevices.value().empty(); }));
  EXPECT_EQ(provider_->adds, std::vector<std::string>{"nvrlogin NVRB000909 730592"});
  EXPECT_EQ(support_->asked, 1);
  EXPECT_EQ(state().failedDevices.value().back().errorMessage, "密码错误");
  EXPECT_EQ(part<QLineEdit>("manualId")->text(), "nvrb000909") << "kept after a failure";
  part<QPushButton>("manualCancel")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return part<QLineEdit>("manualId") == nullptr; }, 5000));
  page().addLog().onDialogClose();

  // Screenshots with the errors, light and dark.
  showErrorsAndShoot("add_device_manual_errors_light");
  ASSERT_TRUE(core::Locator::global().find<shell::AppThemeController>().setThemeMode(shell::AppThemeMode::dark));
  showErrorsAndShoot("add_device_manual_errors_dark");
}

}  // namespace
}  // namespace pages::add_device_manual_test
