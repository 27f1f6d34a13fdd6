// The title bar's AI command icon over the real service: the records that handling a
// command line makes raise the badge and, once finished, toast; the records dialog;
// screenshots of the icon's states, the toast and the dialog in both themes
// (test-output/screenshots/ai_icon_*_light.png, ..._dark.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "ai_command/ai_command_environment.h"
#include "ai_command/ai_command_service.h"
#include "ai_command/ai_command_settings.h"
#include "core/coro.h"
#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "dialog_world.h"
#include "pages/chrome/ai_command_brief_toast.h"
#include "pages/chrome/ai_command_labels.h"
#include "pages/chrome/ai_command_records_dialog.h"
#include "pages/chrome/ai_command_title_bar_status_icon.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "widget_grab.h"

using namespace std::chrono_literals;

namespace pages {
namespace {

using ai_command::AiCommandRequest;
using ai_command::AiCommandResponse;
using ai_command::OrderedJson;
using shell::trKey;

// A skill that answers after a wait on the clock, with success unless the payload
// says "fail".
class WaitingSkill final : public ai_command::AiCommandSkill {
 public:
  explicit WaitingSkill(std::string action) : action_(std::move(action)) {}
  std::string action() const override { return action_; }
  std::string description() const override { return action_; }
  QCoro::Task<AiCommandResponse> handle(ai_command::AiCommandContext, AiCommandRequest request) override {
    // While this wait lasts the record stays unfinished, which gives a test time to look at the
    // handling state before it moves the clock on by 200 ms.
    co_await core::sleepFor(200ms);
    if (request.boolValue("fail"))
      co_return AiCommandResponse::failure("device_not_found", "未找到设备 ID: x", request.requestId);
    co_return AiCommandResponse::success(OrderedJson::object(), request.requestId, "设备列表已获取。");
  }

