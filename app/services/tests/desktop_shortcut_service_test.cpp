// The desktop-shortcut service against a runner channel of the test's: the name and icon
// language it asks for by edition and language, the packaged installation's question
// (asked once, its answer creating the shortcut) and repair, and nothing of either when
// the app runs without a package identity.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "core/kv_store.h"
#include "engine/encodable_value.h"
#include "services/shortcut/desktop_shortcut_service.h"

namespace services {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

// One request the service sent to the runner. answer() logs each request here before it replies,
// so the tests read this log to learn what the service asked, in which order and with which texts,
// while questions_ and toasts_ hold what the user would have seen.
struct Call {
  std::string method;
  std::string name;
  std::string iconLocale;
};

// Gives an empty string for null arguments, for a value that is no map, for a missing key and for
// a value that is no string. An empty iconLocale in a test therefore means either "not sent" or
// "sent empty".
std::string textOf(const EncodableValue* arguments, const char* key) {
  const EncodableMap* map = arguments ? arguments->GetIf<EncodableMap>() : nullptr;
  if (!map) return {};
  const auto found = map->find(EncodableValue(key));
  const std::string* text = found == map->end() ? nullptr : found->second.GetIf<std::string>();
  return text ? *text : std::string();
}

// Plays everything around the service. A test sets the fields first, then builds a service from
// environment(), and a second service built on the same fixture acts as the next start of the app
// because both share box_.
class DesktopShortcutServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box_ = core::KvStore::open(dir_.filePath("settings.sqlite").toStdString());
    ASSERT_TRUE(box_);
  }

  // The runner as a packaged (or unpackaged) installation would answer it.
  DesktopShortcutEnvironment environment() {
    // The callbacks capture the fixture and read its fields when they are called, so a change to
    // packaged_, exists_ or answer_ also reaches a service that already exists. The fixture has to
    // outlive each service built from this.
    DesktopShortcutEnvironment environment;
    environment.call = [this](std::string method, std::unique_ptr<EncodableValue> arguments) {
      return answer(std::move(method), std::move(arguments));
    };
    environment.settingsBox = [this] { return box_.get(); };
    environment.packageAppName = [this] { return appName_; };
    environment.platformLocale = [this] { return locale_; };
    environment.canAsk = [] { return true; };
    environment.askToCreate = [this](QString, QString text) -> QCoro::Task<std::optional<bool>> {
      questions_.push_back(text);
      co_return answer_;
    };
    // Success and error messages land in the same list, so the size of toasts_ tells how many
    // messages appeared but not of which kind.
    environment.showSuccess = [this](const QString& message) { toasts_.push_back(message); };
    environment.showError = [this](const QString& message) { toasts_.push_back(message); };
    return environment;
  }

  QCoro::Task<platform::ChannelReply> answer(std::string method, std::unique_ptr<EncodableValue> arguments) {
    // The method is copied into the log, not moved, because the comparisons below still need it.
    calls_.push_back({method, textOf(arguments.get(), "name"), textOf(arguments.get(), "iconLocale")});
    platform::ChannelReply reply;
    reply.kind = platform::ChannelReply::Kind::Success;
    // The product name is answered empty, so the names expected in the tests follow from appName_
    // and locale_ alone.
    if (method == "getProductName")
      reply.value = EncodableValue(std::string());
    else if (method == "isPackaged")
      reply.value = EncodableValue(packaged_);
    else if (method == "exists")
      reply.value = EncodableValue(exists_);
    else if (method == "create" || method == "repairIfNeeded")
      reply.value = EncodableValue(true);
    co_return reply;
  }

  // Leaves out the product name request by default, so the expected lists do not depend on when or
  // how often the service asks for it.
  std::vector<std::string> methods(const char* except = "getProductName") const {
    std::vector<std::string> out;
    for (const Call& call : calls_)
      if (call.method != except) out.push_back(call.method);
    return out;
  }

  // Declared before box_ and so destroyed after it: the store is closed before its folder is
  // deleted.
  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> box_;
  std::string appName_ = "Corvane Durud";
  std::string locale_ = "zh_CN";
  bool packaged_ = true;
  bool exists_ = false;
  std::optional<bool> answer_ = true;
  std::vector<Call> calls_;
  std::vector<QString> questions_;
  std::vector<QString> toasts_;
};

