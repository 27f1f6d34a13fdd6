// The dialog both hosts open for the language page: its own navigator whose first
// route is the page, at most 600 × 1000 within the main window, closed by a click
// outside, Escape or the page's close button.
#pragma once

#include <QCoroTask>

namespace pages {

// Completes when the dialog has closed. `over`: the window the card covers (the settings
// dialog, a window of its own); none: the main window.
QCoro::Task<void> openLanguageDialog(QWidget* over = nullptr);

}  // namespace pages
