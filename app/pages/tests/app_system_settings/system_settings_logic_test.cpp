// The system settings controller's plain switches: the language's name, auto sign-in,
// start at sign-in, notifications, the close action, the shortcut, the Store check, the
// banner and the category highlight; its registrations.
#include <QFile>

#include "core/service_locator.h"
#include "model/records/user_model.h"
#include "pages/app_system_settings/category_highlight.h"
#include "pages/app_system_settings/language_names.h"
#include "pages/app_system_settings/system_settings_desktop.h"
#include "services/policy/client_policy_service.h"
#include "shell/startup/services/startup_services.h"
#include "system_settings_world.h"

#include <QScopeGuard>

namespace pages::testing {
namespace {

using core::LoadingIndicator;
using system_settings::ScrollSnapshot;
using system_settings::SectionBox;

TEST(SystemSettingsLanguageTest, NameRows) {
  // The last two rows have neither a stored language nor an interface locale and differ only in
  // the unsupported list: when it is empty the name is 跟随系统, and with {"ja"} in it the system's
  // own language is named, here Deutsch.
  const shell::UiLocale german{"de", "", "DE"};
  const struct {
    const char* name;
    std::optional<std::string> stored;
    std::optional<shell::UiLocale> ui;
    std::vector<std::string> unsupported;
    QString expected;
  } rows[] = {
      {"traditional script", "zh_Hant", shell::UiLocale{"zh", "Hant", ""}, {}, "繁体中文"},
      {"Taiwan", "zh_TW", shell::UiLocale{"zh", "", "TW"}, {}, "繁体中文"},
      {"Hong Kong", "zh_HK", shell::UiLocale{"zh", "", "HK"}, {}, "繁体中文"},
      {"mainland", "zh_CN", shell::UiLocale{"zh", "Hans", "CN"}, {}, "简体中文"},
      {"Singapore", "zh_SG", shell::UiLocale{"zh", "", "SG"}, {}, "简体中文"},
      {"withdrawn Hebrew code", "iw", shell::UiLocale{"iw", "", ""}, {}, "עִברִית"},
      {"withdrawn Indonesian code", "in", shell::UiLocale{"in", "", ""}, {}, "Indonesia"},
      {"outside the table", "el", shell::UiLocale{"el", "", ""}, {}, ""},
      {"follows the system", std::nullopt, std::nullopt, {}, "跟随系统"},
      {"unsupported list names the system", std::nullopt, std::nullopt, {"ja"}, "Deutsch"},
  };
  // EXPECT_EQ lets the loop go on after a failed row, and the row's name in the message tells
  // which case broke.
  for (const auto& row : rows) {
    const system_settings::LanguageSetting setting{row.stored, row.ui, row.unsupported, german};
    EXPECT_EQ(system_settings::languageDisplayString(setting), row.expected) << row.name;
  }
}

TEST(SystemSettingsHighlightTest, Rows) {
  // Six sections 400 high one below the other, the list 600 high from y 100.
  const auto sectionsAt = [](double offset) {
    // The boxes are optional because a section may have no measured place; the rows below pass {}
    // for such sections, and they keep their index in the list.
    std::vector<std::optional<SectionBox>> boxes;
    // Each top is 100 + 400 * i - offset, so at offset 450 section 1 runs from y 50 to 450 and
    // section 2 from 450 to 850.
    for (int i = 0; i < 6; ++i) boxes.push_back(SectionBox{100 + 400.0 * i - offset, 400});
    return boxes;
  };
  // The end rule is inclusive: 1800 - 1780 = 20 picks the last category, 5, although section 0 is
  // 900 high and section 5 only 50. One pixel earlier the distance is 21 and section 0 wins. With
  // no boxes at all away from the end, the result falls back to 0.
  const struct {
    const char* name;
    ScrollSnapshot scroll;
    int expected;
  } rows[] = {
      {"top of the list", {0, 1800, 600, sectionsAt(0)}, 0},
      {"the section showing most wins", {450, 1800, 600, sectionsAt(450)}, 2},
      {"within 20 of the end beats a larger section",
       {1780, 1800, 600, {SectionBox{100, 900}, {}, {}, {}, {}, SectionBox{1000, 50}}}, 5},
      {"21 from the end goes by visible height",
       {1779, 1800, 600, {SectionBox{100, 900}, {}, {}, {}, {}, SectionBox{1000, 50}}}, 0},
      {"no section on screen", {700, 1800, 600, std::vector<std::optional<SectionBox>>(6)}, 0},
      {"a section starting below the band is skipped", {0, 1800, 600, {SectionBox{400, 400}, SectionBox{100, 900}}}, 1},
  };
  // The category count is passed apart from the boxes, which may be fewer: the last row has two
  // boxes for six categories.
  for (const auto& row : rows)
    EXPECT_EQ(system_settings::highlightedCategory(row.scroll, 6), row.expected) << row.name;
}

// Adds nothing to the settings world; deriving from it gives these tests a suite name of their
// own.
class SystemSettingsLogicTest : public SystemSettingsWorld {};

// The account, the stored switch, the desktop's answers and the locales are set before open(),
// since the assertions look at what the controller has read by the time it is first handed out.
TEST_F(SystemSettingsLogicTest, StartReadsEverything) {
  signInAs("tel_8613800000000");
  provider_->user->phone.set("13800000000");
  // The key ends in the account name, so it has to match the account passed to signInAs() above.
  ASSERT_TRUE(kv().set("tolmek_PC-RUVO_isAutoLogin_tel_8613800000000", true));
  desktop_->notificationsOn = true;
  desktop_->shortcutPresent = true;
  storedLanguage_ = "en";
  uiLocale_ = shell::UiLocale{"en", "", "US"};
  AppSystemSettingsLogic& logic = open();
  const AppSystemSettingsState& state = logic.state();
  EXPECT_EQ(state.languageString.value(), QString("English"));
  EXPECT_EQ(state.isAutoLogin.value(), std::optional<bool>(true));
  EXPECT_FALSE(state.isAutoLaunch.value());
  EXPECT_EQ(state.desktopShortcutDisplayName.value(), "Corvane Durud");
  EXPECT_TRUE(state.desktopShortcutExists.value());
  EXPECT_TRUE(state.desktopNotificationEnabled.value());
  EXPECT_TRUE(state.trayCloseActionRemembered.value());
  EXPECT_EQ(state.trayCloseActionLabel.value(), "最小化到托盘");
  ASSERT_TRUE(state.model.value());
  EXPECT_EQ(state.nickname.value(), "13800000000");  // a generated phone account shows the phone
  // Nothing is waited for after open(), so the directory size still shows its placeholder text.
  EXPECT_EQ(state.snapshotDirSize.value(), "计算中...");
}

// The rows show the order of choice: a name is trimmed and shown even if it looks like a generated
// account, as TEL_123 does. In the last row the account Tel_8613 gives way to the phone number, so
// its prefix counts whatever the case of its letters.
TEST_F(SystemSettingsLogicTest, NicknameEntryRows) {
  const struct {
    const char* name;
    const char* account;
    const char* phone;
    QString expected;
  } rows[] = {
      {"  Anna  ", "anna@example.com", "", "Anna"},
      {"", "anna@example.com", "", "anna@example.com"},
      {"TEL_123", "x", "", "TEL_123"},
      {"", "Tel_8613", "13800000000", "13800000000"},
  };
  for (const auto& row : rows) {
    // A new user per row keeps the name and phone of the row before from leaking into this one.
    provider_->user = std::make_shared<model::UserModel>(1, "k", row.account, model::UserSignType::general);
    provider_->user->name.set(row.name);
    provider_->user->phone.set(row.phone);
    EXPECT_EQ(open().state().nickname.value(), row.expected) << row.name << "/" << row.account;
    // The next row needs a controller that starts from its own user. A failed deletion ends the
    // test, because later rows would then say nothing about their data.
    ASSERT_TRUE(core::Locator::global().deleteInstance<AppSystemSettingsLogic>());
  }
}

// The switch has three states: std::nullopt means that no choice is known, which is not the same
// as a stored false.
TEST_F(SystemSettingsLogicTest, AutoSignInKeyFollowsTheStoredAccount) {
  AppSystemSettingsLogic& signedOut = open();
  EXPECT_EQ(signedOut.state().isAutoLogin.value(), std::nullopt);
  signedOut.setAutoLogin(true);  // without an account nothing is stored
  EXPECT_TRUE(kv().keys("tolmek_PC-RUVO_isAutoLogin_").empty());
  EXPECT_EQ(signedOut.state().isAutoLogin.value(), std::nullopt);
  // The reference signedOut dangles from here on, so the second half works with a controller of
  // its own.
  ASSERT_TRUE(core::Locator::global().deleteInstance<AppSystemSettingsLogic>());

  signInAs("Anna@Example.com");
  AppSystemSettingsLogic& logic = open();
  EXPECT_EQ(logic.state().isAutoLogin.value(), std::nullopt);  // nothing stored yet
  logic.setAutoLogin(false);
  // The key is built from the account as the user store holds it, not from the text passed to
  // signInAs(), so the test does not depend on how the store spells it.
  const std::string key = std::string("tolmek_PC-RUVO_isAutoLogin_") + users().currentUser()->account;
  EXPECT_EQ(kv().getBool(key), std::optional<bool>(false));
  // Comparing the whole key list also catches a second entry written under another spelling of the
  // account.
  EXPECT_EQ(kv().keys("tolmek_PC-RUVO_isAutoLogin_"), std::vector<std::string>{key});
  EXPECT_EQ(logic.state().isAutoLogin.value(), std::optional<bool>(false));
}

// The entry file is checked next to the state, so a switch that changes only its own value does
// not pass.
TEST_F(SystemSettingsLogicTest, StartAtSignInWritesAndRemovesTheEntry) {
  AppSystemSettingsLogic& signedOut = open();
  signedOut.setAutoLaunch(true);
  EXPECT_FALSE(QFile::exists(desktop_->autostart.entryPath())) << "nothing while signed out";
  EXPECT_FALSE(signedOut.state().isAutoLaunch.value());
  ASSERT_TRUE(core::Locator::global().deleteInstance<AppSystemSettingsLogic>());

  signInAs("anna");
  AppSystemSettingsLogic& logic = open();
  logic.setAutoLaunch(true);
  EXPECT_TRUE(QFile::exists(desktop_->autostart.entryPath()));
  EXPECT_TRUE(logic.state().isAutoLaunch.value());
  ASSERT_TRUE(core::Locator::global().deleteInstance<AppSystemSettingsLogic>());
  // This controller has never been told to switch anything on, so its true can only come from what
  // the one before left behind.
  EXPECT_TRUE(open().state().isAutoLaunch.value()) << "a new start reads the entry";
  core::Locator::global().find<AppSystemSettingsLogic>().setAutoLaunch(false);
  EXPECT_FALSE(QFile::exists(desktop_->autostart.entryPath()));
  EXPECT_FALSE(core::Locator::global().find<AppSystemSettingsLogic>().state().isAutoLaunch.value());
}

// The accepted switch comes first so that the service really has notifications on when it refuses
// to turn them off; the state must then go back to true and not keep the requested false.
TEST_F(SystemSettingsLogicTest, NotificationSwitchRefusedShowsTheServiceState) {
  signInAs("anna");
  AppSystemSettingsLogic& logic = open();
  bool done = false;
  logic.setDesktopNotificationEnabled(true).then([&] { done = true; });
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_TRUE(logic.state().desktopNotificationEnabled.value());
  EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::success, "设置成功"}));

  desktop_->acceptNotificationSwitch = false;
  // The flag must be lowered before the second request, or the wait below would end at once on the
  // first one's result.
  done = false;
  logic.setDesktopNotificationEnabled(false).then([&] { done = true; });
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_TRUE(logic.state().desktopNotificationEnabled.value()) << "the service still has them on";
  EXPECT_FALSE(logic.state().desktopNotificationBusy.value());
  EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::error, "设置失败"}));
  // The refused request is listed too: it did reach the desktop and was not dropped by the
  // controller.
  EXPECT_EQ(desktop_->notificationRequests, (std::vector<bool>{true, false}));
}

