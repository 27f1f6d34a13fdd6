// The device row menu: which entries exist and which are enabled for reachable and not,
// playing and not, NVR and camera, microphone, speaker and motor; the cover sub-menu;
// the talk entry's states; the stream choice after the menu closed; play-all; and the
// context menu selecting its row first.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "pages/app_video_preview/views/right/device_row.h"
#include "pages/app_video_preview/views/right/device_row_menu.h"
#include "right_panel_world.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"

namespace pages::right_test {
namespace {

using Values = std::vector<std::string>;

// Fills device menus from made-up entries and state facts, then reads the resulting actions back
// as pairs of value and enabled flag. Entries are found by the value stored in their data, so the
// checks do not depend on the language. Triggering an action leaves a text such as "stopPlay:C1"
// in the fake logic's call list, which is how a test sees what the menu asked for. Some tests keep
// a menu open and change the observed state or the language under it.
struct MenuRow {
  std::string value;
  bool enabled;
};

// Reads the actions in menu order, so comparing the result also checks the order of the entries.
// Separators are skipped, but a label without data stays in as an empty value.
std::vector<MenuRow> rowsOf(const QMenu& menu) {
  std::vector<MenuRow> rows;
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    rows.push_back({action->data().toString().toStdString(), action->isEnabled()});
  }
  return rows;
}

// Gives the first action with this value, or null when there is none, so callers assert the result
// before using it. An empty value finds the first action without data, which may also be a
// separator.
QAction* actionOf(const QMenu& menu, const std::string& value) {
  for (QAction* action : menu.actions())
    if (action->data().toString().toStdString() == value) return action;
  return nullptr;
}

class DeviceMenuTest : public RightPanelTest {};

TEST_F(DeviceMenuTest, EntriesAndEnabledStatesFollowTheDevice) {
  struct Case {
    const char* name;
    DeviceSpec spec;
    bool reachable;
    bool playing;
    std::vector<int> covers;
    bool quick;
    Values present;
    Values enabled;
  };
  // The empty value in the NVR cases is the label above the stream modes: it is present but not
  // enabled. Playing swaps which of livePlay and closeLivePlay is enabled; for an unreachable
  // device both are disabled while copyId stays usable.
  const Case cases[] = {
      {"reachable idle camera with mic and speaker, no motor",
       {.id = "C1", .mic = true, .horn = true, .motor = false}, true, false, {}, false,
       {"copyId", "livePlay", "closeLivePlay", "switchAudio"}, {"copyId", "livePlay"}},
      {"playing pan-tilt camera in one cell",
       {.id = "C2", .mic = true, .horn = true, .motor = true}, true, true, {0}, false,
       {"copyId", "livePlay", "closeLivePlay", "switchAudio", "switchInputAudio", "refreshCover"},
       {"copyId", "closeLivePlay", "switchAudio", "switchInputAudio", "refreshCover"}},
      {"unreachable camera in the quick edition",
       {.id = "C3", .mic = true, .horn = true, .motor = true}, false, false, {}, true,
       {"copyId", "livePlay", "closeLivePlay", "switchAudio", "switchInputAudio", "playAll", "stopAll"},
       {"copyId", "playAll", "stopAll"}},
      {"camera without microphone",
       {.id = "C4", .mic = false, .horn = true, .motor = true}, true, true, {}, false,
       {"copyId", "livePlay", "closeLivePlay"}, {"copyId", "closeLivePlay"}},
      {"reachable NVR",
       {.id = "N1", .type = "NVR", .mic = false}, true, false, {}, false,
       {"copyId", "livePlay", "closeLivePlay", "", "streamMode_auto", "streamMode_main", "streamMode_sub"},
       {"copyId", "livePlay", "streamMode_auto", "streamMode_main", "streamMode_sub"}},
      {"unreachable NVR",
       {.id = "N2", .type = "NVR", .mic = false}, false, false, {}, false,
       {"copyId", "livePlay", "closeLivePlay", "", "streamMode_auto", "streamMode_main", "streamMode_sub"},
       {"copyId"}},
  };
  for (const auto& c : cases) {
    // Set anew for each case, because the fixture is shared by the whole loop and the quick
    // edition of one case would otherwise leak into the next.
    quickActions_ = c.quick;
    const auto entry = makeEntry(c.spec);
    QMenu menu;
    fillDeviceMenu(menu, context(), entry, {c.reachable, c.playing, false, c.covers});
    Values present;
    Values enabled;
    // One pass gives both lists, so the enabled list keeps the menu order as well and can be
    // compared directly.
    for (const auto& row : rowsOf(menu)) {
      present.push_back(row.value);
      if (row.enabled) enabled.push_back(row.value);
    }
    EXPECT_EQ(present, c.present) << c.name;
    EXPECT_EQ(enabled, c.enabled) << c.name;
  }
}

// With covers on channels 0 and 3 the items read 1 and 4, but triggering the second asks for
// channel 3: the plus one is for display and must not reach the logic.
TEST_F(DeviceMenuTest, TwoCoverChannelsOpenASubMenuNamedByChannelNumberPlusOne) {
  const auto entry = makeNvr("N1", 4);
  QMenu menu;
  fillDeviceMenu(menu, context(), entry, {true, true, false, {0, 3}});
  QAction* cover = actionOf(menu, "refreshCover");
  ASSERT_TRUE(cover && cover->menu());
  const auto items = cover->menu()->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), shell::trKey("通道") + QStringLiteral(" 1"));
  EXPECT_EQ(items[1]->text(), shell::trKey("通道") + QStringLiteral(" 4"));
  items[1]->trigger();
  EXPECT_TRUE(logic_.called("refreshDeviceCover:N1:3"));

  // A single cover channel needs no choice, so the entry has no sub-menu and refreshes channel 2
  // directly when triggered.
  QMenu single;
  fillDeviceMenu(single, context(), entry, {true, true, false, {2}});
  QAction* one = actionOf(single, "refreshCover");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->menu(), nullptr);
  one->trigger();
  EXPECT_TRUE(logic_.called("refreshDeviceCover:N1:2"));
}

