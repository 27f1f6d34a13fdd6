// Short messages drawn over a window: the application-wide snack message at the
// bottom, a snack message in one page, and toasts. Each hides itself after its time,
// measured by the current Clock.
#pragma once

#include <QString>
#include <chrono>
#include <functional>

class QWidget;

namespace core {

constexpr std::chrono::milliseconds kSnackDuration{3000};
constexpr std::chrono::milliseconds kToastDuration{2000};

// The application-wide snack message: one at a time.
class Snack {
 public:
  // Shows `message` (under `title` when given) at the bottom of `window`: the root
  // navigator's window, else the active window, when null. Shows nothing and returns
  // false while another snack message is on screen, or when there is no window.
  [[nodiscard]] static bool show(const QString& message, const QString& title = {},
                                 std::chrono::milliseconds duration = kSnackDuration, QWidget* window = nullptr);
  // The same message taking clicks: a click runs `onTap` once and takes the message away.
  [[nodiscard]] static bool showTappable(const QString& message, const QString& title,
                                         std::chrono::milliseconds duration, std::function<void()> onTap,
                                         QWidget* window = nullptr);
  static bool isShowing();
  // Takes the current message away at once.
  static void hide();
};

// Shows `message` at the bottom of `page`, replacing the message that page shows.
void showPageSnack(QWidget* page, const QString& message, std::chrono::milliseconds duration = kSnackDuration);

// A small message in the middle of `anchor`'s window (the default window when null).
// A new toast replaces the one on screen.
void showToast(const QString& message, std::chrono::milliseconds duration = kToastDuration, QWidget* anchor = nullptr);

}  // namespace core
