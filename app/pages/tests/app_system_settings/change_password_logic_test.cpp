// The change-password controller over a recording account provider and a fake clock:
// the checks of the entries, the service's codes, and after a change the remembered
// account (only when it was remembered), the page shares, the sign-out of at most 3 s
// and the restart 2 s later; a second press does nothing.
#include <gtest/gtest.h>

#include <QTest>

#include "core/fake_clock.h"
#include "core/scoped_locator.h"
#include "core/service_locator.h"
#include "model/records/user_model.h"
#include "pages/app_change_password/app_change_password_logic.h"
#include "pages_test_support.h"

namespace pages::testing {
namespace {

class ChangePasswordLogicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    users_->user = std::make_shared<model::UserModel>(7, "k", "namely", model::UserSignType::general);
    ChangePasswordEnvironment environment;
    environment.users = [this] { return users_.get(); };
    environment.snack = [this](const QString& message) { snacks_.push_back(message); };
    environment.toast = [this](const QString& message) { toasts_.push_back(message); };
    environment.showLoading = [this] { ++loadings_; };
    environment.dismissLoading = [this] { ++dismissals_; };
    environment.isRemembered = [this](const std::string&) { return remembered_; };
    environment.stopPageShares = [this]() -> QCoro::Task<void> {
      ++shareStops_;
      co_return;
    };
    environment.restart = [this]() -> QCoro::Task<void> {
      restartedAt_ = clock_.monotonicMs();
      co_return;
    };
    logic_ = std::make_unique<AppChangePasswordLogic>(environment);
  }
  void fill(const char* original, const char* fresh, const char* repeated) {
    logic_->state().originalPwd.set(original);
    logic_->state().newPwd.set(fresh);
    logic_->state().repeatPwd.set(repeated);
  }
  void press() {
    bool done = false;
    logic_->changePassword().then([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
  }
  size_t requests() const {
    return std::count_if(users_->calls.begin(), users_->calls.end(),
                         [](const std::string& call) { return call.rfind("changeUserPassword:", 0) == 0; });
  }

  core::FakeClock clock_;
  core::ScopedClock installed_{clock_};
  testsupport::ScopedGlobalLocator locator_;
  std::shared_ptr<FakeUserProvider> users_ = std::make_shared<FakeUserProvider>();
  std::unique_ptr<AppChangePasswordLogic> logic_;
  std::vector<QString> snacks_, toasts_;
  int loadings_ = 0, dismissals_ = 0, shareStops_ = 0;
  bool remembered_ = false;
  std::optional<int64_t> restartedAt_;
};

TEST_F(ChangePasswordLogicTest, ValidationRows) {
  const struct {
    const char* fresh;
    const char* repeated;
    const char* snack;  // none: the request is sent
  } rows[] = {
      {"abcd1234", "abcd1234", nullptr},
      {"abcdefgh", "abcdefgh", "密码需包含数字和字母"},
      {"abc1234", "abc1234", "密码必须在8-31个字符之间"},
      {"a234567890123456789012345678901", "a234567890123456789012345678901", nullptr},
      {"a2345678901234567890123456789012", "a2345678901234567890123456789012", "密码必须在8-31个字符之间"},
      {"  abcd1234  ", "abcd1234", nullptr},
      {"abcd1234", "abcd12345", "两次密码不同，请重新输入"},
      {"", "", ""},  // empty: silent
  };
  users_->changePasswordCode = 10006;
  for (const auto& row : rows) {
    snacks_.clear();
    users_->calls.clear();
    SCOPED_TRACE(row.fresh);
    fill(" old ", row.fresh, row.repeated);
    press();
    if (row.snack && *row.snack) {
      EXPECT_EQ(snacks_, std::vector<QString>{row.snack}) << row.fresh;
      EXPECT_EQ(requests(), 0u) << row.fresh;
    } else if (row.snack) {
      EXPECT_TRUE(snacks_.empty());
      EXPECT_EQ(requests(), 0u);
    } else {
      EXPECT_EQ(requests(), 1u) << row.fresh;
      EXPECT_EQ(users_->calls.back(), "changeUserPassword:old:" + QString(row.fresh).trimmed().toStdString())
          << "blanks are trimmed before the request";
    }
  }
  EXPECT_EQ(AppChangePasswordState::kMaxPasswordLength, 31);
}

TEST_F(ChangePasswordLogicTest, CodesOfTheService) {
  const std::pair<int64_t, const char*> rows[] = {
      {401, "请输入正确的原始密码"}, {550, "请输入正确的原始密码"}, {-1, "网络请求失败,请重新尝试"}, {0, "密码修改失败"}};
  for (const auto& [code, snack] : rows) {
    snacks_.clear();
    users_->changePasswordCode = code;
    fill("old12345", "new12345", "new12345");
    press();
    EXPECT_EQ(snacks_, std::vector<QString>{snack}) << code;
    EXPECT_TRUE(logic_->buttonEnable());
    EXPECT_FALSE(logic_->state().requesting.value());
  }
}

TEST_F(ChangePasswordLogicTest, AccountWithPhoneNeverSendsTheRequest) {
  users_->user->phone.set("13800000000");
  fill("old12345", "new12345", "new12345");
  press();
  EXPECT_EQ(snacks_, std::vector<QString>{"暂不支持此客户端修改,请使用app操作"});
  EXPECT_EQ(requests(), 0u);
}

TEST_F(ChangePasswordLogicTest, SuccessSignsOutAndRestartsTwoSecondsLater) {
  users_->changePasswordCode = 200;
  fill("old12345", "new12345", "new12345");
  const int64_t start = clock_.monotonicMs();
  bool ended = false;
  logic_->changePassword().then([&] { ended = true; });  // ends with the restart
  ASSERT_TRUE(QTest::qWaitFor([&] { return users_->called("signOut"); }, 2000));
  EXPECT_EQ(toasts_, std::vector<QString>{"修改成功,即将重新登录"});
  EXPECT_FALSE(logic_->buttonEnable());
  EXPECT_TRUE(users_->called("signOut"));
  EXPECT_EQ(shareStops_, 1);
  EXPECT_FALSE(users_->called("saveUser:namely:new12345:remember")) << "the account was not remembered";
  EXPECT_FALSE(restartedAt_);
  clock_.advance(std::chrono::milliseconds(1999));
  EXPECT_FALSE(restartedAt_);
  clock_.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return restartedAt_.has_value() && ended; }, 2000));
  EXPECT_EQ(*restartedAt_ - start, 2000);

  press();  // a second press does nothing
  EXPECT_EQ(requests(), 1u);
}

