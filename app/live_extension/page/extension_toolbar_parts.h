// What the extension window's two toolbars share: the icon button and the batch and
// save actions, whose refusal by the main window is shown to the user.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "widgets/controls/toolbar_icon_button.h"
#include "widgets/controls/toolbar_icons.h"

namespace live_extension {

class LiveExtensionWindowPageState;

// An always-enabled icon button with `tooltip`; a selected one draws its icon in the
// theme's primary colour.
widgets::ToolbarIconButton* extensionToolbarButton(widgets::ToolbarIcon icon, const QString& tooltip,
                                                   std::function<void()> onPressed, bool selected, QWidget* parent);

// Sends `action` with empty data; a refusal that carries an error text shows that text
// through `snack`.
void sendToolbarAction(LiveExtensionWindowPageState& state, std::string action,
                       std::function<void(const QString&)> snack);

}  // namespace live_extension
