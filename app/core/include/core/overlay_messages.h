// Short messages drawn over a window: the application-wide snack message at the
// bottom, a snack message in one page, and the two toasts (a one-line notice and a
// success card). Each goes by itself after its time, measured and animated by the
// current Clock. Every text is shown as plain text: callers pass device names, ids and
// device or cloud messages, which must never be read as markup. UI thread only.
#pragma once

#include <QCoroTask>
#include <QColor>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace core {

constexpr std::chrono::milliseconds kSnackDuration{3000};
// The snack message slides in and out over this time, easing out both ways.
constexpr std::chrono::milliseconds kSnackAnimation{1000};
constexpr uint32_t kSnackBackground = 0xFF303030;

// The application-wide snack message: one at a time, across the bottom of the window,
// square, 16 inside. It counts as showing from the call until it has slid out, and a
// click on it dismisses it.
class Snack {
 public:
  // Shows `message` (under `title` when given) at the bottom of `window`: the root
  // navigator's window, else the active window, when null. Shows nothing and returns
  // false while another snack message is showing, or when there is no window.
  [[nodiscard]] static bool show(const QString& message, const QString& title = {},
                                 std::chrono::milliseconds duration = kSnackDuration, QWidget* window = nullptr);
  // The same message with a transparent layer over the rest of the window while it
  // shows: a click anywhere on the layer dismisses the message and reaches nothing
  // beneath it.
  [[nodiscard]] static bool showWithOverlay(const QString& message, std::chrono::milliseconds duration = kSnackDuration,
                                            QWidget* window = nullptr);
  // The message taking clicks: a click runs `onTap` once and dismisses the message.
  [[nodiscard]] static bool showTappable(const QString& message, const QString& title,
                                         std::chrono::milliseconds duration, std::function<void()> onTap,
                                         QWidget* window = nullptr);
  static bool isShowing();
  // Takes the current message away at once, without its exit.
  static void hide();
};

// Shows `message` at the bottom of `page`, replacing the message that page shows. It
// does not look at the application-wide message.
void showPageSnack(QWidget* page, const QString& message, std::chrono::milliseconds duration = kSnackDuration);

// Where a Toast's top edge lies: a third, half or seven eighths of the window height.
enum class ToastPostion { top, center, bottom };

// The dark one-line notice: one for the whole process. A call while it shows replaces
// its text and place and starts its time again; it fades out (400 ms) once its time
// (2000 ms) has passed since the last call.
class Toast {
 public:
  static constexpr std::chrono::milliseconds kShowTime{2000};
  static constexpr std::chrono::milliseconds kFadeOut{400};
  static constexpr std::chrono::milliseconds kFadeIn{100};

  // Shows `message` over `anchor`'s window (the root navigator's, else the active
  // one, when null); completes when this call's time is over and, when this call
  // hides the notice, once it is gone.
  static QCoro::Task<void> toast(QWidget* anchor, const QString& message,
                                 ToastPostion position = ToastPostion::center);
  static bool isShowing();
};

// The centred success card: a green check mark over the message on a white card, the
// window dimmed behind it; one for the whole process, 1000 ms, then the card fades out
// (400 ms) and the dimming goes with it.
class CustomeToast {
 public:
  static constexpr std::chrono::milliseconds kShowTime{1000};

  static QCoro::Task<void> success(QWidget* anchor, const QString& message);
  static bool isShowing();
};

// The loading indicator: a dark card in the middle of the window, one for the whole
// process. A status (a spinner, or a ring filled to the progress from 0 to 1, and the
// text) stays until it is dismissed or replaced, and takes the clicks on the window
// meanwhile; a toast (success, error or info mark, or none) replaces it and goes by
// itself after kToastTime, letting clicks through.
class LoadingIndicator {
 public:
  enum class Mark { none, success, error, info };
  static constexpr std::chrono::milliseconds kToastTime{2000};

  static void showStatus(const QString& status, std::optional<double> progress = std::nullopt,
                         QWidget* anchor = nullptr);
  static void showSuccess(const QString& message, QWidget* anchor = nullptr) { showToast(message, Mark::success, anchor); }
  static void showError(const QString& message, QWidget* anchor = nullptr) { showToast(message, Mark::error, anchor); }
  static void showInfo(const QString& message, QWidget* anchor = nullptr) { showToast(message, Mark::info, anchor); }
  static void showToast(const QString& message, Mark mark = Mark::none, QWidget* anchor = nullptr);
  static void dismiss();

  static bool isShowing();
  // What shows now (tests and the log): its text and mark, none when nothing shows.
  static std::optional<QString> text();
  static std::optional<Mark> mark();
};

}  // namespace core
