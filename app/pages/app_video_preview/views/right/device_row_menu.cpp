/*
 * Menus are filled from a small set of facts plus what the logic object reports at that moment,
 * and each entry starts its action through that logic. The row's button keeps one menu and refills
 * it each time it opens; the context menu is made anew for each request, attached to the window.
 * Both are refilled when the language changes. Only the talk entry follows state while the menu is
 * open; the other entries show what held at the last fill.
 */
#include "pages/app_video_preview/views/right/device_row_menu.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <array>
#include <functional>

#include "core/coro.h"
#include "core/language_follower.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/facets/the_right_logic.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {
namespace device_row_menu {

constexpr int kIconSide = 18;
using Entry = std::shared_ptr<model::DeviceDesktop>;

QColor iconColour() { return widgets::colourOf(widgets::currentTheme().onSurface); }
QColor primaryColour() { return widgets::colourOf(widgets::currentTheme().primary); }

// The value serves as both the action's data and its object name, so an entry can be found without
// its translated text. An empty tap connects nothing, which suits a caption. The default colour is
// evaluated at each call and so comes from the theme in force when the menu is filled.
QAction* addEntry(QMenu& menu, const char* value, RowIcon icon, const QString& text, bool enabled,
                  std::function<void()> tap, const QColor& colour = iconColour()) {
  QAction* action = menu.addAction(rowIcon(icon, colour, kIconSide), text);
  action->setData(QString::fromLatin1(value));
  action->setObjectName(QString::fromLatin1(value));
  action->setEnabled(enabled);
  if (tap) QObject::connect(action, &QAction::triggered, &menu, [tap = std::move(tap)] { tap(); });
  return action;
}

// The stream choices of an NVR, in the order they are offered.
struct StreamModeRow {
  NvrStreamMode mode;
  const char* name;
  const char* label;
};
// The order here is the order in the menu. The name ends up in the entry's id, such as
// streamMode_auto; the label is a translation key that is looked up when used, because a constant
// table cannot follow the language.
constexpr std::array<StreamModeRow, 3> kStreamModes = {{
    {NvrStreamMode::automatic, "auto", "自动"},
    {NvrStreamMode::main, "main", "主码流"},
    {NvrStreamMode::sub, "sub", "子码流"},
}};

QString streamModeLabel(NvrStreamMode mode) {
  for (const auto& row : kStreamModes)
    if (row.mode == mode) return shell::trKey(row.label);
  // A mode absent from the table gives an empty label, which leaves the caption without a value.
  return {};
}

QPixmap spinnerPixmap(const QColor& colour) {
  QPixmap pixmap(kIconSide, kIconSide);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This starts
  // at twelve o'clock and runs 270 degrees clockwise, leaving a gap at the upper left; it is a
  // still picture and does not turn.
  painter.drawArc(QRectF(3, 3, 12, 12), 90 * 16, -270 * 16);
  return pixmap;
}


}  // namespace device_row_menu

using namespace device_row_menu;

// The order of the tests is the priority: with opening and talking both true the entry shows the
// opening state, and a pending close hides talking.
TalkEntryState talkEntryStateOf(const TalkEntryFacts& facts) {
  if (facts.opening) return TalkEntryState::opening;
  if (facts.pending) return TalkEntryState::pending;
  if (facts.talking) return TalkEntryState::talking;
  return TalkEntryState::idle;
}

QString talkEntryText(TalkEntryState state) {
  // Opening still carries the text for switching on, since the talk is not established yet.
  const bool closes = state == TalkEntryState::pending || state == TalkEntryState::talking;
  return shell::trKey(closes ? "关闭对讲" : "打开对讲");
}

QString talkWarningTooltip(const QString& message) {
  return message.isEmpty() ? shell::trKey("本机麦克风启动失败") : message;
}

void applyTalkEntry(QAction& action, TalkEntryState state, const QString& warning) {
  action.setText(talkEntryText(state));
  // The text has to be set first, because outside the pending state the tooltip is copied from it.
  action.setToolTip(state == TalkEntryState::pending ? talkWarningTooltip(warning) : action.text());
  switch (state) {
    case TalkEntryState::opening:
      action.setIcon(QIcon(spinnerPixmap(primaryColour())));
      break;
    case TalkEntryState::pending:
      action.setIcon(QIcon(talkWarningMicPixmap(primaryColour())));
      break;
    case TalkEntryState::talking:
      action.setIcon(rowIcon(RowIcon::microphoneOff, iconColour(), kIconSide));
      break;
    case TalkEntryState::idle:
      action.setIcon(rowIcon(RowIcon::microphone, iconColour(), kIconSide));
      break;
  }
}

