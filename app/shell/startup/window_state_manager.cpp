/*
 * Keeps the main window's place and size across sign-in and sign-out. A login change first saves
 * the layout being left, then resizes the window for the new one and restores that layout's stored
 * corner on a suitable screen. Corners are stored per layout and home sizes per user. Changes made
 * here open a short period in which ordinary saves are ignored, so the program's own moves aren't
 * recorded as the user's. The work runs in coroutines because a move to a screen of another scale
 * has to wait, and the state is checked again after that wait.
 */
#include "shell/startup/window_state_manager.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/clock.h"
#include "core/kv_store.h"
#include "logging/kq_log.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/window_metrics.h"

namespace shell {
namespace {

class QtScreenSource final : public IScreenSource {
 public:
  std::vector<ScreenInfo> screens() const override {
    std::vector<ScreenInfo> list;
    for (QScreen* screen : QGuiApplication::screens()) {
      if (!screen) continue;
      const QRect available = screen->availableGeometry();
      const double ratio = screen->devicePixelRatio();
      // Unusable values are replaced here, because the scale is later used as a factor and the
      // area as clamping bounds.
      list.push_back({screen->serialNumber(), screen->name(), available.isValid() ? available : screen->geometry(),
                      std::isfinite(ratio) && ratio > 0 ? ratio : 1.0});
    }
    return list;
  }
};

// Adapts a widget it does not own. The guarded pointer turns null when the widget is destroyed;
// calls then do nothing and report an empty rectangle and a ratio of 1.
class QtWindowFrame final : public IWindowFrame {
 public:
  explicit QtWindowFrame(QWidget* window) : window_(window) {}
  // The corner as move() takes it (the frame's) and the size as resize() takes it.
  QRect bounds() const override { return window_ ? QRect(window_->pos(), window_->size()) : QRect(); }
  double devicePixelRatio() const override { return window_ ? window_->devicePixelRatioF() : 1.0; }
  void setMinimumSize(QSize size) override {
    if (window_) window_->setMinimumSize(size);
  }
  void resize(QSize size) override {
    if (window_) window_->resize(size);
  }
  void move(QPoint corner) override {
    if (window_) window_->move(corner);
  }
  void setResizable(bool resizable) override {
    if (!window_) return;
    // Fixing the window means taking its present size as the maximum, so it has to be resized
    // before this call. Shrinking is prevented only by a minimum of the same size.
    window_->setMaximumSize(resizable ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : window_->size());
  }
  void centre() override {
    if (!window_) return;
    const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : kFallbackDisplayRect;
    // The size here is without the window frame. For 900 x 560 on a 1920 x 1040 area the corner
    // becomes 510, 240.
    QRect frame(QPoint(), window_->size());
    frame.moveCenter(area.center());
    window_->move(frame.topLeft());
  }

