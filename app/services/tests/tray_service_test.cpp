// The tray under Xvfb, its desktop side played by a StatusNotifierWatcher stand-in on a
// session bus of the test's own: the icon's tooltip and menu, Activate bringing the
// window back, the menu's exit entry, and what closing the main window does, as rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "await_task.h"
#include "core/clock.h"
#include "core/kv_store.h"
#include "dbus_stand_ins.h"
#include "services/tray/tray_icon_table.h"
#include "services/tray/tray_window_service.h"
#include "translations/tr.h"

namespace services {
namespace {

using Outcome = CloseActionQuestion::Outcome;

class TrayServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp before any member is filled, and gtest then does not run the test
    // body, so no body meets a null tray_.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs the test display (xcb)";
    ASSERT_TRUE(watcher().registered()) << "run under dbus-run-session";
    box_ = core::KvStore::open(dir_.filePath("RUVAppSettings.sqlite").toStdString());
    ASSERT_TRUE(box_);
    window_.resize(300, 200);
    window_.show();
    TrayWindowEnvironment environment;
    environment.mainWindow = [this] { return &window_; };
    environment.settingsBox = [this] { return box_.get(); };
    environment.appName = [this] { return appName_; };
    environment.languageCode = [] { return std::string("zh"); };
    environment.assetFolder = [] { return QCoreApplication::applicationDirPath() + QStringLiteral("/data/fluxor_assets"); };
    environment.askCloseAction = [this]() -> QCoro::Task<CloseActionQuestion> {
      // This lambda is no coroutine itself, so the count goes up at the call, whether or not the
      // question is ever answered.
      ++asked_;
      return answerLater();
    };
    tray_ = std::make_unique<TrayWindowService>(std::move(environment));
  }

  // The watcher lives for the whole binary: Qt decides once per process whether a tray
  // exists on the bus.
  static testing::StatusNotifierWatcherStandIn& watcher() {
    static auto* standIn = new testing::StatusNotifierWatcherStandIn;
    return *standIn;
  }

  QCoro::Task<CloseActionQuestion> answerLater() {
    while (!answer_) co_await core::sleepFor(std::chrono::milliseconds(5));
    // The answer is copied and then taken away, so it serves one question; the next waits until
    // the test sets another.
    const CloseActionQuestion answer = *answer_;
    answer_.reset();
    co_return answer;
  }

  // Declared before the box, whose database file lies in it, so the folder is removed after the
  // box is destroyed.
  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> box_;
  QWidget window_;
  std::string appName_ = "Corvane Durud";
  int asked_ = 0;
  std::optional<CloseActionQuestion> answer_;
  // Last, so it is destroyed first: its callbacks reach the window, the box and the other members
  // through this fixture.
  std::unique_ptr<TrayWindowService> tray_;
};

TEST_F(TrayServiceTest, TheIconsMenuAndActivateReachTheDesktop) {
  int exits = 0;
  ASSERT_TRUE(testsupport::awaitTaskVoid(tray_->initialize({})));
  ASSERT_TRUE(tray_->isInitialized()) << "a StatusNotifierWatcher is on the bus";
  const QString item = watcher().waitForItem();
  ASSERT_FALSE(item.isEmpty());
  EXPECT_EQ(tray_->trayIcon()->toolTip(), "Corvane Durud");
  EXPECT_FALSE(tray_->trayIcon()->icon().isNull()) << "the edition's icon from the asset folder";

  const auto menu = testing::trayMenu(item);
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(menu[0].label, shell::trKey("打开主窗口"));
  EXPECT_TRUE(menu[1].separator);
  EXPECT_EQ(menu[2].label, shell::trKey("退出应用"));

  ASSERT_TRUE(testing::clickTrayMenuEntry(item, menu[2].id));
  // Nothing is expected to happen, so there is no condition to wait for; a fixed pause gives an
  // unwanted exit the time to show up.
  QTest::qWait(100);
  EXPECT_EQ(exits, 0) << "no exit action given: nothing";
  ASSERT_TRUE(testsupport::awaitTaskVoid(tray_->initialize([&exits] { ++exits; })));
  // The second initialize may have renewed the entries, so their ids are read again from the same
  // tray item.
  const auto rebuilt = testing::trayMenu(item);
  ASSERT_EQ(rebuilt.size(), 3u);
  ASSERT_TRUE(testing::clickTrayMenuEntry(item, rebuilt[2].id));
  EXPECT_TRUE(QTest::qWaitFor([&] { return exits == 1; }, 3000));

  ASSERT_TRUE(testsupport::awaitTaskVoid(tray_->hideMainWindowToTray()));
  EXPECT_FALSE(window_.isVisible());
  ASSERT_TRUE(testing::activateTrayItem(item));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window_.isVisible(); }, 3000)) << "Activate shows the window";
  // Hidden again, since Activate has just shown it and the menu entry would have nothing to prove.
  ASSERT_TRUE(testsupport::awaitTaskVoid(tray_->hideMainWindowToTray()));
  ASSERT_TRUE(testing::clickTrayMenuEntry(item, rebuilt[0].id));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window_.isVisible(); }, 3000)) << "\"打开主窗口\" shows it";

  ASSERT_TRUE(testsupport::awaitTaskVoid(tray_->dispose()));
  EXPECT_FALSE(tray_->isInitialized());
  EXPECT_EQ(tray_->trayIcon(), nullptr);
}