TEST_F(DesktopShortcutServiceTest, TheNameAndIconLanguageByEditionAndLanguage) {
  struct Row {
    const char* appName;
    const char* locale;
    const char* name;
    const char* iconLocale;
  };
  // Only the "Corvane Durud" rows expect an icon language, and zh_TW gets the same "zh" and the
  // same Chinese name as zh_CN. "Unknown" and the empty name still give a usable name, while
  // "Tebrano" stays as it is even under zh_CN.
  const Row rows[] = {
      {"Corvane Durud", "zh_CN", "柯凡视界", "zh"},  {"Corvane Durud", "en_US", "Corvane Durud", "en"},
      {"Corvane Durud", "zh_TW", "柯凡视界", "zh"},  {"Pexo", "zh_CN", "佩克索", ""},
      {"Unknown", "zh_CN", "柯凡看看专业版", ""},    {"", "de_DE", "Ruvo Pro", ""},
      {"Tebrano", "zh_CN", "Tebrano", ""},
  };
  for (const Row& row : rows) {
    appName_ = row.appName;
    locale_ = row.locale;
    // Emptied for each row so that back() can only be this row's request. toasts_ is left to grow,
    // since its total is compared with the number of rows after the loop.
    calls_.clear();
    DesktopShortcutService service(environment());
    ASSERT_EQ(testsupport::awaitTask(service.create()), true) << row.appName;
    ASSERT_FALSE(calls_.empty());
    EXPECT_EQ(calls_.back().method, "create");
    EXPECT_EQ(calls_.back().name, row.name) << row.appName << " " << row.locale;
    EXPECT_EQ(calls_.back().iconLocale, row.iconLocale) << row.appName << " " << row.locale;
  }
  EXPECT_EQ(toasts_.size(), std::size(rows)) << "each creation says how it went";
}

TEST_F(DesktopShortcutServiceTest, APackagedInstallationIsAskedOnceAndRepairedAtEveryStart) {
  {
    DesktopShortcutService service(environment());
    // The awaited task covers the question, not the creation that its answer starts. The log is
    // therefore polled for the fourth request before the scope ends and destroys the service.
    ASSERT_TRUE(testsupport::awaitTaskVoid(service.maybePromptOnFirstLaunch()));
    // "创建" starts the creation after the question closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return methods().size() == 4; }, 3000));
  }
  // The order matters: the repair comes before the check for an existing shortcut, and "create"
  // comes last because answer_ is true.
  EXPECT_EQ(methods(), (std::vector<std::string>{"isPackaged", "repairIfNeeded", "exists", "create"}));
  EXPECT_EQ(toasts_.size(), 1u);
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_TRUE(questions_[0].contains(QStringLiteral("柯凡视界"))) << questions_[0].toStdString();
  EXPECT_TRUE(box_->getBool(DesktopShortcutService::kPromptHandledKey).value_or(false));

  // The next start repairs and asks no more.
  calls_.clear();
  {
    DesktopShortcutService service(environment());
    ASSERT_TRUE(testsupport::awaitTaskVoid(service.maybePromptOnFirstLaunch()));
  }
  // No "exists" this time: the stored flag ends the flow right after the repair.
  EXPECT_EQ(methods(), (std::vector<std::string>{"isPackaged", "repairIfNeeded"}));
  EXPECT_EQ(questions_.size(), 1u);

  // "稍后" marks the question handled and creates nothing; a shortcut already there is
  // never asked about.
  for (const auto& [there, answer] : {std::pair{false, std::optional<bool>(false)}, std::pair{true, std::optional<bool>(true)}}) {
    // Without the flag the next service behaves as on a first start again.
    ASSERT_TRUE(box_->remove(DesktopShortcutService::kPromptHandledKey));
    exists_ = there;
    answer_ = answer;
    calls_.clear();
    questions_.clear();
    DesktopShortcutService service(environment());
    ASSERT_TRUE(testsupport::awaitTaskVoid(service.maybePromptOnFirstLaunch()));
    EXPECT_EQ(methods(), (std::vector<std::string>{"isPackaged", "repairIfNeeded", "exists"})) << there;
    // With no shortcut and the answer false there is one question. With a shortcut there is none,
    // although answer_ would have said yes. "create" is missing from the log in both rounds.
    EXPECT_EQ(questions_.size(), there ? 0u : 1u);
    EXPECT_TRUE(box_->getBool(DesktopShortcutService::kPromptHandledKey).value_or(false));
  }
}

TEST_F(DesktopShortcutServiceTest, WithoutAPackageNothingIsAskedOrRepaired) {
  packaged_ = false;
  DesktopShortcutService service(environment());
  ASSERT_TRUE(testsupport::awaitTaskVoid(service.maybePromptOnFirstLaunch()));
  EXPECT_EQ(testsupport::awaitTask(service.repairIfNeeded()), false);
  // Two entry points were used on one service, yet only one request reached the runner, so the
  // second call used the remembered answer.
  EXPECT_EQ(methods(), std::vector<std::string>{"isPackaged"}) << "asked once, remembered";
  EXPECT_TRUE(questions_.empty());
  // Tests for a missing key and not for false: without a package the flag must not be written at
  // all.
  EXPECT_FALSE(box_->getBool(DesktopShortcutService::kPromptHandledKey).has_value());
}

}  // namespace
}  // namespace services