// The busy flag is already up when the first call returns, which is what turns the second click
// away. The counter reads 1 from the second click alone, then 2 when the first one completes, with
// a single creation made.
TEST_F(SystemSettingsLogicTest, SecondShortcutClickWhileTheFirstRunsDoesNothing) {
  AppSystemSettingsLogic& logic = open();
  int finished = 0;
  logic.onClickCreateDesktopShortcut().then([&] { ++finished; });
  EXPECT_TRUE(logic.state().desktopShortcutBusy.value());
  logic.onClickCreateDesktopShortcut().then([&] { ++finished; });
  EXPECT_EQ(finished, 1) << "the second click ends at once";
  ASSERT_TRUE(waitUntil([&] { return finished == 2; }));
  EXPECT_EQ(desktop_->shortcutCreations, 1);
  EXPECT_TRUE(logic.state().desktopShortcutExists.value());
  EXPECT_FALSE(logic.state().desktopShortcutBusy.value());
}

TEST_F(SystemSettingsLogicTest, CloseActionStoreAndBanner) {
  AppSystemSettingsLogic& logic = open();
  // Clearing completes within the call, so its results are checked without a wait, unlike the
  // update check below.
  logic.onClickClearTrayCloseActionPreference();
  EXPECT_EQ(desktop_->closeActionClears, 1);
  EXPECT_FALSE(logic.state().trayCloseActionRemembered.value());
  EXPECT_EQ(logic.state().trayCloseActionLabel.value(), "每次询问");
  EXPECT_FALSE(logic.state().trayCloseActionBusy.value());
  EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::success, "设置成功"}));

  bool checked = false;
  logic.onClickCheckAppUpdate().then([&] { checked = true; });
  ASSERT_TRUE(waitUntil([&] { return checked; }));
  EXPECT_EQ(desktop_->storeChecks, std::vector<std::string>{"9STORE"});

  EXPECT_TRUE(logic.openBannerUrl().ok());
  EXPECT_TRUE(desktop_->opened.empty()) << "other editions run the banner's own action";
  // The edition is changed under a live controller and the next call follows it, so the name is
  // looked up at the call and not kept from the start.
  appName_ = "Zelmora";
  EXPECT_TRUE(logic.openBannerUrl().ok());
  ASSERT_EQ(desktop_->opened.size(), 1u);
  EXPECT_EQ(desktop_->opened[0], QUrl("https://partner.example/"));
  // A browser that does not open turns into a failed result whose message carries the address.
  desktop_->browserOpens = false;
  const core::Result<> failed = logic.openBannerUrl();
  EXPECT_EQ(failed.errorMessage, "Could not launch https://partner.example/");
}