QPixmap talkWarningMicPixmap(const QColor& colour, qreal devicePixelRatio) {
  // The badge reaches 2 pixels beyond the 18-pixel box.
  constexpr int kSide = kIconSide + 2;
  // The pixmap has physical pixels but is drawn in logical ones: at a ratio of 2 it holds 40 by 40
  // pixels and still paints as 20 by 20. Without the ratio set on it, the drawing below would fill
  // only a quarter.
  QPixmap pixmap(QSize(kSide, kSide) * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.drawPixmap(0, 0, rowIconPixmap(RowIcon::microphone, colour, kIconSide, devicePixelRatio));
  const QRectF badge(kSide - 10, kSide - 10, 10, 10);
  painter.setPen(QPen(Qt::white, 1));
  painter.setBrush(QColor(0xFF, 0x98, 0x00));
  // Half a pixel of inset keeps the 1-pixel white outline within the badge's 10-pixel box.
  painter.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
  QFont font = painter.font();
  font.setPixelSize(8);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(badge, Qt::AlignCenter, QStringLiteral("!"));
  return pixmap;
}

QWidget* buildTalkWarningMicMenuIcon(const QColor& colour, const QString& message, QWidget* parent) {
  auto* icon = new QLabel(parent);
  icon->setFixedSize(kIconSide, kIconSide);
  icon->setPixmap(talkWarningMicPixmap(colour, icon->devicePixelRatioF()));
  icon->setToolTip(talkWarningTooltip(message));
  return icon;
}

// Sets the entry once and again whenever either of the two watched values changes. Each time all
// three facts are asked of the logic anew, and an unknown input state counts as not talking.
void followTalkEntry(QMenu& menu, QAction& talk, const TheRightContext& context, const Entry& entry, int channel) {
  TheRightLogic* logic = context.logic;
  QAction* action = &talk;
  auto follow = [action, logic, entry, channel](auto&&) {
    const model::DeviceModel& own = entry->ownDevice();
    const TalkEntryFacts facts{logic->isOpeningInputAudio(*entry, channel), logic->hasPendingDeviceTalkCloseForDevice(own),
                               logic->getAudioInputState(own).value_or(false)};
    applyTalkEntry(*action, talkEntryStateOf(facts), QString::fromStdString(logic->getDeviceTalkWarningMessage(own)));
  };
  // The argument is ignored; any value will do to run the first update. Without a state object
  // this is also the only one.
  follow(0);
  if (!context.state) return;
  context.state->openingTalkKeys.listen(&menu, follow);
  context.state->deviceTalkCloseRequiredIds.listen(&menu, follow);
}

// No channels add no entry, a single one gives a direct entry, and several give a submenu under
// the same id, so that the entry is found by one name in both forms.
void addUpdateCoverMenuEntries(QMenu& menu, bool enabled, const std::vector<int>& coverChannels, const Entry& entry,
                               const TheRightContext& context) {
  if (coverChannels.empty()) return;
  TheRightLogic* logic = context.logic;
  const QString text = shell::trKey("更新封面");
  if (coverChannels.size() == 1) {
    const int channel = coverChannels.front();
    addEntry(menu, "refreshCover", RowIcon::picture, text, enabled,
             [logic, entry, channel] { core::launch(logic->refreshDeviceCover(entry, channel), "refreshDeviceCover"); });
    return;
  }
  QMenu* sub = menu.addMenu(rowIcon(RowIcon::picture, iconColour(), kIconSide), text);
  sub->menuAction()->setData(QStringLiteral("refreshCover"));
  sub->menuAction()->setObjectName(QStringLiteral("refreshCover"));
  sub->menuAction()->setEnabled(enabled);
  for (const int channel : coverChannels) {
    // Channels count from 0 in the code and from 1 in the text: channels 0 and 2 read as 1 and 3,
    // while the item's data keeps the original number.
    QAction* item = sub->addAction(shell::trKey("通道") + QLatin1Char(' ') + QString::number(channel + 1));
    item->setData(channel);
    QObject::connect(item, &QAction::triggered, sub, [logic, entry, channel] {
      core::launch(logic->refreshDeviceCover(entry, channel), "refreshDeviceCover");
    });
  }
}

// Only appends, so a menu that already has entries must be emptied first, as refillDeviceMenu
// does.
void fillDeviceMenu(QMenu& menu, const TheRightContext& context, const Entry& entry, const DeviceMenuFacts& facts) {
  TheRightLogic* logic = context.logic;
  const model::DeviceModel& device = entry->ownDevice();
  const std::shared_ptr<model::DeviceModel> model = entry->ownDeviceModel();
  const bool live = facts.reachable && facts.playing;
  menu.setToolTipsVisible(true);

  addEntry(menu, "copyId", RowIcon::copy, shell::trKey("复制ID"), true, [logic, id = device.id] { logic->copyDeviceId(id); });
  // Start and stop exclude each other, and for an unreachable device both are disabled: start
  // needs reachable without playing, stop needs both.
  addEntry(menu, "livePlay", RowIcon::playCircle, shell::trKey("开启拉流"), facts.reachable && !facts.playing,
           [logic, model] { core::launch(logic->startPlay(model), "startPlay"); });
  addEntry(menu, "closeLivePlay", RowIcon::stopCircle, shell::trKey("停止拉流"), live, [logic, model] { logic->stopPlay(model); });

  if (device.haveMic.value()) {
    // Read once per fill, so a tap asks for the opposite of what the label said even if the state
    // has changed since.
    const bool listening = logic->getAudioState(*entry).value_or(false);
    addEntry(menu, "switchAudio", listening ? RowIcon::speakerOff : RowIcon::speakerOn,
             shell::trKey(listening ? "关闭监听" : "打开监听"), live,
             [logic, entry, listening] { logic->switchPlayAudio(entry, !listening); });
  }
  if (device.haveMic.value() && device.haveMotor.value().value_or(false) && device.haveHorn.value()) {
    // The text is left empty because followTalkEntry sets text, icon and tooltip before the menu
    // is shown.
    QAction* talk = addEntry(menu, "switchInputAudio", RowIcon::microphone, {}, live, [logic, entry] {
      // The state is read again at the tap, since it can change while the menu is open. Taps
      // during opening are dropped, so no second request is sent; pending plays no part in this
      // decision and is passed as false.
      const TalkEntryFacts now{logic->isOpeningInputAudio(*entry), false,
                               logic->getAudioInputState(entry->ownDevice()).value_or(false)};
      if (now.opening) return;
      logic->switchPlayInputAudio(entry, !now.talking);
    });
    followTalkEntry(menu, *talk, context, entry, -1);
  }

  if (entry->isNvr) {
    const NvrStreamMode current = logic->getNvrStreamMode(device.id);
    // QMenu puts the text after a tab in its shortcut column, so the current mode stands at the
    // right edge. The entry is a disabled caption for the choices below.
    addEntry(menu, "", RowIcon::hd, shell::trKey("码流") + QLatin1Char('\t') + streamModeLabel(current), false, {});
    for (const auto& row : kStreamModes) {
      const std::string value = std::string("streamMode_") + row.name;
      QAction* action = menu.addAction(shell::trKey(row.label));
      action->setData(QString::fromStdString(value));
      action->setObjectName(QString::fromStdString(value));
      action->setEnabled(facts.reachable);
      const QPixmap mark = row.mode == current ? rowIconPixmap(RowIcon::checkCircle, primaryColour(), 16) : QPixmap();
      if (!mark.isNull()) {
        action->setIcon(QIcon(mark));
      } else {
        // Modes not in use get a transparent icon of the same size as the check mark, so that
        // their labels line up.
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        action->setIcon(QIcon(blank));
      }
      // The restart runs once the menu has closed.
      QObject::connect(action, &QAction::triggered, &menu, [logic, entry, mode = row.mode] {
        // Queued on the application object and not on the menu, because a context menu deletes
        // itself on closing and would take the pending call with it. The captured entry keeps the
        // device alive until then.
        QMetaObject::invokeMethod(
            qApp, [logic, entry, mode] { core::launch(logic->setNvrStreamMode(entry, mode, true), "setNvrStreamMode"); },
            Qt::QueuedConnection);
      });
    }
  }

  addUpdateCoverMenuEntries(menu, live, facts.coverChannels, entry, context);

  if (context.quickActions) {
    const QColor tint = facts.highlight ? primaryColour() : widgets::withOpacity(iconColour(), 0.55);
    // Both entries first call switchAllLivePlayPause(false); they differ only in what
    // switchAllLivePlay is given. They depend neither on this device's state nor on whether it can
    // be reached.
    addEntry(menu, "playAll", RowIcon::play, shell::trKey("播放全部"), true, [logic] {
      core::launch(logic->switchAllLivePlayPause(false), "switchAllLivePlayPause");
      core::launch(logic->switchAllLivePlay(true), "switchAllLivePlay");
    }, tint);
    addEntry(menu, "stopAll", RowIcon::stop, shell::trKey("停止全部"), true, [logic] {
      core::launch(logic->switchAllLivePlayPause(false), "switchAllLivePlayPause");
      core::launch(logic->switchAllLivePlay(false), "switchAllLivePlay");
    }, tint);
  }
}

CompactDeviceMenuButton::CompactDeviceMenuButton(TheRightContext context, Entry entry, DeviceMenuFacts facts,
                                                 QWidget* parent)
    : QToolButton(parent), context_(std::move(context)), entry_(std::move(entry)), facts_(std::move(facts)),
      menu_(new QMenu(this)) {
  setObjectName(QStringLiteral("deviceMenuButton"));
  core::followLanguage(this, [this] { setToolTip(shell::trKey("显示菜单")); });
  setFixedSize(30, 32);
  setIconSize(QSize(20, 20));
  setIcon(rowIcon(RowIcon::moreVertical, iconColour(), 20));
  setAutoRaise(true);
  setPopupMode(QToolButton::InstantPopup);
  setMenu(menu_);
  // The menu has no entries until this runs, so anything that reads it without showing it has to
  // call rebuiltMenu first.
  connect(menu_, &QMenu::aboutToShow, this, [this] { rebuiltMenu(); });
  // The menu is filled as it opens; one open while the language changes is filled again.
  core::rebuildAfterLanguageChange(menu_, [this] {
    if (menu_->isVisible()) rebuiltMenu();
  });
}

// Leaves out the base class, so neither the style's button frame nor the small arrow of a button
// with a menu is drawn.
void CompactDeviceMenuButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  icon().paint(&painter, QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, iconSize(), rect()), Qt::AlignCenter,
               isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

namespace {
// Empties the menu, its submenus too, and fills it again from the facts.
void refillDeviceMenu(QMenu& menu, const TheRightContext& context, const Entry& entry, const DeviceMenuFacts& facts) {
  // Clearing removes the actions, but submenus are child widgets of the menu and would pile up
  // with each refill. They are deleted later because deleting one at once would change the child
  // list while the loop walks it.
  menu.clear();
  for (QObject* child : menu.children())
    if (auto* sub = qobject_cast<QMenu*>(child)) sub->deleteLater();
  fillDeviceMenu(menu, context, entry, facts);
}
}  // namespace

QMenu* CompactDeviceMenuButton::rebuiltMenu() {
  refillDeviceMenu(*menu_, context_, entry_, facts_);
  return menu_;
}

// The row is used only to find its window, which becomes the menu's parent, so the menu survives
// if the selection below causes the row to be replaced. Without a row it returns null and selects
// nothing.
QMenu* showDeviceContextMenu(QWidget* row, const TheRightContext& context, const Entry& entry, int rowIndex,
                             DeviceMenuFacts facts, const QPoint& globalPos, bool popup) {
  if (!row || !row->window()) return nullptr;
  core::launch(context.logic->onDeviceSelected(entry, rowIndex, false), "onDeviceSelected");
  facts.highlight = true;
  auto* menu = new QMenu(row->window());
  // A shown menu deletes itself when closed, so the returned pointer is good only until then. With
  // popup false it is returned filled but not shown, and it lives until the caller or the window
  // deletes it.
  menu->setAttribute(Qt::WA_DeleteOnClose, popup);
  fillDeviceMenu(*menu, context, entry, facts);
  // Everything is captured by value, since the references passed in may be gone by the time the
  // language changes.
  core::rebuildAfterLanguageChange(menu, [menu, context, entry, facts] { refillDeviceMenu(*menu, context, entry, facts); });
  if (popup) menu->popup(globalPos);
  return menu;
}

}  // namespace pages
