/*
 * Builds the section with the push switch and the reminder interval menu and keeps it in step with
 * the logic. User input goes to the logic's coroutines, and what is shown comes back from the
 * state: one refresh function re-reads it and sets the widgets. That function runs on changes of
 * the loading flags, the values, the selected device and that device's own push flag. The widgets
 * keep references to the logic and its state, so both must outlive the returned box.
 */
#include "pages/app_device_setting/event_notification_section.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/app_device_setting_logic.h"
#include "pages/app_device_setting/device_setting_selection.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/management/app_device_manage_state.h"
#include "widgets/message_dialog/dialog_look.h"

namespace pages {
namespace {

using widgets::colourOf;
using widgets::currentTheme;

// Paints its own rounded background. The theme is read on each paint, so a repaint is enough to
// pick up a dark or light change.
class GreyBox final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentTheme().isDark() ? QColor(0x3A, 0x3A, 0x3A) : QColor(0xF2, 0xF2, 0xF2));
    painter.drawRoundedRect(rect(), 10, 10);
  }
};

// The label is made without a parent; the layout it is added to gives it one.
QLabel* line(const QString& text, bool bold) {
  auto* label = new QLabel(text);
  QFont font = label->font();
  font.setBold(bold);
  label->setFont(font);
  return label;
}

}  // namespace

// Returns a box without a parent, so the caller must place it in a layout or take ownership. The
// widgets are created empty and unticked; the rebind call at the end fills them for the first
// time.
QWidget* buildEventNotificationSettings(AppDeviceSettingLogic& logic) {
  EventNotificationLogic& push = logic.eventNotification();
  AppDeviceSettingState& state = logic.state();
  auto* box = new GreyBox;
  box->setObjectName(QStringLiteral("eventNotificationSettings"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(16, 10, 16, 10);

  auto* pushRow = new QHBoxLayout;
  auto* bell = new QLabel;
  QFont bellFont = bell->font();
  bellFont.setPixelSize(20);
  bell->setFont(bellFont);
  pushRow->addWidget(bell);
  auto* texts = new QVBoxLayout;
  texts->addWidget(line(shell::trKey("推送通知"), true));
  auto* hint = line(shell::trKey("关闭推送通知（报警录像仍旧记录）"), false);
  texts->addWidget(hint);
  pushRow->addLayout(texts, 1);
  auto* pushSwitch = new QCheckBox;
  pushSwitch->setObjectName(QStringLiteral("pushSwitch"));
  pushSwitch->setMinimumSize(24, 24);
  pushSwitch->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 18px; height: 18px; border: 2px solid %1;"
                                           " border-radius: 4px; } QCheckBox::indicator:checked { background: %1; }")
                                .arg(colourOf(currentTheme().primary).name()));
  pushRow->addWidget(pushSwitch);
  column->addLayout(pushRow);
  column->addWidget(widgets::dividerLine(colourOf(currentTheme().dividerColor), Qt::Horizontal));

  auto* intervalRow = new QHBoxLayout;
  auto* timer = new QLabel(QStringLiteral("\u25F7"));
  timer->setFont(bellFont);
  intervalRow->addWidget(timer);
  intervalRow->addWidget(line(shell::trKey("间隔提醒时间"), true), 1);
  auto* interval = new QToolButton;
  interval->setObjectName(QStringLiteral("intervalButton"));
  interval->setToolTip(shell::trKey("间隔提醒时间"));
  // The menu opens on the press itself. The style's own arrow is hidden because the button text
  // ends in an arrow of its own.
  interval->setPopupMode(QToolButton::InstantPopup);
  interval->setToolButtonStyle(Qt::ToolButtonTextOnly);
  interval->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; color: %1; padding: 2px 6px; }"
                                         " QToolButton::menu-indicator { image: none; }")
                              .arg(colourOf(currentTheme().primary).name()));
  auto* menu = new QMenu(interval);
  interval->setMenu(menu);
  intervalRow->addWidget(interval);
  column->addLayout(intervalRow);

  // Listens to clicked and not to toggled: clicked comes from the user alone, so the setChecked in
  // refresh does not start another write.
  QObject::connect(pushSwitch, &QCheckBox::clicked, box, [&push](bool on) {
    core::launch(push.setEventNotificationPushEnabled(on), "event push");
  });
  // Captures the child widgets as plain pointers, which stay valid as long as the box that owns
  // them.
  const auto refresh = [&push, &state, bell, hint, pushSwitch, interval, menu] {
    const bool loading = push.eventNotificationPushLoading();
    const bool on = push.eventNotificationPushEnabled();
    bell->setText(on ? QStringLiteral("\u25C9") : QStringLiteral("\u25CB"));
    bell->setEnabled(!loading);
    hint->setEnabled(!loading);
    pushSwitch->setChecked(on);
    // Locked while loading because the logic drops a push change made during a pending one. The
    // interval button below is locked for the same reason.
    pushSwitch->setEnabled(!loading);
    const int seconds = state.localNotificationIntervalSeconds.value();
    interval->setText(EventNotificationLogic::localNotificationIntervalText(seconds) + QStringLiteral(" \u25BE"));
    interval->setEnabled(!state.localNotificationIntervalLoading.value());
    // The menu is rebuilt on each refresh so that the tick follows the stored value. A value
    // outside the list, such as 45, ticks nothing, though the button still shows it.
    menu->clear();
    for (const int choice : EventNotificationLogic::kIntervals) {
      QAction* action = menu->addAction(EventNotificationLogic::localNotificationIntervalText(choice));
      action->setCheckable(true);
      action->setChecked(choice == seconds);
      QObject::connect(action, &QAction::triggered, menu, [&push, choice] {
        core::launch(push.setLocalNotificationIntervalSeconds(choice), "notification interval");
      });
    }
  };
  // Adapts refresh to listeners with different value types; the passed value is ignored because
  // refresh reads everything again.
  const auto again = [refresh](const auto&) { refresh(); };
  state.devicePushLoading.listen(box, again);
  state.nvrChannelPushLoading.listen(box, again);
  state.nvrChannelPushEnabled.listen(box, again);
  state.localNotificationIntervalLoading.listen(box, again);
  state.localNotificationIntervalSeconds.listen(box, again);
  // Shared because rebind is copied into two listeners, and all copies must replace the same
  // subscription. With one each, the former device's push flag would still be watched.
  auto watch = std::make_shared<core::Subscription>();
  // Moves the push subscription to the device now selected. With no target an empty subscription
  // takes its place.
  const auto rebind = [&state, watch, refresh](const auto&) {
    const auto target = app_device_setting::eventNotificationTargetDevice(state.deviceModel.value().get());
    *watch = target ? target->push.listen([refresh](const auto&) { refresh(); }) : core::Subscription{};
    refresh();
  };
  state.deviceModel.listen(box, rebind);
  // The revision is watched as well as the entry, because the push target also depends on the
  // selected NVR channel, which can change within the same entry.
  state.manage().selectedDeviceRevision.listen(box, rebind);
  // The argument is a dummy, since the parameter is ignored. This first call subscribes to the
  // current device and fills the texts and the menu.
  rebind(0);
  return box;
}

}  // namespace pages
