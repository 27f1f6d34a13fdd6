// The account actions of the system settings: the nickname (blanks send nothing), the
// login traces of an account written with capitals, and the password change refused
// for an account with a phone or an e-mail.
#include <QImage>
#include <QRandomGenerator>
#include <sys/stat.h>

#include "model/records/user_model.h"
#include "pages/app_system_settings/avatar_rules.h"
#include "stores/accounts_manager.h"
#include "system_settings_world.h"

namespace pages::testing {
namespace {

using core::LoadingIndicator;

// Adds two ways to run a logic's coroutine to its end from plain test code, and a count of the
// nicknames that were sent.
class AccountSettingsTest : public SystemSettingsWorld {
 protected:
  // Waits until the task has delivered its value. If it doesn't, the test fails and gets a default
  // value, so T needs a default constructor; for bool that is false.
  template <typename T>
  T run(QCoro::Task<T>&& task) {
    std::optional<T> value;
    std::move(task).then([&](T v) { value = std::move(v); });
    EXPECT_TRUE(waitUntil([&] { return value.has_value(); }));
    return value.value_or(T{});
  }
  // A task without a value can't show its end through an optional, so a flag does it.
  void run(QCoro::Task<void>&& task) {
    bool done = false;
    std::move(task).then([&] { done = true; });
    EXPECT_TRUE(waitUntil([&] { return done; }));
  }
  // The fake provider logs a call as its name, a colon and the argument, so comparing the start of
  // the text counts calls whatever name was sent.
  size_t nickNameUploads() const {
    return std::count_if(provider_->calls.begin(), provider_->calls.end(),
                         [](const std::string& call) { return call.rfind("uploadNickName:", 0) == 0; });
  }
};

TEST(AvatarRulesTest, NamesAndSizes) {
  // Case doesn't matter, but the extension must be exactly .jpg: .jpeg is refused, and so is a
  // file named jpg without a dot.
  const std::pair<const char*, bool> names[] = {
      {"/p/me.jpg", true}, {"/p/ME.JPG", true}, {"/p/me.Jpg", true}, {"/p/me.jpeg", false}, {"/p/me.png", false},
      {"/p/jpg", false}};
  for (const auto& [name, accepted] : names) EXPECT_EQ(system_settings::isAcceptedAvatarFile(name), accepted) << name;
  // The limit is 100 * 1024 = 102400 bytes and still belongs to the accepted sizes. One byte more
  // is refused, though the message shows 100.00KB, since 102401 / 1024 is 100.001 before rounding.
  EXPECT_FALSE(system_settings::avatarTooLarge(102400));
  EXPECT_TRUE(system_settings::avatarTooLarge(102401));
  EXPECT_EQ(system_settings::avatarTooLargeText(102401), "裁剪后图片大小必须小于100KB，当前大小: 100.00KB");
}

class AvatarTest : public AccountSettingsTest {
 protected:
  // The sign-in helper can fail fatally without ending this function by itself, hence the wrapper.
  // A general sign-in and a willing provider are the starting point that single tests then change.
  void SetUp() override {
    AccountSettingsTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(signInAs("anna"));
    provider_->user->signType = model::UserSignType::general;
    provider_->acceptHeadImage = true;
  }
  // A picture of `side` pixels, plain or noise (noise stays large as JPEG).
  QString writePicture(const char* name, int side, bool noise) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    if (noise)
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) image.setPixel(x, y, QRandomGenerator::global()->generate());
    const QString file = QString::fromStdString(path(name).string());
    // Writes JPEG data whatever the name says, so a refused .png is refused for its name and not
    // for its content.
    EXPECT_TRUE(image.save(file, "JPEG", 95));
    return file;
  }
  size_t uploads() const {
    return std::count_if(provider_->calls.begin(), provider_->calls.end(),
                         [](const std::string& call) { return call.rfind("uploadHeadImage:", 0) == 0; });
  }
};