TEST_F(TrayServiceTest, WhatClosingTheWindowDoesAsRows) {
  struct Row {
    const char* what;
    std::optional<std::string> stored;
    std::optional<CloseActionQuestion> answer;  // none: never asked
    MainWindowCloseResult result;
    std::optional<std::string> storedAfter;
  };
  using A = MainWindowCloseAction;
  using R = MainWindowCloseResult;
  // A known stored choice decides without a question. An unknown one such as "close" leads to the
  // question and stays stored when the answer is not to be remembered. Dismissing the question
  // cancels the close, while having no window to ask in lets the app exit.
  const Row rows[] = {
      {"remembered exit", "exit", std::nullopt, R::exit, "exit"},
      {"remembered tray", "minimize_to_tray", std::nullopt, R::minimizeToTray, "minimize_to_tray"},
      {"another stored value asks", "close", CloseActionQuestion{Outcome::answered, A::exit, false}, R::exit, "close"},
      {"tray with remember stores it", std::nullopt, CloseActionQuestion{Outcome::answered, A::minimizeToTray, true},
       R::minimizeToTray, "minimize_to_tray"},
      {"exit without remember", std::nullopt, CloseActionQuestion{Outcome::answered, A::exit, false}, R::exit,
       std::nullopt},
      {"dismissed", std::nullopt, CloseActionQuestion{Outcome::dismissed}, R::cancel, std::nullopt},
      {"no window to ask in", std::nullopt, CloseActionQuestion{Outcome::noWindow}, R::exit, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Clears what the row before has stored, so each row starts from its own state; removing a key
    // that is not there has to succeed as well.
    ASSERT_TRUE(box_->remove(TrayWindowService::kRememberedCloseActionKey));
    if (row.stored) { ASSERT_TRUE(box_->set(TrayWindowService::kRememberedCloseActionKey, core::KvValue(*row.stored))); }
    if (row.stored && *row.stored == "close") { EXPECT_EQ(tray_->rememberedCloseActionLabel(), shell::trKey("每次询问")); }
    asked_ = 0;
    answer_ = row.answer;
    const auto result = testsupport::awaitTask(tray_->resolveMainWindowCloseResult());
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, row.result);
    // Rows without an answer must be decided from the store alone; a question there would wait on
    // an empty answer_.
    EXPECT_EQ(asked_, row.answer ? 1 : 0);
    EXPECT_EQ(box_->getString(TrayWindowService::kRememberedCloseActionKey), row.storedAfter);
  }
  EXPECT_EQ(tray_->rememberedCloseActionLabel(), shell::trKey("每次询问"));

  // Two quick closes: one dialog, the second close is a cancel.
  asked_ = 0;
  answer_.reset();
  // The task starts at once and stops at the open question, as answer_ is empty. It is kept
  // unawaited, so the second close comes while the first one is still undecided.
  auto first = tray_->resolveMainWindowCloseResult();
  const auto second = testsupport::awaitTask(tray_->resolveMainWindowCloseResult());
  EXPECT_EQ(second, MainWindowCloseResult::cancel);
  // The first close gets its answer now, and with the remember flag it also stores the choice,
  // which the label below reads back.
  answer_ = CloseActionQuestion{Outcome::answered, A::minimizeToTray, true};
  EXPECT_EQ(testsupport::awaitTask(std::move(first)), MainWindowCloseResult::minimizeToTray);
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(tray_->rememberedCloseActionLabel(), shell::trKey("最小化到托盘"));
  ASSERT_TRUE(tray_->clearRememberedCloseAction());
  EXPECT_FALSE(tray_->rememberedCloseAction());
}

TEST(TrayIconTable, TheEditionsIconsAsATable) {
  QTemporaryDir dir;
  const QString assets = dir.filePath("data/fluxor_assets");
  ASSERT_TRUE(QDir().mkpath(assets));
  struct Row {
    const char* appName;
    bool chinese;
    const char* path;
  };
  // No icon file exists in the temporary folder yet, so these are the paths given when nothing is
  // found. The loop has to run before the shortcut icon is created below.
  const Row missing[] = {
      {"Corvane Durud", true, "windows/runner/resources/logo_corvane.ico"},
      {"Corvane Durud", false, "windows/runner/resources/logo_corvane_en.ico"},
      {"Pexo", true, "windows/runner/resources/pexo.ico"},
      {"Tebrano", false, "icons/tebrano/tebrano.ico"},
      {"Faldor", false, "icons/faldor/faldor.ico"},
      {"Zelmora", true, "windows/runner/resources/zelmora.ico"},
      {"Ruvo Pro", true, "windows/runner/resources/app_icon.ico"},
  };
  for (const auto& row : missing) EXPECT_EQ(trayIconPath(row.appName, row.chinese, assets), row.path) << row.appName;
  // The asset folder is data/fluxor_assets inside the temporary folder, so ../../Assets leads two
  // levels up to this one.
  ASSERT_TRUE(QDir().mkpath(dir.filePath("Assets")));
  QFile icon(dir.filePath("Assets/DesktopShortcut.ico"));
  ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
  icon.close();
  EXPECT_EQ(trayIconPath("Corvane Durud", true, assets), "../../Assets/DesktopShortcut.ico") << "the first that exists";
  // Outer spaces are cut from a known name, whereas a name that is not in the table, like an empty
  // one, falls back to the default.
  EXPECT_EQ(trayToolTip("  Pexo "), "Pexo");
  EXPECT_EQ(trayToolTip("Unknown"), "Corvane Durud");
  EXPECT_EQ(trayToolTip(""), "Corvane Durud");
}

}  // namespace
}  // namespace services
