// What the media skills do to the main window: bring it to the front.
#pragma once

namespace QCoro {
template <typename T>
class Task;
}

namespace ai_command {

// Shows, raises and activates the main window; failures are ignored.
QCoro::Task<void> _focusWindow();

}  // namespace ai_command