 private:
  QPointer<QWidget> window_;
};

std::string key(const QString& place, const char* suffix) { return place.toStdString() + suffix; }

std::optional<double> finitePositive(const std::optional<double>& value) {
  if (!value || !std::isfinite(*value) || *value <= 0) return std::nullopt;
  return value;
}

int64_t areaOf(const QRect& a, const QRect& b) {
  const QRect shared = a.intersected(b);
  // Widened before multiplying, so large rectangles can't overflow int.
  return shared.isEmpty() ? 0 : int64_t(shared.width()) * shared.height();
}

int fitDimension(int value, int floor, int available) {
  // The comparison lets a small screen win over the floor and also keeps the bounds for std::clamp
  // in order. With a floor of 1024, a stored 800 becomes 1024 on a screen 1920 wide, but 800 on
  // one 800 wide.
  if (available > 0) return floor > available ? available : std::clamp(value, floor, available);
  return std::max(value, floor);
}

}  // namespace

// Saving and looking up a screen both go through this value, so a screen without a serial number
// is still recognised by its name.
QString ScreenInfo::stableId() const {
  const QString trimmedId = id.trimmed();
  return trimmedId.isEmpty() ? name.trimmed() : trimmedId;
}

std::shared_ptr<IScreenSource> qtScreenSource() { return std::make_shared<QtScreenSource>(); }
std::shared_ptr<IWindowFrame> qtWindowFrame(QWidget* window) { return std::make_shared<QtWindowFrame>(window); }

WindowStateManager& WindowStateManager::instance() {
  static WindowStateManager manager;
  return manager;
}

void WindowStateManager::attach(core::KvStore* box, std::shared_ptr<IWindowFrame> window,
                                std::shared_ptr<IScreenSource> screens) {
  // A null argument keeps what was attached before, so the parts can be given in separate calls.
  if (box) box_ = box;
  if (window) window_ = std::move(window);
  if (screens) screens_ = std::move(screens);
}

// Assigning a fresh manager drops the store, window, screens, user and save deadlines together. A
// coroutine waiting meanwhile finds no window when it resumes and stops.
void WindowStateManager::reset() { *this = WindowStateManager(); }

// Fills in only what was not attached, so a store or screen source given earlier stays. It never
// suspends, and there is no default for the window.
QCoro::Task<void> WindowStateManager::initialize() {
  if (!box_) box_ = AppStores::settingsBox();
  if (!screens_) screens_ = qtScreenSource();
  co_return;
}

std::vector<ScreenInfo> WindowStateManager::screens() const { return screens_ ? screens_->screens() : std::vector<ScreenInfo>{}; }

// Runs a change of the window so that the saves it triggers are ignored: the flag covers those
// made during the call, the deadlines those that arrive shortly after.
template <typename F>
void WindowStateManager::applyProgrammatic(F&& change) {
  applying_window_state_ = true;
  struct Done {
    WindowStateManager* self;
    // Being a destructor, this runs even when the change throws; otherwise the flag would stay set
    // and block unforced saves. The period counts from the end of the change, and each further
    // change starts it anew.
    ~Done() {
      self->applying_window_state_ = false;
      const auto until = core::Clock::instance().monotonic() + kIgnoreSaves;
      self->ignore_position_save_until_ = until;
      self->ignore_resize_save_until_ = until;
    }
  } done{this};
  change();
}

bool WindowStateManager::savesIgnored(std::optional<std::chrono::milliseconds> until) const {
  // An unset deadline means no change has been made yet. At the deadline itself saving is allowed
  // again.
  return applying_window_state_ || (until && core::Clock::instance().monotonic() < *until);
}

std::optional<ScreenInfo> WindowStateManager::bestScreenFor(const std::vector<ScreenInfo>& screens, const QRect& rect) {
  if (screens.empty()) return std::nullopt;
  const ScreenInfo* best = nullptr;
  // Starting below zero makes the first screen the candidate even without overlap, so the pointer
  // is set for the steps below. On equal areas the earlier screen stays.
  int64_t bestArea = -1;
  for (const ScreenInfo& screen : screens) {
    const int64_t area = areaOf(screen.visible, rect);
    if (area > bestArea) {
      bestArea = area;
      best = &screen;
    }
  }
  if (bestArea > 0) return *best;
  // With no overlap at all the nearest centre decides. Squared distances give the same order as
  // real ones, and QRectF avoids the rounding of QRect's centre.
  const QPointF centre = QRectF(rect).center();
  double nearest = std::numeric_limits<double>::infinity();
  for (const ScreenInfo& screen : screens) {
    const QPointF d = QRectF(screen.visible).center() - centre;
    const double distance = d.x() * d.x() + d.y() * d.y();
    if (distance < nearest) {
      nearest = distance;
      best = &screen;
    }
  }
  return *best;
}

HomeWindowMetrics WindowStateManager::resolveHomeWindowMetrics(QSize size, const std::optional<ScreenInfo>& screen) {
  if (!screen) {
    return {QSize(std::max(size.width(), kHomeDefaultSize.width()), std::max(size.height(), kHomeDefaultSize.height())),
            kHomeDefaultSize};
  }
  const QSize fitted(fitDimension(size.width(), kHomeFloor.width(), screen->visible.width()),
                     fitDimension(size.height(), kHomeFloor.height(), screen->visible.height()));
  // The minimum follows the fitted size and can't exceed it: on a 1366 x 728 screen both come out
  // as 1366 x 728, although the default is 1460 x 820.
  const QSize minimum(
      std::clamp(kHomeDefaultSize.width(), std::min(kHomeFloor.width(), fitted.width()), fitted.width()),
      std::clamp(kHomeDefaultSize.height(), std::min(kHomeFloor.height(), fitted.height()), fitted.height()));
  return {fitted, minimum};
}

QSize WindowStateManager::homeSizeOfCurrentUser() const {
  if (!current_user_id_ || !box_) return kHomeDefaultSize;
  const std::string user = current_user_id_->toStdString();
  const auto width = finitePositive(box_->getDouble("home_window_width_" + user));
  const auto height = finitePositive(box_->getDouble("home_window_height_" + user));
  // One usable dimension is not enough; a stored width without a height gives the whole default
  // size.
  if (!width || !height) return kHomeDefaultSize;
  return {int(std::lround(*width)), int(std::lround(*height))};
}

std::optional<ScreenInfo> WindowStateManager::savedScreenOf(const QString& place,
                                                            const std::vector<ScreenInfo>& screens) const {
  if (screens.empty() || !box_) return std::nullopt;
  // The id is tried before the name, so among screens of the same name the one with the stored id
  // is chosen.
  const QString id = QString::fromStdString(box_->getString(key(place, "_display_id")).value_or("")).trimmed();
  if (!id.isEmpty()) {
    for (const ScreenInfo& screen : screens)
      if (screen.stableId() == id) return screen;
  }
  const QString name = QString::fromStdString(box_->getString(key(place, "_display_name")).value_or(""));
  if (!name.trimmed().isEmpty()) {
    for (const ScreenInfo& screen : screens)
      if (screen.name == name) return screen;
  }
  return std::nullopt;
}

std::optional<QPoint> WindowStateManager::storedCorner(const QString& place) const {
  if (!box_) return std::nullopt;
  const auto x = box_->getDouble(key(place, "_x"));
  const auto y = box_->getDouble(key(place, "_y"));
  // Zero and negative coordinates are valid, as a screen may lie left of or above the primary one;
  // only missing or non-finite values count as no place.
  if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) return std::nullopt;
  return QPoint(int(std::lround(*x)), int(std::lround(*y)));
}

