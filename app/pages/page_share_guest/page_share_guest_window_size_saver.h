// The standalone receiver's window size, remembered for its next start: 400 ms after the
// last resize event on core::Clock, at once when a resize ends and when the page goes;
// never while the window is maximised or full screen, and never for the main window's
// route (not standalone). A failure is a warning; the stored size stays.
#pragma once

#include <QObject>
#include <QSizeF>
#include <chrono>
#include <functional>

#include "core/clock.h"

namespace core {
class KvStore;
}

namespace pages {

inline constexpr std::chrono::milliseconds kWindowSizeSaveDelay{400};

// What the saver asks of the window.
class PageShareGuestWindowState {
 public:
  virtual ~PageShareGuestWindowState() = default;
  virtual bool isFullScreen() const = 0;
  virtual bool isMaximized() const = 0;
  virtual QSizeF size() const = 0;
};

class PageShareGuestWindowSizeSaver final : public QObject {
  Q_OBJECT
 public:
  using SettingsBox = std::function<core::KvStore*()>;
  // `settings` gives the process kind's settings box (the start-up's by default).
  PageShareGuestWindowSizeSaver(bool standalone, const PageShareGuestWindowState& window, SettingsBox settings = {},
                                QObject* parent = nullptr);
  ~PageShareGuestWindowSizeSaver() override;

  // A resize event while the user resizes.
  void onWindowResize();
  // The resize has ended.
  void onWindowResized();
  // The page goes: the timer ends and the size is saved once more.
  void dispose();
  void saveCurrentWindowSize();

 private:
  bool standalone_;
  const PageShareGuestWindowState& window_;
  SettingsBox settings_;
  core::TimerHandle _windowSizeSaveTimer;
};

// The top-level window of `widget` as the saver sees it, and its resize events: every
// resize is `onWindowResize`; the release of a mouse button on the window after a resize
// (the app's own resize handles) is `onWindowResized`. A window manager that resizes the
// window from its own frame reports no end of the resize on X11: the 400 ms pause saves.
class PageShareGuestTopLevelWindow final : public QObject, public PageShareGuestWindowState {
  Q_OBJECT
 public:
  explicit PageShareGuestTopLevelWindow(QWidget* widget, QObject* parent = nullptr);
  void follow(PageShareGuestWindowSizeSaver* saver) { saver_ = saver; }

  bool isFullScreen() const override;
  bool isMaximized() const override;
  QSizeF size() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_ = nullptr;
  PageShareGuestWindowSizeSaver* saver_ = nullptr;
  bool resizedSincePress_ = false;
};

}  // namespace pages
