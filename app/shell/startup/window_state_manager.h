// The main window's geometry keeper: switches the window between the small fixed login
// layout and the large resizable home layout, and remembers per user the home size and
// per place ("login", "home") the corner and the screen it was on, in the settings box
// "RUVAppSettings". Sizes and positions are logical pixels. UI thread only.
//
// The screens and the window come through two small interfaces so that tests can give
// fake ones; attach() installs them (the main page attaches the real window).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace core {
class KvStore;
}
namespace QCoro {
template <typename T>
class Task;
}

namespace shell {

struct ScreenInfo {
  QString id;    // the platform's id of the display (may be empty)
  QString name;
  QRect visible;  // the visible (available) area
  double scale = 1.0;

  // The id trimmed, else the name trimmed; empty when both are blank.
  QString stableId() const;
};

class IScreenSource {
 public:
  virtual ~IScreenSource() = default;
  // In the platform's order; empty when the platform gives none.
  virtual std::vector<ScreenInfo> screens() const = 0;
};

class IWindowFrame {
 public:
  virtual ~IWindowFrame() = default;
  // The corner as move() takes it, the size as resize() takes it.
  virtual QRect bounds() const = 0;
  virtual double devicePixelRatio() const = 0;
  virtual void setMinimumSize(QSize size) = 0;
  virtual void resize(QSize size) = 0;
  virtual void move(QPoint corner) = 0;
  virtual void setResizable(bool resizable) = 0;
  // Centres the window on the screen it is on (the primary one when unknown).
  virtual void centre() = 0;
};

// The Qt forms: the application's screens, and a top-level widget.
std::shared_ptr<IScreenSource> qtScreenSource();
std::shared_ptr<IWindowFrame> qtWindowFrame(QWidget* window);

struct HomeWindowMetrics {
  QSize size;
  QSize minimumSize;
  bool operator==(const HomeWindowMetrics&) const = default;
};

class WindowStateManager {
 public:
  static constexpr QSize kLoginSize{900, 560};
  static constexpr QSize kHomeDefaultSize{1460, 820};  // also the home minimum
  static constexpr QSize kHomeFloor{1024, 600};
  static constexpr std::chrono::milliseconds kIgnoreSaves{800};
  static constexpr std::chrono::milliseconds kScaleSettle{120};
  static constexpr double kScaleTolerance = 0.01;
  static constexpr const char* kLoginPlace = "login";
  static constexpr const char* kHomePlace = "home";

  static WindowStateManager& instance();

  // The settings box, the window and the screens. Null parts keep what was attached;
  // initialize() takes the process's settings box when none was given.
  void attach(core::KvStore* box, std::shared_ptr<IWindowFrame> window, std::shared_ptr<IScreenSource> screens);
  // Forgets everything (tests, and the end of the main window).
  void reset();

  // Takes the settings box once; later calls find it taken.
  QCoro::Task<void> initialize();
  // Switches the layout: true = home layout for `userId` (trimmed; empty or "null"
  // gives no user), false = login layout.
  QCoro::Task<void> setLoginState(bool loggedIn, std::optional<QString> userId = std::nullopt);
  // Saves the window's corner under `place`; not forced: skipped while saves are
  // ignored, and "login" while signed in, "home" while not.
  void savePositionForKey(const QString& place, bool force = false);
  // Saves the window size for the current user (only while signed in unless forced).
  void saveSizeForCurrentUser(bool force = false);

  bool isLoggedIn() const { return logged_in_; }
  const std::optional<QString>& currentUserId() const { return current_user_id_; }

  // ---- the rules, for tests ----
  static std::optional<ScreenInfo> bestScreenFor(const std::vector<ScreenInfo>& screens, const QRect& rect);
  static HomeWindowMetrics resolveHomeWindowMetrics(QSize size, const std::optional<ScreenInfo>& screen);
  // The stored home size of the user (kHomeDefaultSize without a user or a stored pair).
  QSize homeSizeOfCurrentUser() const;
  std::optional<ScreenInfo> savedScreenOf(const QString& place, const std::vector<ScreenInfo>& screens) const;

 private:
  template <typename F>
  void applyProgrammatic(F&& change);
  bool savesIgnored(std::optional<std::chrono::milliseconds> until) const;
  QCoro::Task<void> setPositionForDisplay(QPoint corner, ScreenInfo screen);
  QCoro::Task<void> restorePosition(QString place, std::optional<ScreenInfo> target);
  std::optional<QPoint> storedCorner(const QString& place) const;
  void writePlace(const QString& place, QPoint corner, const std::optional<ScreenInfo>& screen);
  std::vector<ScreenInfo> screens() const;

  bool logged_in_ = false;
  bool applying_window_state_ = false;
  std::optional<std::chrono::milliseconds> ignore_resize_save_until_;    // monotonic time
  std::optional<std::chrono::milliseconds> ignore_position_save_until_;  // monotonic time
  std::optional<QString> current_user_id_;
  core::KvStore* box_ = nullptr;
  std::shared_ptr<IWindowFrame> window_;
  std::shared_ptr<IScreenSource> screens_;
};

}  // namespace shell
