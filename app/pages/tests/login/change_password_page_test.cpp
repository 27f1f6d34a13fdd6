// The password dialog against cloudsim with the real account provider, for an account
// known by its name only: the page as it opens, the checks of what is typed, the
// service's refusals, cloudsim gone, and a change that signs out, restarts 2 s later and
// leaves the new password the one that signs in.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "await_task.h"
#include "core/coro.h"
#include "core/navigator.h"
#include "core/overlay_messages.h"
#include "login_fixture.h"
#include "pages/app_change_password/app_change_password_page.h"
#include "pages/app_system_settings/account_dialogs.h"
#include "platform/user_manager.h"
#include "shell/brand/app_theme_controller.h"
#include "widget_grab.h"

using namespace std::chrono_literals;

namespace pages::testing {
namespace {

constexpr const char* kName = "walter7";
constexpr const char* kOldPassword = "Walter-pass-4";

// The first visible label of any window that shows exactly `text`.
QLabel* visibleLabel(const QString& text) {
  // Goes through all windows because messages and dialogs may lie outside the page. Text that is
  // only part of a label does not match.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    for (QLabel* label : top->findChildren<QLabel*>())
      if (label->isVisible() && label->text() == text) return label;
  }
  return nullptr;
}

class ChangePasswordPageTest : public LoginFixture {
 protected:
  // Called by the base class while it sets up, before cloudsim starts, so the account is there
  // from the first request on.
  nlohmann::ordered_json cloudData() const override {
    nlohmann::ordered_json data = testsupport::CloudsimFixture::defaultFixture();
    // Added to the default accounts. Email and phone are empty, which leaves the name as the one
    // way to sign in.
    data["accounts"].push_back({{"userid", 400004},
                                {"authkey", "ak-named-3b7e51c0d2"},
                                {"region", "1"},
                                {"email", ""},
                                {"phone", ""},
                                {"password", kOldPassword},
                                {"name", kName}});
    return data;
  }

  void SetUp() override {
    LoginFixture::SetUp();
    // A fatal failure in the base SetUp only leaves that function. Without this check the lines
    // below would use objects that were never made.
    if (HasFatalFailure()) return;
    ASSERT_EQ(signIn(kOldPassword), model::SignInState::success);
    openDialog();
  }

  // Can be called again once the dialog has closed. Each opening builds a new page, so the entries
  // and the button are looked up afresh.
  void openDialog() {
    closed_ = false;
    // The flag is passed as a parameter, not captured: parameters are kept with the coroutine,
    // while captures would go with the temporary lambda at the end of this statement.
    core::launch(
        [](bool* closed) -> QCoro::Task<void> {
          auto shown = IAccountDialogs::processDefault()->openPasswordDialog();
          // Resumes only when the dialog has closed, so closed_ tells a finished dialog from one
          // that is merely hidden.
          co_await std::move(shown);
          *closed = true;
        }(&closed_),
        "password dialog");
    ASSERT_TRUE(settleUntil([&] { return page() != nullptr; }));
    original_ = field("originalPassword");
    fresh_ = field("newPassword");
    repeat_ = field("repeatPassword");
    done_ = page()->findChild<QPushButton*>(QStringLiteral("changePasswordDone"));
    ASSERT_TRUE(original_ && fresh_ && repeat_ && done_);
  }

  void TearDown() override {
    core::Snack::hide();
    // Closed while the window and the services still exist, and settled so that the waiting
    // coroutine can end before the members it writes to are gone. Both checks cover a test that
    // closed the dialog itself or a SetUp that failed early.
    if (QDialog* shown = dialog()) shown->reject();
    if (window_) window_->settle();
    LoginFixture::TearDown();
  }

  model::SignInState signIn(const std::string& password) {
    // No answer within 20 s counts as a network error, so a timeout can never pass for a
    // successful sign-in.
    return testsupport::awaitTask(users_->signIn(kName, password, false, model::Json(), ""), 20s)
        .value_or(model::SignInState::networkError);
  }

  // Runs the loop without moving the fake clock until `done` or 20 s of real time.
  bool settleUntil(const std::function<bool()>& done) {
    return QTest::qWaitFor(
        [&] {
          window_->settle();
          return done();
        },
        20000);
  }