void WindowStateManager::writePlace(const QString& place, QPoint corner, const std::optional<ScreenInfo>& screen) {
  if (!box_) return;
  std::vector<core::KvStore::Change> changes{{key(place, "_x"), core::KvValue(double(corner.x()))},
                                             {key(place, "_y"), core::KvValue(double(corner.y()))}};
  // Without a screen, or with a blank id or name, the matching entries are left as they were in
  // the store.
  if (screen) {
    const QString id = screen->stableId();
    if (!id.isEmpty()) changes.push_back({key(place, "_display_id"), core::KvValue(id.toStdString())});
    const QString name = screen->name.trimmed();
    if (!name.isEmpty()) changes.push_back({key(place, "_display_name"), core::KvValue(name.toStdString())});
    changes.push_back({key(place, "_display_scale"), core::KvValue(screen->scale)});
  }
  if (!box_->setMany(changes)) KQLog::warn("window place not saved: " + place.toStdString());
}

void WindowStateManager::savePositionForKey(const QString& place, bool force) {
  // Ordinary saves have to pass the ignored period and match the layout now shown, or a login
  // window's corner could overwrite the home place. A forced save skips both checks, as a login
  // change records the old layout just before leaving it.
  if (!force) {
    if (savesIgnored(ignore_position_save_until_)) return;
    if (place == QLatin1String(kLoginPlace) && logged_in_) return;
    if (place == QLatin1String(kHomePlace) && !logged_in_) return;
  }
  if (!box_ || !window_) return;
  const QRect bounds = window_->bounds();
  const auto screen = bestScreenFor(screens(), bounds);
  // Only the stored corner is clamped; the window itself stays where it is. At x 2000 with width
  // 1300 on a screen that ends at 3286, 1986 is stored.
  const QPoint corner = screen ? clampCornerInto(bounds.topLeft(), bounds.size(), screen->visible) : bounds.topLeft();
  writePlace(place, corner, screen);
}

void WindowStateManager::saveSizeForCurrentUser(bool force) {
  // Even a forced save needs a user, because the id is part of the keys.
  if (!current_user_id_ || (!logged_in_ && !force)) return;
  if (!force && savesIgnored(ignore_resize_save_until_)) return;
  if (!box_ || !window_) return;
  const QSize size = window_->bounds().size();
  if (size.width() <= 0 || size.height() <= 0) return;
  const std::string user = current_user_id_->toStdString();
  if (!box_->setMany({{"home_window_width_" + user, core::KvValue(double(size.width()))},
                      {"home_window_height_" + user, core::KvValue(double(size.height()))}}))
    KQLog::warn("home window size not saved");
}