 private:
  std::string action_;
};

// Runs the service, its settings and the icon on a fake clock and a temporary folder, once per
// theme. Tests feed lines in with send, move time with advance and look at the icon's badge,
// tooltip and toast. The service sits in the fixture and the icon only points to it, so the order
// in TearDown matters.
class AiCommandIconTest : public widgets::dialog_test::DialogWorld,
                          public ::testing::WithParamInterface<shell::AppThemeMode> {
 protected:
  void SetUp() override {
    DialogWorld::SetUp();
    useTheme(GetParam());
    ASSERT_TRUE(folder_.isValid());
    // The store lives in the temporary folder, so each test starts from empty settings and leaves
    // none behind.
    box_ = core::KvStore::open(folder_.filePath("RUVAppSettings.sqlite").toStdString());
    ai_command::AiCommandEnvironment environment;
    environment.brandEnabled = [] { return true; };
    environment.userId = []() -> std::optional<int64_t> { return 7; };
    // Lends a raw pointer: box_ has to outlive the installed environment, which is why TearDown
    // puts the process defaults back before the members go.
    environment.settingsBox = [this] { return box_.get(); };
    environment.appName = [] { return std::string("Faldor"); };
    environment.appDataPath = [this] { return folder_.path(); };
    environment.messenger = [] { return nullptr; };
    // Installed ahead of the next lines, so that the setting switched on there and the service
    // built after it find this environment and not the process's own.
    ai_command::AiCommandEnvironment::install(std::move(environment));
    ai_command::AiCommandSettings::setEnabled(true);
    service_ = std::make_unique<ai_command::AiCommandService>();
    for (const char* action : {"list_devices", "save_snapshot"})
      service_->registry.registerSkill(std::make_shared<WaitingSkill>(action));
    strip_ = new QWidget(window.get());
    strip_->setGeometry(0, 0, window->width(), 48);
    // A child widget paints no background of its own unless this is on. With it the strip shows
    // the palette's Window colour, the same one the icon is given.
    strip_->setAutoFillBackground(true);
    QPalette palette = strip_->palette();
    palette.setColor(QPalette::Window, background());
    strip_->setPalette(palette);
    icon_ = new AiCommandTitleBarStatusIcon(service_.get(), background(), strip_);
    // The toast opens to the left of the icon and is 222 wide, so the icon needs free room on that
    // side.
    icon_->setGeometry(window->width() - 200, 0, AiCommandTitleBarStatusIcon::kAreaWidth, 48);
    strip_->show();
    settle();
  }
  void TearDown() override {
    // Deleting the strip deletes the icon, its child, which holds a plain pointer to the service;
    // the service may go only after that.
    delete strip_;
    settle();
    service_.reset();
    ai_command::AiCommandEnvironment::install(ai_command::AiCommandEnvironment::processDefaults());
    DialogWorld::TearDown();
  }
  QColor background() const { return GetParam() == shell::AppThemeMode::dark ? QColor(0x20, 0x20, 0x20) : Qt::white; }

  // Hands a line to the service as the pipe would; the skill waits 200 ms.
  void send(std::string line) {
    // Launched and not awaited: when send returns, a command for a WaitingSkill is still suspended
    // in its wait and finishes in a later advance.
    core::launch(service_->handleRawCommand(std::move(line)), "test command");
    settle();
  }
  // Time moves first, then settle lets the work that has come due run, so a check right after sees
  // its result.
  void advance(std::chrono::milliseconds span) {
    clock_.advance(span);
    settle();
  }
  AiCommandBriefToastBubble* toast() const { return icon_->currentToast(); }

  // Declared before scoped_ and the service, so it is destroyed after them; in the same way box_
  // comes after folder_ and service_ after box_.
  core::FakeClock clock_;
  core::ScopedClock scoped_{clock_};
  widgets::dialog_test::ScopedEdition edition_{"Faldor"};
  QTemporaryDir folder_;
  std::unique_ptr<core::KvStore> box_;
  std::unique_ptr<ai_command::AiCommandService> service_;
  QWidget* strip_ = nullptr;
  AiCommandTitleBarStatusIcon* icon_ = nullptr;
};

TEST_P(AiCommandIconTest, AReceivedCommandRaisesTheBadgeAndItsResultToastsOnce) {
  service_->serviceRunning.set(true);
  // A running service alone shows no number; the badge stays empty until a record arrives.
  EXPECT_EQ(icon_->badgeText(), "");
  EXPECT_EQ(icon_->tooltipText(), trKey("外部 AI 控制已开启") + "\n" + trKey("尚未接收指令") + "\n" + trKey("点击查看指令记录"));
  send(R"({"action":"list_devices","requestId":"r1"})");
  ASSERT_EQ(service_->receivedRecords.size(), 1u);
  // The badge counts the record on arrival, while the skill is still waiting; the toast comes only
  // with the result.
  EXPECT_EQ(icon_->badgeText(), "1");
  EXPECT_TRUE(icon_->handling());
  EXPECT_EQ(icon_->tooltipText(), trKey("正在处理 AI 指令") + "\n" + trKey("已接收指令") + ": 1\n" + trKey("最新指令") +
                                      ": list_devices (" + trKey("已接收") + ")\n" + trKey("点击查看指令记录"));
  EXPECT_EQ(toast(), nullptr);

  advance(200ms);
  ASSERT_NE(toast(), nullptr);
  EXPECT_EQ(toast()->record().status, "success");
  EXPECT_EQ(toast()->text(), "list_devices · " + trKey("设备列表") + " · " + trKey("成功"));
  // Left of the icon, centred on it.
  EXPECT_EQ(toast()->geometry(), QRect(icon_->x() - 222 - 4, (48 - 32) / 2, 222, 32));
  // Kept to compare identity: as long as toast() gives the same pointer, no new bubble has taken
  // its place.
  AiCommandBriefToastBubble* first = toast();
  // A later change of the list with nothing new finished toasts nothing.
  service_->receivedRecords.refresh();
  settle();
  EXPECT_EQ(toast(), first);
  // The two steps frame the toast's life: at 4.9 s it is still there but already fading, at 5.1 s
  // it is gone. The refresh above did not start it again.
  advance(4900ms);
  EXPECT_EQ(toast(), first);
  EXPECT_LT(first->opacity(), 1.0);
  advance(200ms);
  EXPECT_EQ(toast(), nullptr);

  // The service's stop empties the list: the same record later is toasted afresh.
  auto kept = service_->receivedRecords.value();
  // kept is a copy, so clearing the list leaves it whole. The assign below brings back a record
  // with the same request id, and it toasts only if the clear made the icon forget that id.
  service_->receivedRecords.clear();
  EXPECT_EQ(icon_->badgeText(), "");
  service_->receivedRecords.assign(kept);
  settle();
  EXPECT_NE(toast(), nullptr);
}

TEST_P(AiCommandIconTest, ASecondToastReplacesTheFirstWithAFreshLifeAndAFailureShowsACross) {
  service_->serviceRunning.set(true);
  send(R"({"action":"list_devices","requestId":"a"})");
  advance(200ms);
  // A QPointer turns null when the bubble is deleted, so the check after the replacement can ask
  // for it without touching freed memory.
  QPointer<AiCommandBriefToastBubble> first = toast();
  ASSERT_TRUE(first);
  advance(3000ms);
  send(R"({"action":"save_snapshot","requestId":"b","fail":true})");
  advance(200ms);
  settle();
  ASSERT_NE(toast(), nullptr);
  EXPECT_NE(toast(), first.data());
  // Either end is accepted: the old bubble may be deleted already or only hidden.
  EXPECT_TRUE(!first || !first->isVisible());
  EXPECT_EQ(toast()->record().status, "failed");
  EXPECT_EQ(toast()->text(), "save_snapshot · " + trKey("保存快照") + " · " + trKey("失败"));
  int visible = 0;
  // Counts over the whole window, since toast() gives just the current bubble and would not show
  // an old one left on screen beside it.
  for (auto* bubble : window->findChildren<QWidget*>("aiCommandBriefToast")) visible += bubble->isVisible() ? 1 : 0;
  EXPECT_EQ(visible, 1);
  // The second toast is 4.5 s old here, but 7.7 s have passed since the first one came, so a timer
  // left over from the first would have removed it. The 600 ms below bring it to 5.1 s, past its
  // own end.
  advance(4500ms);
  EXPECT_NE(toast(), nullptr);
  advance(600ms);
  EXPECT_EQ(toast(), nullptr);
}

TEST_P(AiCommandIconTest, ALineThatIsNoCommandToastsAsParsing) {
  service_->serviceRunning.set(true);
  // No advance follows: the line fails in parsing, before any skill could wait on the clock, so
  // settle alone brings the toast.
  send("{not json");
  ASSERT_NE(toast(), nullptr);
  EXPECT_EQ(toast()->record().action, "invalid_request");
  EXPECT_EQ(toast()->text(), "invalid_request · " + trKey("解析指令") + " · " + trKey("失败"));
}

TEST_P(AiCommandIconTest, BadgeAndToastPlaces) {
  // 99 and 100 are the two sides of the limit: 99 is the last count shown as a number.
  const std::pair<size_t, const char*> badges[] = {{0, ""}, {1, "1"}, {50, "50"}, {99, "99"}, {100, "99+"}, {150, "99+"}};
  for (const auto& [count, text] : badges) EXPECT_EQ(AiCommandTitleBarStatusIcon::badgeTextFor(count), text) << count;

  // An overlay too small for the bubble keeps it at the top-left margin.
  QWidget small;
  small.resize(200, 40);
  auto* tiny = new AiCommandTitleBarStatusIcon(service_.get(), Qt::white, &small);
  tiny->setGeometry(150, 0, 40, 40);
  // Left of the icon would be 150 - 222 - 4 = -76 and centred on it (40 - 32) / 2 = 4; both are
  // raised to the margin of 8.
  EXPECT_EQ(tiny->_resolveBriefToastOffset(&small), QPoint(8, 8));
  // An icon that is not in the overlay: near the top-right corner.
  QWidget other;
  other.resize(1000, 700);
  EXPECT_EQ(icon_->_resolveBriefToastOffset(&other), QPoint(1000 - 222 - 18, 66));
  // Without an overlay there is no width to count from, so the x is the plain margin of 18 with
  // the same y of 66.
  EXPECT_EQ(icon_->_resolveBriefToastOffset(nullptr), QPoint(18, 66));
  // An icon at the left edge: the bubble stays inside the margin.
  icon_->move(10, 0);
  // Here 10 - 222 - 4 = -216 is raised to 8, while the y is the usual (48 - 32) / 2 = 8.
  EXPECT_EQ(icon_->_resolveBriefToastOffset(window.get()), QPoint(8, 8));
}

TEST_P(AiCommandIconTest, TheRecordsDialogFollowsTheListAndOpensARow) {
  service_->serviceRunning.set(true);
  // The dialog is opened before any command and stays open, so the rows found later show that it
  // follows the list and does not just read it once.
  clickOn(icon_);
  auto* dialog = shownDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(dialog->findChild<QLabel*>("aiCommandRecordsEmpty"), nullptr);
  shoot("ai_icon_dialog_empty");

  send(R"({"action":"list_devices","requestId":"req-1"})");
  advance(200ms);
  send(R"({"action":"get_device_status","requestId":"req-2"})");  // no such skill here
  advance(200ms);
  settle();
  auto rows = dialog->findChildren<QWidget*>("aiCommandRecordRow");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(dialog->findChild<QLabel*>("aiCommandRecordsEmpty"), nullptr);
  // Newest first; collapsed until opened.
  EXPECT_EQ(rows[0]->findChild<QLabel*>("aiCommandRecordStatus")->text(), trKey("失败"));
  EXPECT_EQ(rows[0]->findChild<QLabel*>("aiCommandRecordCode"), nullptr);
  clickOn(rows[1]->findChild<QToolButton*>("aiCommandRecordExpand"));
  settle();
  // Looked up again because opening a row may rebuild the rows, and the old pointers would then be
  // stale.
  rows = dialog->findChildren<QWidget*>("aiCommandRecordRow");
  ASSERT_EQ(rows.size(), 2);
  auto* code = rows[1]->findChild<QLabel*>("aiCommandRecordCode");
  ASSERT_NE(code, nullptr);
  // The 200 ms are exact because the time comes from the fake clock, moved by just the skill's
  // wait.
  EXPECT_EQ(code->text(), "code: ok · 200ms");
  auto* message = rows[1]->findChild<QLabel*>("aiCommandRecordMessage");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->toolTip(), trKey("设备列表已获取。"));
  shoot("ai_icon_dialog_rows");

