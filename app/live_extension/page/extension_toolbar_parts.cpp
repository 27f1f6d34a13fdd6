/*
 * Builds toolbar buttons that keep their tooltip and look current by themselves, and sends actions
 * whose outcome matters only when it brings an error text. The sending runs as a launched
 * coroutine, so the caller returns without waiting for the reply.
 */
#include "live_extension/page/extension_toolbar_parts.h"

#include <QPointer>

#include "core/coro.h"
#include "core/json_util.h"
#include "core/language_follower.h"
#include "live_extension/page/live_extension_window_page_state.h"
#include "translations/tr.h"
#include "widgets/controls/toolbar_look.h"
#include "widgets/device_list/views/view_assets.h"

namespace live_extension {

widgets::ToolbarIconButton* extensionToolbarButton(widgets::ToolbarIcon icon, const char* tooltipKey,
                                                   std::function<void()> onPressed, bool selected, QWidget* parent) {
  auto* button = new widgets::ToolbarIconButton(widgets::iconPainter(icon), QSize(32, 32), 20,
                                                widgets::toolbarLook(selected, widgets::ToolbarTint::none), parent);
  // The lambda keeps the bare pointer and reads it at later language changes, so the key must
  // outlive the button, as a string literal does.
  if (tooltipKey) core::followLanguage(button, [button, tooltipKey] { button->setToolTip(shell::trKey(tooltipKey)); });
  // The look of the theme of the moment; an owner that changes the look sets it again after.
  widgets::rebuildOnThemeChange(button, [button, selected] {
    button->setLook(widgets::toolbarLook(selected, widgets::ToolbarTint::none));
  });
  // The button is also the connection's context, so the handler goes with it; an empty `onPressed`
  // makes a press do nothing.
  QObject::connect(button, &QAbstractButton::clicked, button, [onPressed = std::move(onPressed)] {
    if (onPressed) onPressed();
  });
  return button;
}

namespace {

QCoro::Task<void> sendAndReport(LiveExtensionWindowPageState& state, std::string action,
                                std::function<void(const QString&)> snack) {
  // The state may be destroyed during the wait; a reply that comes after that is dropped without a
  // message.
  QPointer<LiveExtensionWindowPageState> alive = &state;
  auto sending = state.sendAction(std::move(action), nlohmann::json::object());
  const nlohmann::json reply = co_await sending;
  if (!alive || !snack) co_return;
  if (const auto* success = core::json::member(reply, "success"); success && success->is_boolean() && success->get<bool>())
    co_return;
  // A failure with a missing, empty or non-text "error" ends silently.
  const auto* error = core::json::member(reply, "error");
  if (error && error->is_string() && !error->get<std::string>().empty())
    snack(QString::fromStdString(error->get<std::string>()));
}

}  // namespace

void sendToolbarAction(LiveExtensionWindowPageState& state, std::string action,
                       std::function<void(const QString&)> snack) {
  // The name is built before the launch because `action` is moved from there, and the order in
  // which a call's arguments are evaluated is not fixed.
  const std::string name = "live extension " + action;
  core::launch(sendAndReport(state, std::move(action), std::move(snack)), name);
}

}  // namespace live_extension