// Corner and screen are taken by value, since the coroutine may be suspended after its caller's
// arguments are gone.
QCoro::Task<void> WindowStateManager::setPositionForDisplay(QPoint corner, ScreenInfo screen) {
  if (!window_) co_return;
  const double ratio = window_->devicePixelRatio();
  if (ratio > 0 && screen.scale > 0 && std::abs(ratio - screen.scale) > kScaleTolerance) {
    // Moving onto a screen of another scale changes the window's ratio; place it by
    // the new ratio first and let the window manager settle.
    const double factor = screen.scale / ratio;
    applyProgrammatic([&] { window_->move(QPoint(int(std::lround(corner.x() * factor)), int(std::lround(corner.y() * factor)))); });
    co_await core::sleepFor(kScaleSettle);
    // The manager may have been reset during the wait, so the window is checked again. If the
    // window has not taken on the new scale by now, it stays where the first move left it.
    if (!window_) co_return;
    if (std::abs(window_->devicePixelRatio() - screen.scale) > kScaleTolerance) co_return;
  }
  applyProgrammatic([&] { window_->move(corner); });
}

QCoro::Task<void> WindowStateManager::restorePosition(QString place, std::optional<ScreenInfo> target) {
  if (!window_) co_return;
  const auto corner = storedCorner(place);
  // A layout never stored is centred, and nothing is written, so it counts as unstored until a
  // save records it.
  if (!corner) {
    applyProgrammatic([&] { window_->centre(); });
    co_return;
  }
  // Read after the caller's resize, so the corner is clamped for the size of the new layout.
  const QSize size = window_->bounds().size();
  const std::vector<ScreenInfo> list = screens();
  // The caller's screen comes first, then the one saved with the place, then the one nearest to
  // the stored corner.
  std::optional<ScreenInfo> screen = target;
  if (!screen) screen = savedScreenOf(place, list);
  if (!screen) screen = bestScreenFor(list, QRect(*corner, size));
  if (!screen) {
    applyProgrammatic([&] { window_->move(*corner); });
    co_return;
  }
  const QPoint clamped = clampCornerInto(*corner, size, screen->visible);
  auto move = setPositionForDisplay(clamped, *screen);
  co_await std::move(move);
  // Written directly, because an ordinary save would fall into the period just opened by the move.
  // The entry now names the screen actually used, even if the saved one is gone.
  writePlace(place, clamped, screen);
}

QCoro::Task<void> WindowStateManager::setLoginState(bool loggedIn, std::optional<QString> userId) {
  co_await initialize();
  if (loggedIn) {
    // Has to come before the state and the size change, while the window still shows the login
    // layout.
    savePositionForKey(QString::fromLatin1(kLoginPlace), true);
    const QString trimmed = userId.value_or(QString()).trimmed();
    // A blank id or the text "null" signs in without a user: the home layout then uses the default
    // size, and no size is saved.
    current_user_id_ = trimmed.isEmpty() || trimmed == QLatin1String("null") ? std::nullopt : std::optional(trimmed);
    logged_in_ = true;
    const std::vector<ScreenInfo> list = screens();
    // The screen is settled before the size, because the size is fitted to it. A stored corner
    // without a known screen is looked up as a single pixel, as the fitted size isn't known yet.
    std::optional<ScreenInfo> target = savedScreenOf(QString::fromLatin1(kHomePlace), list);
    if (!target) {
      if (const auto corner = storedCorner(QString::fromLatin1(kHomePlace)))
        target = bestScreenFor(list, QRect(*corner, QSize(1, 1)));
      else if (window_)
        target = bestScreenFor(list, window_->bounds());
    }
    const HomeWindowMetrics metrics = resolveHomeWindowMetrics(homeSizeOfCurrentUser(), target);
    if (window_) {
      applyProgrammatic([&] {
        window_->setMinimumSize(metrics.minimumSize);
        window_->resize(metrics.size);
        window_->setResizable(true);
      });
    }
    // Passing the same screen on keeps the place on the one the size was fitted to.
    auto restore = restorePosition(QString::fromLatin1(kHomePlace), target);
    co_await std::move(restore);
    co_return;
  }
  // Saved before the user and the flag are cleared, since the size keys need the id. At a start
  // without sign-in there is no home layout to save.
  if (logged_in_) {
    savePositionForKey(QString::fromLatin1(kHomePlace), true);
    saveSizeForCurrentUser(true);
  }
  current_user_id_.reset();
  logged_in_ = false;
  if (window_) {
    applyProgrammatic([&] {
      // The minimum goes down first, as Qt would otherwise hold the resize at the home minimum;
      // fixing the size comes last because it uses the size just set.
      window_->setMinimumSize(kLoginSize);
      window_->resize(kLoginSize);
      window_->setResizable(false);
    });
  }
  // The login size is fixed and not fitted to a screen, so no target is passed and the screen is
  // found from the stored place.
  auto restore = restorePosition(QString::fromLatin1(kLoginPlace), std::nullopt);
  co_await std::move(restore);
}

}  // namespace shell
