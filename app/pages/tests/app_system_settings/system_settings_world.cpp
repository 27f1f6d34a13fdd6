#include "system_settings_world.h"

#include <QTest>

#include "core/clock.h"
#include "core/secret_protector.h"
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

void SystemSettingsWorld::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  // The user record is kept protected.
  ASSERT_TRUE(core::SecretProtector::configure(core::SecretProtector::keyFileIn(dir_.path().toStdString())));
  prefs_ = core::KvStore::open(dir_.filePath("preferences.sqlite").toStdString());
  ASSERT_TRUE(prefs_);
  users_.attach(prefs_.get());
  installed_ = std::make_unique<core::ScopedClock>(clock_);
  desktop_ = std::make_shared<RecordingDesktop>(dir_.filePath("config"));
  core::Locator::global().put<model::IUserProvider>(provider_);
}

void SystemSettingsWorld::TearDown() {
  core::Locator::global().reset();
  installed_.reset();
  users_.attach(nullptr);
  core::SecretProtector::resetInstance();
}

void SystemSettingsWorld::signIn(const std::string& account, int64_t id) {
  ASSERT_TRUE(users_->login(id, account, "auth-key"));
  provider_->user = std::make_shared<model::UserModel>(id, "auth-key", account, model::UserSignType{});
}

AppSystemSettingsLogic& SystemSettingsWorld::open() {
  SystemSettingsEnvironment environment;
  environment.desktop = desktop_;
  environment.preferences = [this] { return prefs_.get(); };
  environment.users = [] { return core::tryFind<model::IUserProvider>(); };
  auto language = std::make_shared<StoredLanguage>(&storedLanguage_);
  environment.languages = [language] { return language.get(); };
  environment.packageAppName = [this] { return appName_; };
  environment.storeId = [] { return std::string("9STORE"); };
  environment.partnerUrl = [] { return std::string("https://partner.example/"); };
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