  // Closed here so that the dialog found at the end can only be the one the toast opened.
  clickButton("alertAction0");
  EXPECT_EQ(shownDialog(), nullptr);

  // A click on the toast removes it and opens the dialog.
  send(R"({"action":"list_devices","requestId":"req-3"})");
  advance(200ms);
  ASSERT_NE(toast(), nullptr);
  clickOn(toast());
  settle();
  EXPECT_EQ(toast(), nullptr);
  EXPECT_NE(shownDialog(), nullptr);
}

// What the title bar's window drag sees of the pointer: it follows the presses and moves
// that reach the strip (window_drag.h).
class StripPointer final : public QObject {
 public:
  int presses = 0;
  int moves = 0;
  int doubleClicks = 0;

 protected:
  // Only counts and returns false, so the events go on to the strip. It also sees a mouse event
  // the icon leaves unaccepted, as Qt passes such an event on to the parent widget.
  bool eventFilter(QObject*, QEvent* event) override {
    presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
    moves += event->type() == QEvent::MouseMove ? 1 : 0;
    doubleClicks += event->type() == QEvent::MouseButtonDblClick ? 1 : 0;
    return false;
  }
};

TEST_P(AiCommandIconTest, APressOrDragOnTheIconNeverReachesTheTitleBar) {
  StripPointer seen;
  strip_->installEventFilter(&seen);
  const auto drag = [this](QPoint from) {
    // Sent to the window and not to a widget, so that Qt picks the receiver under the point as it
    // does for a real pointer. Until the release, moves go to the widget that took the press, even
    // outside its area.
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, from);
    QTest::mouseMove(window->windowHandle(), from + QPoint(-60, 10));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, from + QPoint(-60, 10));
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, from);
    settle();
  };
  // The strip starts at the window's corner, so the icon's place in the strip is also its place in
  // the window.
  drag(icon_->geometry().center());
  EXPECT_EQ(seen.presses + seen.moves + seen.doubleClicks, 0);
  // The same on the strip beside the icon reaches it.
  drag(QPoint(100, 24));
  // The counterpart to the zero above: the same gestures are counted here, so the zero does not
  // come from events that got lost.
  EXPECT_GT(seen.presses, 0);
  EXPECT_GT(seen.moves, 0);
  EXPECT_GT(seen.doubleClicks, 0);
}