TEST_F(DeviceMenuTest, TalkEntryFollowsItsStateWhileOpenAndIgnoresTapsWhileOpening) {
  const auto entry = makeEntry({.id = "C1", .motor = true});
  logic_.openingTalk.insert("C1");
  QMenu menu;
  fillDeviceMenu(menu, context(), entry, {true, true, false, {}});
  QAction* talk = actionOf(menu, "switchInputAudio");
  ASSERT_TRUE(talk);
  EXPECT_EQ(talk->text(), shell::trKey("打开对讲"));
  // While the talk is still opening the entry keeps its "open" text, and a tap must not send a
  // second open request.
  talk->trigger();
  EXPECT_FALSE(logic_.called("switchPlayInputAudio:C1:1:-1"));

  // The opening ends with a talk that is still to be closed: the warning shows.
  logic_.openingTalk.clear();
  logic_.pendingTalk.insert("C1");
  // The talk state itself sits in the fake logic's plain sets. Setting this observable is what
  // makes the open entry read it again, and the key's text plays no part in the check.
  state_.openingTalkKeys.set({"changed"});
  EXPECT_EQ(talk->text(), shell::trKey("关闭对讲"));
  EXPECT_EQ(talk->toolTip(), shell::trKey("本机麦克风启动失败"));
  // With no warning text the tooltip fell back to the microphone failure; a given warning replaces
  // it once the entry is refreshed.
  logic_.warning = "mic busy";
  state_.deviceTalkCloseRequiredIds.set({"C1"});
  EXPECT_EQ(talk->toolTip(), QStringLiteral("mic busy"));

  logic_.pendingTalk.clear();
  logic_.talking.insert("C1");
  state_.deviceTalkCloseRequiredIds.set({});
  EXPECT_EQ(talk->text(), shell::trKey("关闭对讲"));
  // The talk now runs, so the tap asks for the opposite state: the request carries 0, where
  // opening would carry 1.
  talk->trigger();
  EXPECT_TRUE(logic_.called("switchPlayInputAudio:C1:0:-1"));

  logic_.talking.clear();
  state_.openingTalkKeys.set({});
  EXPECT_EQ(talk->text(), shell::trKey("打开对讲"));
}

