#include "core/overlay_messages.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/navigator.h"

namespace core {

namespace {

enum class Placement { Bottom, Centre };

constexpr const char* kSnackName = "snackMessage";
constexpr const char* kPageSnackName = "pageSnackMessage";
constexpr const char* kToastName = "toastMessage";

// A message frame that keeps itself placed over its host while the host resizes.
class OverlayMessage : public QFrame {
 public:
  OverlayMessage(QWidget* host, const char* name, const QString& title, const QString& message, Placement placement)
      : QFrame(host), placement_(placement) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet("background: rgba(40, 40, 40, 220); color: white; border-radius: 6px;");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    if (!title.isEmpty()) {
      auto* titleLabel = new QLabel(title, this);
      titleLabel->setObjectName("overlayTitle");
      QFont bold = titleLabel->font();
      bold.setBold(true);
      titleLabel->setFont(bold);
      layout->addWidget(titleLabel);
    }
    auto* text = new QLabel(message, this);
    text->setObjectName("overlayText");
    text->setWordWrap(true);
    layout->addWidget(text);
    host->installEventFilter(this);
    place();
    show();
    raise();
  }

  // Takes clicks: the first runs `onTap`, then the message goes.
  void acceptTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setCursor(Qt::PointingHandCursor);
    for (auto* label : findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  // Deletes the message after `duration` on the current clock.
  void hideAfter(std::chrono::milliseconds duration) {
    Clock::instance().singleShot(duration, this, [this] {
      hide();
      deleteLater();
    });
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QFrame::mouseReleaseEvent(event);
    if (!onTap_) return;
    auto tap = std::move(onTap_);
    onTap_ = nullptr;
    hide();
    deleteLater();
    tap();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent() && event->type() == QEvent::Resize) place();
    return false;
  }

 private:
  void place() {
    const QRect area = parentWidget()->rect();
    const int width = std::min(area.width() - 32, 480);
    setFixedWidth(std::max(width, 120));
    adjustSize();
    const int x = area.center().x() - this->width() / 2;
    const int y = placement_ == Placement::Bottom ? area.bottom() - height() - 24 : area.center().y() - height() / 2;
    move(x, y);
  }

  Placement placement_;
  std::function<void()> onTap_;
};

QWidget* defaultWindow() {
  if (auto* root = Navigator::root()) return root->window();
  return QApplication::activeWindow();
}

QPointer<OverlayMessage> g_snack;
QPointer<OverlayMessage> g_toast;

}  // namespace

bool Snack::show(const QString& message, const QString& title, std::chrono::milliseconds duration, QWidget* window) {
  if (isShowing()) return false;
  if (!window) window = defaultWindow();
  if (!window) return false;
  g_snack = new OverlayMessage(window->window(), kSnackName, title, message, Placement::Bottom);
  g_snack->hideAfter(duration);
  return true;
}

bool Snack::showTappable(const QString& message, const QString& title, std::chrono::milliseconds duration,
                         std::function<void()> onTap, QWidget* window) {
  if (!show(message, title, duration, window)) return false;
  if (onTap) g_snack->acceptTap(std::move(onTap));
  return true;
}

bool Snack::isShowing() { return g_snack && !g_snack->isHidden(); }

void Snack::hide() {
  if (!g_snack) return;
  g_snack->hide();
  g_snack->deleteLater();
  g_snack = nullptr;
}

void showPageSnack(QWidget* page, const QString& message, std::chrono::milliseconds duration) {
  if (!page) return;
  // One per page: the page's earlier message goes first.
  for (auto* old : page->findChildren<QFrame*>(kPageSnackName, Qt::FindDirectChildrenOnly)) {
    old->hide();
    old->deleteLater();
  }
  auto* snack = new OverlayMessage(page, kPageSnackName, {}, message, Placement::Bottom);
  snack->hideAfter(duration);
}

void showToast(const QString& message, std::chrono::milliseconds duration, QWidget* anchor) {
  QWidget* window = anchor ? anchor->window() : defaultWindow();
  if (!window) return;
  if (g_toast) {
    g_toast->hide();
    g_toast->deleteLater();
  }
  g_toast = new OverlayMessage(window, kToastName, {}, message, Placement::Centre);
  g_toast->hideAfter(duration);
}

}  // namespace core