TEST_F(ChangePasswordLogicTest, RememberedAccountKeepsItsFlagAndSlowSignOutIsCut) {
  users_->changePasswordCode = 200;
  users_->signOutHangs = true;
  remembered_ = true;
  fill("old12345", "new12345", "new12345");
  const int64_t start = clock_.monotonicMs();
  auto changing = logic_->changePassword();
  ASSERT_TRUE(QTest::qWaitFor([&] { return users_->called("signOut"); }, 2000));
  EXPECT_TRUE(users_->called("saveUser:namely:new12345:remember"));
  const int dismissedBefore = dismissals_;
  clock_.advance(std::chrono::seconds(3));
  EXPECT_EQ(dismissals_, dismissedBefore + 1) << "the sign-out waited at most 3 s";
  clock_.advance(std::chrono::seconds(2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return restartedAt_.has_value(); }, 2000));
  EXPECT_EQ(*restartedAt_ - start, 5000);
  clock_.advance(std::chrono::hours(1));  // the hanging sign-out ends before the test does
}

TEST_F(ChangePasswordLogicTest, RegisteredUnderItsFiveRoles) {
  auto owned = std::make_shared<AppChangePasswordLogic>(ChangePasswordEnvironment{});
  AppChangePasswordLogic* logic = owned.get();
  core::Locator::global().put<AppChangePasswordLogic>(owned);
  const std::string tag = AppChangePasswordLogic::tag();
  EXPECT_EQ(logic->putKeys(), (std::vector<std::string>{"RepeatPasswordLogic" + tag, "OriginalPasswordLogic" + tag,
                                                       "NewPasswordLogic" + tag, "DoneButtonLogic" + tag,
                                                       "DescriptionLogic" + tag}));
  EXPECT_EQ(core::Locator::global().tryFind<DoneButtonLogic>(tag), static_cast<DoneButtonLogic*>(logic));
  ASSERT_TRUE(core::Locator::global().deleteInstance<AppChangePasswordLogic>());
  EXPECT_EQ(core::Locator::global().tryFind<DoneButtonLogic>(tag), nullptr);
}

}  // namespace
}  // namespace pages::testing
