// The account actions of the system settings: the nickname (blanks send nothing), the
// login traces of an account written with capitals, and the password change refused
// for an account with a phone or an e-mail.
#include "model/records/user_model.h"
#include "stores/accounts_manager.h"
#include "system_settings_world.h"

namespace pages::testing {
namespace {

using core::LoadingIndicator;

class AccountSettingsTest : public SystemSettingsWorld {
 protected:
  template <typename T>
  T run(QCoro::Task<T>&& task) {
    std::optional<T> value;
    std::move(task).then([&](T v) { value = std::move(v); });
    EXPECT_TRUE(waitUntil([&] { return value.has_value(); }));
    return value.value_or(T{});
  }
  void run(QCoro::Task<void>&& task) {
    bool done = false;
    std::move(task).then([&] { done = true; });
    EXPECT_TRUE(waitUntil([&] { return done; }));
  }
  size_t nickNameUploads() const {
    return std::count_if(provider_->calls.begin(), provider_->calls.end(),
                         [](const std::string& call) { return call.rfind("uploadNickName:", 0) == 0; });
  }
};

TEST_F(AccountSettingsTest, NicknameOfBlanksSendsNothing) {
  signInAs("anna");
  provider_->acceptNickName = true;
  AppSystemSettingsLogic& logic = open();
  logic.state().nickname.set(QStringLiteral("  \t "));
  run(logic.saveNickName());
  EXPECT_EQ(nickNameUploads(), 0u);
  EXPECT_TRUE(toasts_.empty());

  logic.state().nickname.set(QStringLiteral("  Anna B  "));
  run(logic.saveNickName());
  EXPECT_TRUE(provider_->called("uploadNickName:Anna B"));
  EXPECT_EQ(logic.state().model.value()->name.value(), "Anna B");
  EXPECT_FALSE(logic.state().requesting.value());
  EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::none, "修改成功"}));

  provider_->acceptNickName = false;
  toasts_.clear();
  logic.state().nickname.set(QStringLiteral("Refused"));
  run(logic.saveNickName());
  EXPECT_EQ(logic.state().model.value()->name.value(), "Anna B");
  EXPECT_FALSE(logic.state().requesting.value());
  EXPECT_TRUE(toasts_.empty()) << "a refusal shows nothing";
}

TEST_F(AccountSettingsTest, ClearingTracesOfAnAccountWrittenWithCapitals) {
  signInAs("Anna@Example.com");
  provider_->user = std::make_shared<model::UserModel>(4242, "k", "Anna@Example.com", model::UserSignType::general);
  auto& accounts = stores::AccountsManager::instance();
  accounts = stores::AccountsManager(prefs());
  ASSERT_TRUE(accounts.saveUser(stores::User("Anna@Example.com", "secret", true)));
  ASSERT_TRUE(accounts.saveUser(stores::User("bob", "other", true)));
  ASSERT_TRUE(kv().set("tolmek_PC-RUVO_isAutoLogin_Anna@Example.com", true));
  ASSERT_TRUE(kv().set("tolmek_PC-RUVO_manualLogout_Anna@Example.com", false));
  AppSystemSettingsLogic& logic = open();

  accountDialogs_->confirm = false;
  run(logic.onClickDelPasswordHistory());
  EXPECT_EQ(accounts.getUsers().size(), 2u) << "nothing without confirmation";

  accountDialogs_->confirm = true;
  logic.state().isAutoLogin.set(true);
  run(logic.onClickDelPasswordHistory());
  ASSERT_EQ(accounts.getUsers().size(), 1u);
  EXPECT_EQ(accounts.getUsers()[0]._username, "bob");
  EXPECT_FALSE(kv().contains("tolmek_PC-RUVO_isAutoLogin_Anna@Example.com"));
  EXPECT_FALSE(kv().contains("tolmek_PC-RUVO_manualLogout_Anna@Example.com"));
  EXPECT_EQ(logic.state().isAutoLogin.value(), std::nullopt);
  EXPECT_EQ(dismissals_, 1);
}

TEST_F(AccountSettingsTest, AccountWithPhoneOrEmailNeverOpensThePasswordPage) {
  const struct {
    const char* email;
    const char* phone;
    bool opens;
  } rows[] = {{"anna@example.com", "", false}, {"", "13800000000", false}, {"  ", " ", true}};
  for (const auto& row : rows) {
    provider_->user = std::make_shared<model::UserModel>(4242, "k", "anna", model::UserSignType::general);
    provider_->user->email.set(row.email);
    provider_->user->phone.set(row.phone);
    toasts_.clear();
    AppSystemSettingsLogic& logic = open();
    EXPECT_EQ(run(logic.onClickChangePassword()), row.opens) << row.email << "/" << row.phone;
    EXPECT_EQ(toasts_.size(), row.opens ? 0u : 1u);
    if (!row.opens) EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::none, "暂不支持此客户端修改,请使用app操作"}));
    ASSERT_TRUE(core::Locator::global().deleteInstance<AppSystemSettingsLogic>());
  }
}

}  // namespace
}  // namespace pages::testing