TEST_F(DeviceMenuTest, ListenEntryShowsAndTogglesListening) {
  const auto entry = makeEntry({.id = "C1"});
  logic_.listening.insert("C1");
  QMenu menu;
  fillDeviceMenu(menu, context(), entry, {true, true, false, {}});
  QAction* listen = actionOf(menu, "switchAudio");
  ASSERT_TRUE(listen);
  EXPECT_EQ(listen->text(), shell::trKey("关闭监听"));
  // Listening is already on, so the trigger asks to turn it off, logged as 0.
  listen->trigger();
  EXPECT_TRUE(logic_.called("switchPlayAudio:C1:0:-1"));
}

TEST_F(DeviceMenuTest, StreamChoiceRunsAfterTheMenuClosedAndMarksTheCurrentMode) {
  const auto entry = makeNvr("N1", 2);
  logic_.streamModes["N1"] = NvrStreamMode::sub;
  QMenu menu;
  fillDeviceMenu(menu, context(), entry, {true, false, false, {}});
  QAction* label = actionOf(menu, "");
  ASSERT_TRUE(label);
  // The current mode is appended to the label after a tab, which a menu shows in its shortcut
  // column.
  EXPECT_TRUE(label->text().endsWith(QLatin1Char('\t') + shell::trKey("子码流")));
  // The trigger itself must not change the mode. The request is posted and runs in the next pass
  // of the event loop, when the menu has closed, so the same call is checked before and after
  // processEvents.
  actionOf(menu, "streamMode_main")->trigger();
  EXPECT_FALSE(logic_.called("setNvrStreamMode:N1:1:1"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(logic_.called("setNvrStreamMode:N1:1:1"));
}

TEST_F(DeviceMenuTest, PlayAllResumesThenStartsAndStopAllResumesThenStops) {
  quickActions_ = true;
  // The device is unreachable on purpose: playAll and stopAll act on all devices and must work
  // from any row's menu.
  const auto entry = makeEntry({.id = "C1", .connect = model::DeviceConnectState::disconnect,
                                .online = model::DeviceOnLineState::offline});
  QMenu menu;
  fillDeviceMenu(menu, context(), entry, {false, false, false, {}});
  actionOf(menu, "playAll")->trigger();
  actionOf(menu, "stopAll")->trigger();
  // Both entries first lift the pause with 0 and then switch playing to 1 or 0, so the exact order
  // of the four calls is compared.
  EXPECT_EQ(logic_.calls, (Values{"switchAllLivePlayPause:0", "switchAllLivePlay:1", "switchAllLivePlayPause:0",
                                  "switchAllLivePlay:0"}));
}

TEST_F(DeviceMenuTest, ContextMenuSelectsTheRowWithoutPreviewAndMoreButtonBuildsOnOpen) {
  const auto entry = makeEntry({.id = "C1"});
  setPlaying("C1");
  logic_.coverChannels["C1"] = {0};
  LiveDeviceRow row(context(), entry, false, 2);
  // The caller owns the returned menu. Being declared after the row, it is destroyed before it.
  std::unique_ptr<QMenu> menu(showDeviceContextMenu(&row, context(), entry, 2, row.menuFacts(), QPoint(10, 10), false));
  ASSERT_TRUE(menu);
  // Checking the front of the list shows that the selection came before any other call. The 2 is
  // the row index, and the dash stands where a channel row logs its channel.
  EXPECT_EQ(logic_.calls.front(), "onDeviceSelected:C1:2:0:-");
  QAction* stop = actionOf(*menu, "closeLivePlay");
  ASSERT_TRUE(stop);
  EXPECT_TRUE(stop->isEnabled());
  stop->trigger();
  EXPECT_TRUE(logic_.called("stopPlay:C1"));

  auto* more = row.findChild<CompactDeviceMenuButton*>();
  ASSERT_TRUE(more);
  EXPECT_EQ(more->toolTip(), shell::trKey("显示菜单"));
  // The button's menu is built on demand from the row's facts at that moment, so the test asks for
  // a rebuild before looking for the cover entry.
  QMenu* built = more->rebuiltMenu();
  ASSERT_TRUE(actionOf(*built, "refreshCover"));
  EXPECT_TRUE(actionOf(*built, "refreshCover")->isEnabled());
}

// A context menu open while the language changes is filled again in the new language,
// its entries and their states kept; the more button's tooltip turns too.
TEST_F(DeviceMenuTest, AnOpenMenuFollowsALanguageChange) {
  const auto entry = makeEntry({.id = "C1"});
  setPlaying("C1");
  LiveDeviceRow row(context(), entry, false, 2);
  std::unique_ptr<QMenu> menu(showDeviceContextMenu(&row, context(), entry, 2, row.menuFacts(), QPoint(10, 10), false));
  ASSERT_TRUE(menu);
  const std::vector<MenuRow> before = rowsOf(*menu);
  const auto previous = shell::AppTranslationService::currentLocale();
  // Changes the locale and then delivers the language event by hand to the row and the menu. The
  // event pass afterwards lets any posted refill run before the texts are read.
  const auto turn = [&](const std::optional<shell::UiLocale>& locale) {
    shell::AppTranslationService::setCurrentLocale(locale);
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&row, &change);
    QApplication::sendEvent(menu.get(), &change);
    QApplication::processEvents();
  };
  turn(shell::UiLocale{"en", "", ""});
  ASSERT_TRUE(actionOf(*menu, "closeLivePlay"));
  EXPECT_EQ(actionOf(*menu, "closeLivePlay")->text(), shell::trKey("停止拉流"));
  // Under English the translated text must also differ from the Chinese key. Without this check, a
  // lookup that returned the key unchanged would satisfy the comparison above.
  EXPECT_NE(actionOf(*menu, "closeLivePlay")->text(), QStringLiteral("停止拉流"));
  const std::vector<MenuRow> after = rowsOf(*menu);
  // The sizes are asserted first because the loop indexes both lists with the same counter.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].value, before[i].value);
    EXPECT_EQ(after[i].enabled, before[i].enabled);
  }
  auto* more = row.findChild<CompactDeviceMenuButton*>();
  ASSERT_TRUE(more);
  EXPECT_EQ(more->toolTip(), shell::trKey("显示菜单"));
  EXPECT_NE(more->toolTip(), QStringLiteral("显示菜单"));
  // Puts the process-wide locale back for later tests and shows that the same open menu turns a
  // second time. The last check relies on the starting language showing the key itself.
  turn(previous);
  EXPECT_EQ(actionOf(*menu, "closeLivePlay")->text(), QStringLiteral("停止拉流"));
}

TEST_F(DeviceMenuTest, WarningMicrophoneTooltipFallsBackToTheMicrophoneFailure) {
  // The icon has no parent here, so the test owns it and frees it through the unique pointer.
  std::unique_ptr<QWidget> empty(buildTalkWarningMicMenuIcon(Qt::blue, {}));
  EXPECT_EQ(empty->toolTip(), shell::trKey("本机麦克风启动失败"));
  std::unique_ptr<QWidget> given(buildTalkWarningMicMenuIcon(Qt::blue, QStringLiteral("busy")));
  EXPECT_EQ(given->toolTip(), QStringLiteral("busy"));
  EXPECT_EQ(given->size(), QSize(18, 18));
}

}  // namespace
}  // namespace pages::right_test