// The extension is checked before the crop dialog, so a refused file causes one message and no
// crop.
TEST_F(AvatarTest, OnlyJpgIsAccepted) {
  AppSystemSettingsLogic& logic = open();
  for (const char* name : {"me.jpeg", "me.png"}) {
    avatarDialogs_->picked = writePicture(name, 64, false);
    run(logic.onClickChangeHeadIcon());
  }
  EXPECT_EQ(avatarDialogs_->snacks.size(), 2u);
  EXPECT_EQ(avatarDialogs_->snacks.back(), (std::pair<QString, QString>{"提示", "只支持JPG格式的图片"}));
  EXPECT_EQ(avatarDialogs_->crops, 0);
  EXPECT_EQ(uploads(), 0u);
}

TEST_F(AvatarTest, UploadGoesFromThePrivateFolderAndUpdatesTheState) {
  AppSystemSettingsLogic& logic = open();
  avatarDialogs_->picked = writePicture("ME.JPG", 64, false);
  run(logic.onClickChangeHeadIcon());
  ASSERT_EQ(uploads(), 1u);
  // The upload is the last recorded call; what follows the prefix is the path of the file that was
  // sent.
  const std::string uploaded = provider_->calls.back().substr(std::string("uploadHeadImage:").size());
  const std::filesystem::path file(uploaded);
  EXPECT_EQ(file.filename().string().rfind("avatar_", 0), 0u);
  // The extension keeps the capitals of the picked file, while the rest of the name is new.
  EXPECT_EQ(file.extension(), ".JPG");
  struct stat folder {};
  ASSERT_EQ(::stat(file.parent_path().c_str(), &folder), 0);
  // The mask leaves the permission bits: 0700 gives the owner full access and others none. The
  // owner is checked separately, as the bits don't say who it is.
  EXPECT_EQ(folder.st_mode & 0777, 0700u) << "a folder of this user only";
  EXPECT_EQ(folder.st_uid, ::getuid());
  // The format is named, so reading doesn't depend on the extension.
  const QImage stored(QString::fromStdString(uploaded), "JPEG");
  EXPECT_EQ(stored.size(), QSize(64, 64));
  EXPECT_EQ(logic.state().model.value()->imageFile.value(), uploaded);
  EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::success, "头像更新成功"}));

  // The same picture again, now refused by the provider: the user gets an error instead of the
  // success message.
  provider_->acceptHeadImage = false;
  run(logic.onClickChangeHeadIcon());
  EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::error, "上传头像失败,尝试缩小尺寸后重试"}));
}

TEST_F(AvatarTest, PictureAboveTheLimitIsNotUploaded) {
  AppSystemSettingsLogic& logic = open();
  // Noise hardly compresses: 600 x 600 are 360000 pixels, and staying within 102400 bytes would
  // take less than 0.29 bytes per pixel.
  avatarDialogs_->picked = writePicture("noise.jpg", 600, true);
  run(logic.onClickChangeHeadIcon());
  EXPECT_EQ(uploads(), 0u);
  ASSERT_EQ(avatarDialogs_->snacks.size(), 1u);
  // Only the start of the message is compared, because the size of a random picture differs from
  // run to run.
  EXPECT_TRUE(avatarDialogs_->snacks[0].second.startsWith("裁剪后图片大小必须小于100KB，当前大小: "));
}

TEST_F(AvatarTest, OnlyAGeneralSignInChangesTheAvatar) {
  // Set before the page opens. The picture itself is acceptable, so the refusal can only come from
  // the kind of sign-in.
  provider_->user->signType = model::UserSignType::wechat;
  AppSystemSettingsLogic& logic = open();
  avatarDialogs_->picked = writePicture("me.jpg", 64, false);
  run(logic.onClickChangeHeadIcon());
  EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::error, "登录异常"}));
  EXPECT_EQ(avatarDialogs_->crops, 0);
}

