#include "pages/page_share_guest/page_share_guest_window_size_saver.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <cmath>

#include "core/kv_store.h"
#include "logging/kq_log.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/page_share_receiver_close_handler.h"
#include "shell/startup/window_metrics.h"

namespace pages {
namespace {

void warnSaveFailed(const std::string& error) {
  KQLog::warn("保存分页分享接收窗口尺寸失败: " + error + "\nPageShareGuestWindowSizeSaver::saveCurrentWindowSize");
}

}  // namespace

PageShareGuestWindowSizeSaver::PageShareGuestWindowSizeSaver(bool standalone, const PageShareGuestWindowState& window,
                                                             SettingsBox settings, QObject* parent)
    : QObject(parent), standalone_(standalone), window_(window), settings_(std::move(settings)) {
  if (!settings_) settings_ = [] { return shell::AppStores::settingsBox(); };
}

PageShareGuestWindowSizeSaver::~PageShareGuestWindowSizeSaver() { _windowSizeSaveTimer.cancel(); }

void PageShareGuestWindowSizeSaver::onWindowResize() {
  if (!standalone_) return;
  _windowSizeSaveTimer.cancel();
  _windowSizeSaveTimer =
      core::Clock::instance().singleShot(kWindowSizeSaveDelay, this, [this] { saveCurrentWindowSize(); });
}

void PageShareGuestWindowSizeSaver::onWindowResized() {
  if (!standalone_) return;
  _windowSizeSaveTimer.cancel();
  saveCurrentWindowSize();
}

void PageShareGuestWindowSizeSaver::dispose() {
  _windowSizeSaveTimer.cancel();
  saveCurrentWindowSize();
}

void PageShareGuestWindowSizeSaver::saveCurrentWindowSize() {
  if (!standalone_) return;
  if (window_.isFullScreen() || window_.isMaximized()) return;
  const QSizeF size = window_.size();
  if (!std::isfinite(size.width()) || !std::isfinite(size.height()) || size.width() <= 0 || size.height() <= 0) return;
  core::KvStore* box = settings_();
  if (!box) {
    warnSaveFailed("the settings box is not open");
    return;
  }
  // The box writes through: the write is the flush.
  if (!shell::writeStoredWindowSize(box, shell::kPageShareReceiverWindowSizeKey,
                                    QSize(int(std::lround(size.width())), int(std::lround(size.height()))))) {
    warnSaveFailed("the settings box refused the write");
  }
}

PageShareGuestTopLevelWindow::PageShareGuestTopLevelWindow(QWidget* widget, QObject* parent)
    : QObject(parent), window_(widget ? widget->window() : nullptr) {
  if (window_) window_->installEventFilter(this);
}

bool PageShareGuestTopLevelWindow::isFullScreen() const { return window_ && window_->isFullScreen(); }

bool PageShareGuestTopLevelWindow::isMaximized() const { return window_ && window_->isMaximized(); }

QSizeF PageShareGuestTopLevelWindow::size() const { return window_ ? QSizeF(window_->size()) : QSizeF(); }

bool PageShareGuestTopLevelWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && saver_) {
    switch (event->type()) {
      case QEvent::Resize:
        resizedSincePress_ = true;
        saver_->onWindowResize();
        break;
      case QEvent::MouseButtonPress:
      case QEvent::NonClientAreaMouseButtonPress:
        resizedSincePress_ = false;
        break;
      case QEvent::MouseButtonRelease:
      case QEvent::NonClientAreaMouseButtonRelease:
        if (std::exchange(resizedSincePress_, false)) saver_->onWindowResized();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace pages