  // The dialog: a card over the main window.
  static QDialog* dialog() {
    // Searches all widgets, since the dialog need not be a top-level window. The visibility check
    // passes over one that has closed but is not yet deleted.
    for (QWidget* widget : QApplication::allWidgets())
      if (widget->objectName() == QStringLiteral("navigatorDialog") && widget->isVisible())
        return qobject_cast<QDialog*>(widget);
    return nullptr;
  }
  static AppChangePasswordPage* page() {
    QDialog* shown = dialog();
    return shown ? shown->findChild<AppChangePasswordPage*>() : nullptr;
  }
  // Needs an open dialog, as page() is null without one.
  QLineEdit* field(const char* name) const { return page()->findChild<QLineEdit*>(QString::fromLatin1(name)); }

  void type(const QString& old, const QString& fresh, const QString& repeated) {
    for (auto [entry, text] : {std::pair{original_, old}, std::pair{fresh_, fresh}, std::pair{repeat_, repeated}}) {
      // Typed keys are added to what is there, so the entry is emptied first. Key events, unlike
      // setText(), go through the entry's own input handling.
      entry->clear();
      QTest::keyClicks(entry, text);
    }
  }

  // Presses "确定" and waits for the snack message; empty when none came while the
  // loop ran idle and no request was running.
  QString press() {
    QTest::mouseClick(done_, Qt::LeftButton);
    // Looked up on each press and checked for null, since the controller goes away with its page.
    auto* logic = core::Locator::global().tryFind<AppChangePasswordLogic>();
    // Either end will do: a refused entry shows a message, while an ignored press leaves no
    // request running and no message.
    const bool ended = settleUntil([&] { return core::Snack::isShowing() || (logic && !logic->state().requesting.value()); });
    EXPECT_TRUE(ended);
    window_->settle();
    if (!core::Snack::isShowing()) return {};
    QString text;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* snack = top->findChild<QWidget*>(QStringLiteral("snackMessage")))
        if (auto* label = snack->findChild<QLabel*>(QStringLiteral("overlayText"))) text = label->text();
    // Taken away so that the next press cannot end on this message and report it as its own.
    core::Snack::hide();
    return text;
  }

  // cloudsim's log keeps growing through a test, so callers compare with a count taken earlier.
  // Not to be called once sim_ has been reset.
  size_t changeRequests() const { return sim_->requestsTo("/user/password/update").size(); }

  bool closed_ = false;
  // These belong to the page and are valid only until the dialog closes; openDialog() sets them
  // again.
  QLineEdit* original_ = nullptr;
  QLineEdit* fresh_ = nullptr;
  QLineEdit* repeat_ = nullptr;
  QPushButton* done_ = nullptr;
};

TEST_F(ChangePasswordPageTest, OpensWithItsPartsAndTheOldEntryFocused) {
  QDialog* shown = dialog();
  EXPECT_EQ(shown->findChild<QWidget*>(QStringLiteral("dialogCard"))->size(), QSize(600, 500));
  EXPECT_TRUE(page()->findChild<QLabel*>(QStringLiteral("changePasswordTitle"))->text() == "修改密码");
  const struct {
    QLineEdit* entry;
    const char* hint;
  } rows[] = {{original_, "请输入旧密码"}, {fresh_, "请输入新密码"}, {repeat_, "请再次输入新密码"}};
  for (const auto& row : rows) {
    EXPECT_EQ(row.entry->placeholderText(), QString::fromUtf8(row.hint));
    EXPECT_EQ(row.entry->echoMode(), QLineEdit::Password);
    EXPECT_EQ(row.entry->parentWidget()->height(), 44);
  }
  // Waited for, as the focus may arrive only after the dialog has been shown.
  EXPECT_TRUE(settleUntil([&] { return shown->focusWidget() == original_; }));
  EXPECT_EQ(done_->text(), "确定");
  EXPECT_TRUE(visibleLabel(QStringLiteral("修改密码说明")));
  EXPECT_TRUE(visibleLabel(QStringLiteral("2.密码格式：长度必须在8-31个字符之间，包含数字和字母")));
  // No 32nd character.
  QTest::keyClicks(fresh_, QStringLiteral("Abcdefgh1-Abcdefgh1-Abcdefgh1-xyz"));
  EXPECT_EQ(fresh_->text().size(), 31);

  // The close button closes the dialog and its page's controller goes with it.
  QTest::mouseClick(page()->findChild<QPushButton*>(QStringLiteral("changePasswordClose")), Qt::LeftButton);
  ASSERT_TRUE(settleUntil([&] { return closed_; }));
  EXPECT_FALSE(dialog());
  // Disposal is put off until later, so the controller may still be registered just after the
  // dialog has closed. The flush carries it out before the check.
  window_->root->flushDisposals();
  EXPECT_FALSE(core::Locator::global().tryFind<AppChangePasswordLogic>());
}