TEST_F(SystemSettingsLogicTest, HighlightFollowsTheScrollUnlessThePageScrolls) {
  AppSystemSettingsLogic& logic = open();
  AppSystemSettingsState& state = logic.state();
  logic.updateSelectedCategoryOnScroll();  // no list yet
  EXPECT_EQ(state.selectedCategoryIndex.value(), 0);
  std::optional<ScrollSnapshot> scroll;
  // The reader captures scroll by reference, so assigning it later changes what the controller
  // sees; until then it answers with no snapshot and the selection stays 0.
  state.scrollSnapshot = [&] { return scroll; };
  logic.updateSelectedCategoryOnScroll();
  EXPECT_EQ(state.selectedCategoryIndex.value(), 0);
  // 1800 - 1790 = 10 lies within 20 of the end, so this snapshot picks the last category even
  // without any boxes.
  scroll = ScrollSnapshot{1790, 1800, 600, {}};
  state.isUserScrolling = true;
  logic.updateSelectedCategoryOnScroll();
  EXPECT_EQ(state.selectedCategoryIndex.value(), 0);
  // Only the flag changes between the two calls, so the step from 0 to 5 shows that the flag alone
  // held the update back.
  state.isUserScrolling = false;
  logic.updateSelectedCategoryOnScroll();
  EXPECT_EQ(state.selectedCategoryIndex.value(), 5);
}