// The name is trimmed before it is judged and sent, so blanks alone count as empty and end the
// action without a request or a message.
TEST_F(AccountSettingsTest, NicknameOfBlanksSendsNothing) {
  signInAs("anna");
  provider_->acceptNickName = true;
  AppSystemSettingsLogic& logic = open();
  logic.state().nickname.set(QStringLiteral("  \t "));
  run(logic.saveNickName());
  EXPECT_EQ(nickNameUploads(), 0u);
  EXPECT_TRUE(toasts_.empty());

  // The outer blanks go and the one inside the name stays.
  logic.state().nickname.set(QStringLiteral("  Anna B  "));
  run(logic.saveNickName());
  EXPECT_TRUE(provider_->called("uploadNickName:Anna B"));
  EXPECT_EQ(logic.state().model.value()->name.value(), "Anna B");
  EXPECT_FALSE(logic.state().requesting.value());
  EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::none, "修改成功"}));

  provider_->acceptNickName = false;
  // Removes the earlier success message, so the check for an empty list sees the refusal alone.
  toasts_.clear();
  logic.state().nickname.set(QStringLiteral("Refused"));
  run(logic.saveNickName());
  EXPECT_EQ(logic.state().model.value()->name.value(), "Anna B");
  // The flag must be cleared after a refusal too, or the page would go on showing a request in
  // progress.
  EXPECT_FALSE(logic.state().requesting.value());
  EXPECT_TRUE(toasts_.empty()) << "a refusal shows nothing";
}

// The flag keys contain the account name as it was written. Clearing has to find them with the
// capitals kept, and must leave other accounts alone.
TEST_F(AccountSettingsTest, ClearingTracesOfAnAccountWrittenWithCapitals) {
  signInAs("Anna@Example.com");
  provider_->user = std::make_shared<model::UserModel>(4242, "k", "Anna@Example.com", model::UserSignType::general);
  auto& accounts = stores::AccountsManager::instance();
  // Replaces the contents of the shared manager with one on this test's preferences; the reference
  // stays valid.
  accounts = stores::AccountsManager(prefs());
  ASSERT_TRUE(accounts.saveUser(stores::User("Anna@Example.com", "secret", true)));
  ASSERT_TRUE(accounts.saveUser(stores::User("bob", "other", true)));
  ASSERT_TRUE(kv().set("tolmek_PC-RUVO_isAutoLogin_Anna@Example.com", true));
  ASSERT_TRUE(kv().set("tolmek_PC-RUVO_manualLogout_Anna@Example.com", false));
  AppSystemSettingsLogic& logic = open();

  // First without confirmation: both accounts must remain.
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
  // The setting becomes unset rather than false, matching the stored flag, which is gone and not
  // switched off.
  EXPECT_EQ(logic.state().isAutoLogin.value(), std::nullopt);
  // Counts over both runs, so the unconfirmed one must have dismissed nothing.
  EXPECT_EQ(dismissals_, 1);
}

TEST_F(AccountSettingsTest, AccountWithPhoneOrEmailNeverOpensThePasswordPage) {
  // Either contact is enough to refuse. In the last row both hold only blanks, which count as
  // none, so the password page opens.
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
    accountDialogs_->passwordDialogs = 0;
    AppSystemSettingsLogic& logic = open();
    EXPECT_EQ(run(logic.onClickChangePassword()), row.opens) << row.email << "/" << row.phone;
    EXPECT_EQ(accountDialogs_->passwordDialogs, row.opens ? 1 : 0);
    EXPECT_EQ(toasts_.size(), row.opens ? 0u : 1u);
    if (!row.opens) {
      EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::none, "暂不支持此客户端修改,请使用app操作"}));
    }
    // Removes the logic so that the next row opens a new one for its own user instead of meeting
    // this one again.
    ASSERT_TRUE(core::Locator::global().deleteInstance<AppSystemSettingsLogic>());
  }
}

}  // namespace
}  // namespace pages::testing