TEST_F(ChangePasswordPageTest, AClickOutsideClosesIt) {
  // (20, 20) lies inside the card and (4, 4) of the dialog lies outside it, in the area around the
  // card.
  QTest::mouseClick(page(), Qt::LeftButton, {}, QPoint(20, 20));
  window_->settle();
  EXPECT_TRUE(dialog()) << "a click on the card leaves it open";
  QTest::mouseClick(dialog(), Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_TRUE(settleUntil([&] { return closed_; }));
  EXPECT_FALSE(dialog());
}

TEST_F(ChangePasswordPageTest, AnotherRouteInTheDialogShowsTheFallbackWhoseBackCloses) {
  auto* navigator = dialog()->findChild<core::Navigator*>(QStringLiteral("dialogNavigator"));
  ASSERT_TRUE(navigator);
  // Pushed on the dialog's own navigator, so the fallback page appears inside the dialog and not
  // in the main window.
  navigator->pushNamed(QStringLiteral("/nowhere"));
  ASSERT_TRUE(settleUntil([&] { return visibleLabel(QStringLiteral("迷失了")) != nullptr; }));
  auto* back = dialog()->findChild<QPushButton*>(QStringLiteral("lostRouteBack"));
  ASSERT_TRUE(back && back->isVisible());
  EXPECT_EQ(back->toolTip(), "返回");
  QTest::mouseClick(back, Qt::LeftButton);
  // Back closes the whole dialog; it does not return to the password page underneath.
  EXPECT_TRUE(settleUntil([&] { return closed_; }));
  EXPECT_FALSE(dialog());
}

TEST_F(ChangePasswordPageTest, ChecksRefusalsAndCloudsimGone) {
  const struct {
    const char* old;
    const char* fresh;
    const char* repeated;
    const char* snack;  // "": none
    bool sent;
  } rows[] = {
      {"", "Abcd1234", "Abcd1234", "", false},
      {kOldPassword, "", "", "", false},
      {kOldPassword, "abcdefgh", "abcdefgh", "密码需包含数字和字母", false},
      {kOldPassword, "abc1234", "abc1234", "密码必须在8-31个字符之间", false},
      {kOldPassword, "Abcd1234", "Abcd1235", "两次密码不同，请重新输入", false},
      // Blanks around each entry are dropped before the checks and the request.
      {"  Not-the-old-1 ", " Abcd1234", "Abcd1234  ", "请输入正确的原始密码", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.old) + "/" + row.fresh + "/" + row.repeated);
    // Taken anew for each row, so the check shows whether this very press reached the service.
    const size_t before = changeRequests();
    type(QString::fromUtf8(row.old), QString::fromUtf8(row.fresh), QString::fromUtf8(row.repeated));
    EXPECT_EQ(press(), QString::fromUtf8(row.snack));
    EXPECT_EQ(changeRequests(), before + (row.sent ? 1 : 0));
  }
  // Only the last row was sent, so the newest request is its own, and the body shows both
  // passwords without their blanks.
  const auto sent = sim_->requestsTo("/user/password/update").back()["body"];
  EXPECT_EQ(sent["oldPassword"], "Not-the-old-1");
  EXPECT_EQ(sent["newPassword"], "Abcd1234");
  // The entries keep what was typed for a correction.
  EXPECT_EQ(original_->text(), "  Not-the-old-1 ");

  // Ends cloudsim, so the next request finds no server. The entries are valid here, which leaves
  // the network as the only cause of the message.
  sim_.reset();
  type(QString::fromLatin1(kOldPassword), QStringLiteral("Abcd1234"), QStringLiteral("Abcd1234"));
  EXPECT_EQ(press(), "网络请求失败,请重新尝试");
  EXPECT_EQ(done_->text(), "确定") << "a network failure can be tried again";
  EXPECT_EQ(window_->restarts, 0);
}

