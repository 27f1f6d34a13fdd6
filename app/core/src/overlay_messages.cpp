#include "core/overlay_messages.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/clock_animation.h"
#include "core/navigator.h"
#include "overlay_parts.h"

namespace core {

namespace overlay {

QWidget* windowFor(QWidget* anchor) {
  if (anchor) return anchor->window();
  // A modal window of its own (the settings dialog) covers the main window: a message
  // drawn in the main window would lie beneath it, unseen.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal->window();
  if (auto* root = Navigator::root()) return root->window();
  return QApplication::activeWindow();
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

HostedFrame::HostedFrame(QWidget* host, const char* name) : QFrame(host) {
  setObjectName(name);
  host->installEventFilter(this);
}

bool HostedFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) place();
  return false;
}

}  // namespace overlay

namespace snack_bar {

constexpr const char* kSnackName = "snackMessage";
constexpr const char* kPageSnackName = "pageSnackMessage";
constexpr const char* kLayerName = "snackOverlay";

// The transparent layer over the window while an overlaid message shows.
class SnackLayer final : public overlay::HostedFrame {
 public:
  SnackLayer(QWidget* host, std::function<void()> onClick)
      : HostedFrame(host, kLayerName), onClick_(std::move(onClick)) {
    setAttribute(Qt::WA_NoSystemBackground);
    setStyleSheet(QStringLiteral("background: transparent;"));
    place();
    show();
    raise();
  }

 protected:
  void place() override { setGeometry(parentWidget()->rect()); }
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    if (onClick_) onClick_();
  }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }

 private:
  std::function<void()> onClick_;
};

// The bar across the bottom of its host; it slides in, stays, slides out and deletes
// itself. A click dismisses it (after running the tap action, when there is one).
class SnackBar final : public overlay::HostedFrame {
 public:
  struct Options {
    QString title;
    std::chrono::milliseconds duration = kSnackDuration;
    std::function<void()> onTap;
    bool overlay = false;
    bool animated = true;
  };

  SnackBar(QWidget* host, const char* name, const QString& message, Options options)
      : HostedFrame(host, name), onTap_(std::move(options.onTap)), animated_(options.animated) {
    setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: none; border-radius: 0px; }"
                                 " QLabel { color: white; background: transparent; }")
                      .arg(QString::fromLatin1(name), QColor::fromRgba(kSnackBackground).name()));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(4);
    if (!options.title.isEmpty()) {
      auto* title = overlay::plainLabel(options.title, this);
      title->setObjectName(QStringLiteral("overlayTitle"));
      QFont bold = title->font();
      bold.setBold(true);
      title->setFont(bold);
      column->addWidget(title);
    }
    auto* text = overlay::plainLabel(message, this);
    text->setObjectName(QStringLiteral("overlayText"));
    text->setWordWrap(true);
    column->addWidget(text);
    if (onTap_) setCursor(Qt::PointingHandCursor);
    if (options.overlay) {
      layer_ = new SnackLayer(host, [this] { dismiss(); });
    }
    shown_ = animated_ ? 0.0 : 1.0;
    place();
    show();
    raise();
    if (animated_) {
      slide_.start(this, kSnackAnimation, QEasingCurve::OutCirc, [this](double eased) {
        shown_ = eased;
        place();
      });
    }
    end_ = Clock::instance().singleShot(options.duration, this, [this] { dismiss(); });
  }

  ~SnackBar() override { delete layer_; }

  // The layer goes with the message's exit; it may be the one being clicked.
  void dropLayer() {
    if (!layer_) return;
    layer_->hide();
    layer_->deleteLater();
    layer_ = nullptr;
  }

  // Slides out (at once without the animation) and goes; a second call does nothing.
  void dismiss() {
    if (leaving_) return;
    leaving_ = true;
    end_.cancel();
    dropLayer();
    if (!animated_) {
      remove();
      return;
    }
    const double from = shown_;
    slide_.start(
        this, kSnackAnimation, QEasingCurve::OutCirc,
        [this, from](double eased) {
          shown_ = from * (1.0 - eased);
          place();
        },
        [this] { remove(); });
  }

  void remove() {
    slide_.stop();
    end_.cancel();
    dropLayer();
    hide();
    deleteLater();
  }

 protected:
  void place() override {
    const QRect area = parentWidget()->rect();
    setFixedWidth(area.width());
    const int forWidth = heightForWidth(area.width());
    const int h = forWidth > 0 ? forWidth : sizeHint().height();
    setFixedHeight(h);
    move(0, area.bottom() + 1 - static_cast<int>(std::lround(h * shown_)));
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (leaving_) return;
    auto tap = std::move(onTap_);
    onTap_ = nullptr;
    dismiss();
    if (tap) tap();
  }

 private:
  std::function<void()> onTap_;
  QPointer<SnackLayer> layer_;
  bool animated_;
  bool leaving_ = false;
  double shown_ = 0.0;  // how much of the bar is above the host's bottom edge, 0..1
  ClockAnimation slide_;
  TimerHandle end_;
};

QPointer<SnackBar> g_snack;

bool present(const QString& message, QWidget* window, SnackBar::Options options) {
  if (Snack::isShowing()) return false;
  if (!window) window = overlay::windowFor(nullptr);
  if (!window) return false;
  g_snack = new SnackBar(window->window(), kSnackName, message, std::move(options));
  return true;
}

}  // namespace snack_bar

using namespace snack_bar;

bool Snack::show(const QString& message, const QString& title, std::chrono::milliseconds duration, QWidget* window) {
  return present(message, window, {.title = title, .duration = duration});
}

bool Snack::showWithOverlay(const QString& message, std::chrono::milliseconds duration, QWidget* window) {
  return present(message, window, {.duration = duration, .overlay = true});
}

bool Snack::showTappable(const QString& message, const QString& title, std::chrono::milliseconds duration,
                         std::function<void()> onTap, QWidget* window) {
  return present(message, window, {.title = title, .duration = duration, .onTap = std::move(onTap)});
}

bool Snack::isShowing() { return g_snack && !g_snack->isHidden(); }

void Snack::hide() {
  if (!g_snack) return;
  g_snack->remove();
  g_snack = nullptr;
}

void showPageSnack(QWidget* page, const QString& message, std::chrono::milliseconds duration) {
  if (!page) return;
  // One per page: the page's earlier message goes first.
  for (auto* old : page->findChildren<QFrame*>(kPageSnackName, Qt::FindDirectChildrenOnly)) {
    if (auto* bar = dynamic_cast<SnackBar*>(old)) bar->remove();
  }
  new SnackBar(page, kPageSnackName, message, {.duration = duration, .animated = false});
}

}  // namespace core