// One object is registered under two types, its own and the tagged banner role, and both entries
// must end together or the role would point at a deleted controller.
TEST_F(SystemSettingsLogicTest, RegisteredAsBannerRoleAndMadeAgainAfterDeletion) {
  AppSystemSettingsLogic* first = &open();
  const std::string tag = AppSystemSettingsLogic::tag();
  EXPECT_EQ(core::Locator::global().tryFind<WideviewLogic>(tag), static_cast<WideviewLogic*>(first));
  ASSERT_TRUE(core::Locator::global().deleteInstance<AppSystemSettingsLogic>());
  EXPECT_EQ(core::Locator::global().tryFind<WideviewLogic>(tag), nullptr) << "gone with the controller";
  // Looking up the controller by its own type makes a new one. It is not compared with first,
  // since a new object may get the freed address.
  AppSystemSettingsLogic* second = core::Locator::global().tryFind<AppSystemSettingsLogic>();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(core::Locator::global().tryFind<WideviewLogic>(tag), static_cast<WideviewLogic*>(second));
}

// The page's web links (the Zelmora partner's site, the Wideview page) open through the
// client policy's opener, which takes web links only; without it nothing opens.
TEST(SystemSettingsDesktopTest, WebLinksGoThroughTheClientPolicysOpener) {
  std::vector<QUrl> opened;
  services::ClientPolicyEnvironment environment;
  // The opener records and accepts whatever reaches it, so a refused link shows as a false result
  // with nothing added to the list.
  environment.openLink = [&opened](const QUrl& url) {
    opened.push_back(url);
    return true;
  };
  auto& slot = shell::StartupServices::instance().clientPolicy;
  const auto saved = slot;
  // The slot belongs to the whole process. The guard is declared after opened and so runs before
  // that vector is destroyed, also when an ASSERT returns early, which keeps the recording opener
  // from outliving the list it writes to.
  const auto restore = qScopeGuard([&] { slot = saved; });
  slot = std::make_shared<services::ClientPolicyService>(std::move(environment));
  const auto desktop = ISystemSettingsDesktop::processDefault();
  EXPECT_FALSE(desktop->openUrl(QUrl(QStringLiteral("file:///etc/passwd"))));
  EXPECT_FALSE(desktop->openUrl(QUrl(QStringLiteral("javascript:alert(1)"))));
  EXPECT_TRUE(desktop->openUrl(QUrl(QStringLiteral("https://partner.example/welcome"))));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toString(), QStringLiteral("https://partner.example/welcome"));
  // The same desktop object now refuses an address it has just opened, so there is no fallback to
  // another opener.
  slot = nullptr;
  EXPECT_FALSE(desktop->openUrl(QUrl(QStringLiteral("https://partner.example/welcome"))));
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace pages::testing
