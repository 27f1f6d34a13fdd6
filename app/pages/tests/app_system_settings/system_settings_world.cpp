#include "system_settings_world.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

#include "core/clock.h"
#include "core/service_locator.h"
#include "model/interface/i_language_provider.h"
#include "model/records/user_model.h"

namespace pages::testing {

namespace {

class StoredLanguage final : public model::ILanguageProvider {
 public:
  explicit StoredLanguage(const std::optional<std::string>* code) : code_(code) {}
  std::optional<std::string> getCurrentLanguageCode() const override { return *code_; }
  bool setCurrentLanguageCode(const std::optional<std::string>&) override { return false; }

 private:
  const std::optional<std::string>* code_;
};

}  // namespace

QCoro::Task<bool> RecordingDesktop::setNotificationEnabled(bool enabled) {
  notificationRequests.push_back(enabled);
  if (acceptNotificationSwitch) notificationsOn = enabled;
  co_return acceptNotificationSwitch;
}

QCoro::Task<bool> RecordingDesktop::createShortcut() {
  ++shortcutCreations;
  co_await core::sleepFor(std::chrono::seconds(1));
  shortcutPresent = true;
  co_return true;
}

QCoro::Task<AvatarCrop> ScriptedAvatarDialogs::crop(QByteArray picture) {
  ++crops;
  QByteArray png;
  QBuffer buffer(&png);
  const bool made = buffer.open(QIODevice::WriteOnly) && QImage::fromData(picture).save(&buffer, "PNG");
  co_return AvatarCrop{made ? AvatarCrop::Outcome::cropped : AvatarCrop::Outcome::failed, png};
}

void SystemSettingsWorld::SetUp() {
  StoreTest::SetUp();
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(path("data").string()));
  desktop_ = std::make_shared<RecordingDesktop>(QString::fromStdString(path("config").string()));
  core::Locator::global().put<model::IUserProvider>(provider_);
}

void SystemSettingsWorld::TearDown() {
  if (HasFailure())  // what the user was told, to read a failure by
    for (const Toast& toast : toasts_) ADD_FAILURE() << "toast " << int(toast.mark) << " " << toast.message.toStdString();
  core::Locator::global().reset();
  qunsetenv("XDG_DATA_HOME");
  StoreTest::TearDown();
}

void SystemSettingsWorld::signInAs(const std::string& account, int64_t id) {
  ASSERT_TRUE(users().login(id, account, "auth-key"));
  provider_->user = std::make_shared<model::UserModel>(id, "auth-key", account, model::UserSignType{});
}

AppSystemSettingsLogic& SystemSettingsWorld::open() {
  SystemSettingsEnvironment environment;
  environment.desktop = desktop_;
  environment.storageDialogs = dialogs_;
  environment.accountDialogs = accountDialogs_;
  environment.avatarDialogs = avatarDialogs_;
  environment.logFolder = [this] { return QString::fromStdString(path("data/KQLog").string()); };
  environment.showStatus = [this](const QString& status, std::optional<double> progress) {
    statuses_.emplace_back(status, progress);
  };
  environment.dismissStatus = [this] { ++dismissals_; };
  environment.aiCommand = [this] { return ai_.get(); };
  environment.aiCommandAllowed = [this] { return aiAllowed_; };
  environment.aiCommandDialogs = aiDialogs_;
  environment.setClipboardText = [this](const QString& text) { clipboard_.push_back(text); };
  environment.preferences = [this] { return &kv(); };
  environment.users = [] { return core::tryFind<model::IUserProvider>(); };
  auto language = std::make_shared<StoredLanguage>(&storedLanguage_);
  environment.languages = [language] { return language.get(); };
  environment.packageAppName = [this] { return appName_; };
  environment.storeId = [] { return std::string("9STORE"); };
  environment.partnerUrl = [] { return std::string("https://partner.example/"); };
  environment.wideviewUrl = [] { return std::string("https://wideview.example/wideviewMobile/index"); };
  environment.uiLocale = [this] { return uiLocale_; };
  environment.systemLocale = [this] { return systemLocale_; };
  environment.toast = [this](core::LoadingIndicator::Mark mark, const QString& message) {
    toasts_.push_back({mark, message});
  };
  core::Locator::global().lazyPut<AppSystemSettingsLogic>(
      [environment] { return std::make_shared<AppSystemSettingsLogic>(environment); });
  auto& logic = core::Locator::global().find<AppSystemSettingsLogic>();
  EXPECT_TRUE(waitUntil([&] { return logic.startFinished(); }));
  return logic;
}

bool SystemSettingsWorld::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds step) {
  return QTest::qWaitFor(
      [&] {
        clock_.advance(step);
        return done();
      },
      10000);
}

}  // namespace pages::testing