TEST_P(AiCommandIconTest, ScreenshotsOfTheStatesAndTheToast) {
  const auto shootStrip = [this](const char* name) {
    // Grabs the strip alone, with the theme in the name so that the light and dark runs do not
    // overwrite each other.
    settle();
    EXPECT_FALSE(testsupport::grabWidgetPng(strip_, QString::fromLatin1(name) + "_" + themeName()).isEmpty());
  };
  shootStrip("ai_icon_off");
  service_->serviceRunning.set(true);
  advance(600ms);
  shootStrip("ai_icon_running");
  send(R"({"action":"list_devices"})");
  // Half of the skill's 200 ms: the command is still being handled in this picture, and the next
  // 100 ms finish it.
  advance(100ms);
  shootStrip("ai_icon_handling");
  advance(100ms);
  shoot("ai_icon_toast_success");
  send(R"({"action":"save_snapshot","fail":true})");
  advance(200ms);
  shoot("ai_icon_toast_failed");
  // 120 copies of one record are enough to pass 99, so the badge shows "99+".
  std::vector<ai_command::AiCommandReceivedRecord> many(120, service_->receivedRecords[0]);
  service_->receivedRecords.assign(many);
  advance(1500ms);
  shootStrip("ai_icon_badge_many");
}

// A reply's message in the user's language: a whole message translated; a message that
// starts with a key ending in ": " shows that key translated and the rest (a name, an
// action) as the reply sent it; any other text, even one that begins like a key, as sent.
TEST(AiCommandRecordMessage, ShowsTheReplysMessageInTheUsersLanguage) {
  // Puts the locale back in its destructor, so later tests get it even when this one leaves early.
  // An empty optional is kept as well, for the case that no locale was set.
  struct LocaleBack {
    std::optional<shell::UiLocale> saved = shell::AppTranslationService::currentLocale();
    ~LocaleBack() { shell::AppTranslationService::setCurrentLocale(saved); }
  } localeBack;
  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"de", "", ""});
  // For example "未知 AI 指令: fly_away" is cut after ": ", the first part becomes "Unbekannter
  // KI-Befehl: " and fly_away is added unchanged. "设备掉线了" has no such cut and is no whole key, so
  // it comes back as it is.
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"直播已打开。", "Die Liveansicht wurde geöffnet."},
      {"设备列表已获取。", "Geräteliste abgerufen."},
      {"未知 AI 指令: fly_away", "Unbekannter KI-Befehl: fly_away"},
      {"未找到名称匹配的设备: Garage 2", "Kein Gerät passt zum Namen: Garage 2"},
      {"AI 指令 JSON 格式无效: [json.exception.parse_error.101]",
       "Der KI-Befehl ist kein gültiges JSON: [json.exception.parse_error.101]"},
      {"未找到设备 ID: DEMO-1", "Gerät nicht gefunden, ID: DEMO-1"},
      {"设备掉线了", "设备掉线了"},
      {"socket closed", "socket closed"},
      {"", ""},
  };
  for (const auto& row : cases) {
    // toStdString gives UTF-8, so the comparison with the literals is byte by byte.
    EXPECT_EQ(AiCommandLabels::recordMessage(row.message).toStdString(), row.shown) << row.message;
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, AiCommandIconTest, ::testing::Values(shell::AppThemeMode::light, shell::AppThemeMode::dark),
                         [](const auto& info) {
                           // Replaces the index in the test's name, so a failure reads .../dark
                           // instead of .../1. googletest allows only letters, digits and
                           // underscores here.
                           return info.param == shell::AppThemeMode::dark ? std::string("dark") : std::string("light");
                         });

}  // namespace
}  // namespace pages
