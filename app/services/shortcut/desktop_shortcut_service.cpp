/*
 * Checks, repairs and creates the desktop shortcut by asking the native runner over a platform
 * channel, and offers at start-up to create it. The calls exists, repairIfNeeded and create share
 * one path: loadConfiguredBrand refreshes the product name, nameArguments turns it and the
 * platform language into arguments, and askRunner turns the reply into a Result, whose failure is
 * logged and read as false. maybePromptOnFirstLaunch chains these steps and leaves a mark in the
 * settings box once the question is settled.
 */
#include "services/shortcut/desktop_shortcut_service.h"

#include <QApplication>
#include <QLocale>

#include "core/clock.h"
#include "core/coro.h"
#include "core/kv_store.h"
#include "core/navigator.h"
#include "core/overlay_messages.h"
#include "engine/encodable_value.h"
#include "logging/kq_log.h"
#include "platform/platform_messenger.h"
#include "shell/brand/app_global.h"
#include "shell/startup/app_stores.h"
#include "translations/tr.h"
#include "translations/ui_locale.h"

namespace services {

namespace desktop_shortcut_service {

using engine::EncodableMap;
using engine::EncodableValue;

// The shortcut's name by the edition's product name, with a Chinese platform language.
struct ChineseName {
  // Compared exactly, including case, with what brandName returns.
  const char* productName;
  const char* chineseName;
};
constexpr ChineseName kChineseNames[] = {
    {"Ruvo Pro", "柯凡看看专业版"}, {"Corvane Durud", "柯凡视界"}, {"Zelmora", "卢姆拉"},
    {"Faldor", "法多尔"},          {"Pexo", "佩克索"},
};

std::string trimmedName(const std::string& text) {
  return QString::fromStdString(text).trimmed().toStdString();
}

// The question may appear only over a plain page: no modal widget is active, the root navigator is
// visible, and its top route, if it has one, is a page rather than a dialog.
bool noDialogOpen() {
  if (QApplication::activeModalWidget()) return false;
  const core::Navigator* root = core::Navigator::root();
  const core::Route* top = root ? root->top() : nullptr;
  return root && root->isVisible() && (!top || top->isPage());
}

}  // namespace desktop_shortcut_service

using namespace desktop_shortcut_service;

DesktopShortcutEnvironment DesktopShortcutEnvironment::processDefaults() {
  DesktopShortcutEnvironment environment;
  environment.call = [](std::string method, std::unique_ptr<EncodableValue> arguments) {
    return platform::invokeChannel(platform::platformMessenger(), DesktopShortcutService::kChannel, std::move(method),
                                   std::move(arguments));
  };
  environment.settingsBox = [] { return shell::AppStores::settingsBox(); };
  environment.packageAppName = [] { return shell::AppGlobal::ensurePackageInfo().appName; };
  environment.platformLocale = [] { return QLocale::system().name().toStdString(); };
  environment.canAsk = noDialogOpen;
  environment.showSuccess = [](const QString& message) { core::LoadingIndicator::showSuccess(message); };
  environment.showError = [](const QString& message) { core::LoadingIndicator::showError(message); };
  return environment;
}

DesktopShortcutService::DesktopShortcutService(DesktopShortcutEnvironment environment)
    : environment_(std::move(environment)) {}

QCoro::Task<core::Result<bool>> DesktopShortcutService::askRunner(const char* method,
                                                                 std::unique_ptr<EncodableValue> arguments) {
  // An environment without a channel gives an ordinary failure, so callers need no separate test.
  if (!environment_.call) co_return core::Result<bool>::failure("no_channel", "the runner's channel is not there");
  // Calls are made before their await: GCC 12 destroys the temporaries of a co_await
  // expression twice.
  auto call = environment_.call(method, std::move(arguments));
  const platform::ChannelReply reply = co_await std::move(call);
  // A failed reply without a code is reported as "not_implemented", so the logged error has a
  // code.
  if (!reply.ok()) co_return core::Result<bool>::failure(reply.code.empty() ? "not_implemented" : reply.code, reply.message);
  // A reply that succeeds but holds no bool counts as false, not as an error.
  const bool* answer = reply.value.GetIf<bool>();
  co_return core::Result<bool>::success(answer && *answer);
}

// Asks again each time. A failed call or a blank answer leaves the name from an earlier call in
// place.
QCoro::Task<void> DesktopShortcutService::loadConfiguredBrand() {
  if (!environment_.call) co_return;
  auto call = environment_.call("getProductName", nullptr);
  const platform::ChannelReply reply = co_await std::move(call);
  if (!reply.ok()) {
    KQLog::error("读取桌面快捷方式品牌名失败: " + reply.code + " " + reply.message);
    co_return;
  }
  const std::string* name = reply.value.GetIf<std::string>();
  if (name && !trimmedName(*name).empty()) nativeProductName_ = trimmedName(*name);
}

std::string DesktopShortcutService::brandName() const {
  // The runner's name comes first, then the package's; loadConfiguredBrand stores no blank name,
  // so an empty answer cannot hide the package name.
  const std::string name =
      trimmedName(nativeProductName_.value_or(environment_.packageAppName ? environment_.packageAppName() : std::string()));
  // Some package information yields "Unknown" or nothing; a shortcut must not carry that as its
  // name.
  return name.empty() || name == "Unknown" ? kFallbackBrand : name;
}

// Looks at the platform's language, not at the one chosen in the UI.
bool DesktopShortcutService::chineseLanguage() const {
  const std::string locale = environment_.platformLocale ? environment_.platformLocale() : std::string();
  return shell::canonicalLanguage(shell::parseUiLocale(locale).language) == "zh";
}

std::string DesktopShortcutService::shortcutDisplayName() const {
  const std::string brand = brandName();
  // Only a listed brand is translated, and only for Chinese; any other brand keeps its own name.
  if (!chineseLanguage()) return brand;
  for (const auto& row : kChineseNames)
    if (brand == row.productName) return row.chineseName;
  return brand;
}

std::string DesktopShortcutService::shortcutIconLocale() const {
  // One brand picks its icon by language; the others send an empty iconLocale.
  if (brandName() != "Corvane Durud") return {};
  return chineseLanguage() ? "zh" : "en";
}

// The calls that check, repair and create all take their arguments from here, so they refer to a
// shortcut of the same name.
std::unique_ptr<EncodableValue> DesktopShortcutService::nameArguments() const {
  return std::make_unique<EncodableValue>(EncodableMap{{EncodableValue("name"), EncodableValue(shortcutDisplayName())},
                                                       {EncodableValue("iconLocale"), EncodableValue(shortcutIconLocale())}});
}

QCoro::Task<bool> DesktopShortcutService::isPackagedApp() {
  if (isPackaged_) co_return *isPackaged_;
  auto asked = askRunner("isPackaged", nullptr);
  const auto answer = co_await std::move(asked);
  if (!answer) KQLog::error("读取桌面快捷方式包身份失败: " + answer.errorCode + " " + answer.errorMessage);
  // The answer is kept for the life of the service, and a failed call is kept as false, so later
  // calls do not ask the runner again.
  isPackaged_ = answer.valueOr(false);
  co_return *isPackaged_;
}

QCoro::Task<bool> DesktopShortcutService::exists() {
  // Must finish before nameArguments is called below; otherwise the check would look for the
  // shortcut under the package's or fallback name.
  co_await loadConfiguredBrand();
  auto asked = askRunner("exists", nameArguments());
  const auto answer = co_await std::move(asked);
  if (!answer) KQLog::error("检查桌面快捷方式失败: " + answer.errorCode + " " + answer.errorMessage);
  co_return answer.valueOr(false);
}

QCoro::Task<bool> DesktopShortcutService::repairIfNeeded() {
  const bool packaged = co_await isPackagedApp();
  // An app that is not packaged has nothing repaired, and the runner is not asked.
  if (!packaged) co_return false;
  co_await loadConfiguredBrand();
  auto asked = askRunner("repairIfNeeded", nameArguments());
  const auto answer = co_await std::move(asked);
  if (!answer) KQLog::error("修复桌面快捷方式失败: " + answer.errorCode + " " + answer.errorMessage);
  co_return answer.valueOr(false);
}

// Reports the outcome to the user itself, so a caller may start it and ignore the result.
QCoro::Task<bool> DesktopShortcutService::create() {
  co_await loadConfiguredBrand();
  auto asked = askRunner("create", nameArguments());
  const auto answer = co_await std::move(asked);
  if (!answer) KQLog::error("创建桌面快捷方式失败: " + answer.errorCode + " " + answer.errorMessage);
  const bool created = answer.valueOr(false);
  if (created) {
    if (environment_.showSuccess) environment_.showSuccess(shell::trKey("桌面快捷方式已创建"));
  } else if (environment_.showError) {
    environment_.showError(shell::trKey("桌面快捷方式创建失败"));
  }
  co_return created;
}

QCoro::Task<void> DesktopShortcutService::maybePromptOnFirstLaunch() {
  const bool packaged = co_await isPackagedApp();
  if (!packaged) co_return;
  // A null box does not end the run here: the repair below still happens, and only the question,
  // which needs a place for its mark, is skipped.
  core::KvStore* box = environment_.settingsBox ? environment_.settingsBox() : nullptr;
  co_await loadConfiguredBrand();
  (void)co_await repairIfNeeded();  // on every start, whatever the key says
  if (!box || box->getBool(kPromptHandledKey).value_or(false)) co_return;
  // A shortcut that is already there settles the question, so the user is not asked even if it is
  // deleted later.
  if (co_await exists()) {
    (void)box->set(kPromptHandledKey, core::KvValue(true));  // written through: the best effort of a mark
    co_return;
  }
  // The test for open dialogs comes after the pause, since one may have opened in the meantime.
  co_await core::sleepFor(kPromptDelay);
  // Leaves without setting the mark, so the question stays open. A missing canAsk counts as
  // permission.
  if (!environment_.askToCreate || (environment_.canAsk && !environment_.canAsk())) co_return;  // asked next start
  const QString text = shell::trParams("是否在桌面创建@name快捷方式？后续也可以在系统设置中创建。",
                                       {{"name", QString::fromStdString(shortcutDisplayName())}});
  auto question = environment_.askToCreate(shell::trKey("创建桌面快捷方式"), text);
  // Whatever comes back, the mark is set next: a refusal, or a dialog closed without an answer, is
  // not followed by another question.
  const std::optional<bool> answer = co_await std::move(question);
  (void)box->set(kPromptHandledKey, core::KvValue(true));
  // Started without waiting, so this task ends while create goes on and shows its own message.
  if (answer.value_or(false)) core::launch(create(), "desktop shortcut creation");
}

}  // namespace services