TEST_F(ChangePasswordPageTest, ChangeSignsOutRestartsTwoSecondsLaterAndTheNewPasswordSignsIn) {
  type(QString::fromLatin1(kOldPassword), QStringLiteral("abcd1234"), QStringLiteral("abcd1234"));
  QTest::mouseClick(done_, Qt::LeftButton);
  // Waits for the message, the sign-out at the service and the loss of the stored user together,
  // since they need not happen in the same turn of the loop.
  ASSERT_TRUE(settleUntil([&] {
    return visibleLabel(QStringLiteral("修改成功,即将重新登录")) && !sim_->requestsTo("/user/logout").empty() &&
           !platform::UserManager::getInstance().currentUser();
  }));
  // The success text is shown by other means than the snack message that reports errors.
  EXPECT_FALSE(core::Snack::isShowing());
  window_->settle();
  // 1999 ms and then 1 ms more pin the delay to exactly 2 s: no restart after the first step, one
  // after the second.
  window_->clock.advance(1999ms);
  window_->settle();
  EXPECT_EQ(window_->restarts, 0);
  window_->clock.advance(1ms);
  ASSERT_TRUE(settleUntil([&] { return window_->restarts == 1; }));

  // The page stays inert until the new process runs.
  const size_t requests = changeRequests();
  // An empty result and an unchanged count show that a press after the change neither reports
  // anything nor sends a second request.
  EXPECT_EQ(press(), "");
  EXPECT_EQ(changeRequests(), requests);

  // Asked straight from the account provider, without the page: the service now has to refuse the
  // old password and accept the new one.
  EXPECT_EQ(signIn(kOldPassword), model::SignInState::passwordError);
  EXPECT_EQ(signIn("abcd1234"), model::SignInState::success);
}

// The page with an error as a user sees it: the dialog's card over the window and the
// snack message at the window's bottom (screenshots change_password_error_light and _dark).
TEST_F(ChangePasswordPageTest, ErrorScreenshotsLightAndDark) {
  window_->window->resize(1200, 760);
  if (!core::Locator::global().isRegistered<shell::AppThemeController>())
    core::Locator::global().put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
  for (const auto mode : {shell::AppThemeMode::light, shell::AppThemeMode::dark}) {
    const QString name = mode == shell::AppThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light");
    SCOPED_TRACE(name.toStdString());
    (void)core::Locator::global().find<shell::AppThemeController>().setThemeMode(mode);
    // The dialog is closed and built again for each mode, so the page in the picture was made
    // under the theme just set. closed_ has to be seen as true first, because openDialog() clears
    // it.
    dialog()->reject();
    ASSERT_TRUE(settleUntil([&] { return closed_; }));
    openDialog();
    // Letters only, so the page refuses the entry by itself and no request has to be waited for.
    type(QString::fromLatin1(kOldPassword), QStringLiteral("abcdefgh"), QStringLiteral("abcdefgh"));
    QTest::mouseClick(done_, Qt::LeftButton);
    // press() is not used here because it hides the message, which has to be in the picture.
    ASSERT_TRUE(settleUntil([&] { return visibleLabel(QStringLiteral("密码需包含数字和字母")); }));
    window_->clock.advance(1s);  // the snack message's slide has ended
    window_->settle();
    const QString path = testsupport::grabWidgetPng(window_->window.get(), "change_password_error_" + name);
    EXPECT_FALSE(path.isEmpty());
    // Otherwise the first mode's message would still be up in the second pass and satisfy its wait
    // too early.
    core::Snack::hide();
  }
}

}  // namespace
}  // namespace pages::testing
