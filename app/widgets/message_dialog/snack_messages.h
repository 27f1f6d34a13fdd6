// Short feedback that needs no answer. Neither function translates: callers pass the
// text already translated. Both return at once.
#pragma once

#include <QString>
#include <chrono>

class QWidget;

namespace widgets {

inline constexpr std::chrono::milliseconds kAppSnackDuration{4000};

// The application-wide message across the bottom of the window for 3 s (core::Snack's
// look and rules). Dropped while another one shows: neither queued nor put in place of
// the one on screen. With `showOverlay`, a transparent layer covers the window while
// it shows; a click on it dismisses the message and reaches nothing beneath.
void showGetSnackBar(const QString& message, bool showOverlay = false);

// A message at the bottom of the page that `page` (a widget of it) belongs to, replacing
// that page's current one at once; it does not look at the application-wide message.
// Without a page: showGetSnackBar(message, true), whose 3 s hold whatever `duration`
// says.
void showAppSnackBar(QWidget* page, const QString& message,
                     std::chrono::milliseconds duration = kAppSnackDuration);

}  // namespace widgets
