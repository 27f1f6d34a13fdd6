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

// An always-enabled icon button whose tooltip is the translation of `tooltipKey` in the
// language of the moment (none: its owner sets it); a selected one draws its icon in the
// theme's primary colour. Its look follows a theme change.
widgets::ToolbarIconButton* extensionToolbarButton(widgets::ToolbarIcon icon, const char* tooltipKey,
                                                   std::function<void()> onPressed, bool selected, QWidget* parent);

// Sends `action` with empty data; a refusal that carries an error text shows that text
// through `snack`.
void sendToolbarAction(LiveExtensionWindowPageState& state, std::string action,
                       std::function<void(const QString&)> snack);

}  // namespace live_extension
