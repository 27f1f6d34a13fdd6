// The two toasts. Each kind keeps one notice for the process: a call stores its text
// and start time, shows the notice (or restyles the one on screen), waits its time and
// then fades the notice out, unless a later call has restarted it meanwhile. The
// notice is removed after its fade only when no call restarted it since the fade
// began: a call made during the fade keeps its message its full time.
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/clock_animation.h"
#include "core/overlay_messages.h"
#include "overlay_parts.h"

namespace core {

namespace toast_notice {

constexpr std::chrono::milliseconds kFadeOut = Toast::kFadeOut;
constexpr std::chrono::milliseconds kFadeIn = Toast::kFadeIn;

// A notice on screen: its card fades with the showing flag.
class NoticeEntry : public overlay::HostedFrame {
 public:
  NoticeEntry(QWidget* host, const char* name, QWidget* card) : HostedFrame(host, name), card_(card) {
    opacity_ = new QGraphicsOpacityEffect(card_);
    opacity_->setOpacity(0.0);
    card_->setGraphicsEffect(opacity_);
  }

  virtual void setMessage(const QString& message) = 0;
  void setPosition(ToastPostion position) {
    position_ = position;
    place();
  }

  // Showing fades in over 100 ms, hidden fades out over 400 ms.
  void setShowing(bool showing) {
    const double from = opacity_->opacity();
    const double to = showing ? 1.0 : 0.0;
    fade_.start(this, showing ? kFadeIn : kFadeOut, QEasingCurve::Linear,
                [this, from, to](double eased) { opacity_->setOpacity(from + (to - from) * eased); });
  }

  void remove() {
    fade_.stop();
    hide();
    deleteLater();
  }

 protected:
  ToastPostion position_ = ToastPostion::center;
  QWidget* card_;

 private:
  QGraphicsOpacityEffect* opacity_;
  ClockAnimation fade_;
};

// The dark one-line notice across the window less 40 on either side, its top edge at
// a third, half or seven eighths of the height; clicks pass through it.
class ToastEntry final : public NoticeEntry {
 public:
  explicit ToastEntry(QWidget* host) : NoticeEntry(host, "toastMessage", new QFrame) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    card_->setParent(this);
    card_->setObjectName(QStringLiteral("toastCard"));
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(QStringLiteral("#toastCard { background: black; border-radius: 4px; }"
                                        " QLabel { color: white; font-size: 14px; background: transparent; }"));
    auto* inner = new QHBoxLayout(card_);
    inner->setContentsMargins(20, 10, 20, 10);
    text_ = overlay::plainLabel({}, card_);
    text_->setObjectName(QStringLiteral("overlayText"));
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignCenter);
    inner->addWidget(text_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(card_);
    row->addStretch();
    show();
    raise();
  }

  void setMessage(const QString& message) override {
    text_->setText(message);
    place();
  }

  // The card's top left corner in its host.
  QPoint cardTopLeft() const { return card_->mapTo(parentWidget(), QPoint(0, 0)); }

 protected:
  void place() override {
    const QRect area = parentWidget()->rect();
    const int width = std::max(0, area.width() - 80);
    text_->setMaximumWidth(std::max(0, width - 40));
    const int top = position_ == ToastPostion::top      ? area.height() / 3
                    : position_ == ToastPostion::center ? area.height() / 2
                                                        : static_cast<int>(area.height() * 3.5 / 4);
    const int height = layout()->heightForWidth(width) > 0 ? layout()->heightForWidth(width) : sizeHint().height();
    setGeometry(40, top, width, height);
    raise();
  }

 private:
  QLabel* text_;
};

// The whole window dimmed (about 26 %) with the white success card in its middle, 30
// from the window's left and right edges at most; the layer takes every click.
class SuccessEntry final : public NoticeEntry {
 public:
  static constexpr QColor kDim{0, 0, 0, 66};

  explicit SuccessEntry(QWidget* host) : NoticeEntry(host, "successToast", new QFrame) {
    card_->setParent(this);
    card_->setObjectName(QStringLiteral("successCard"));
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(QStringLiteral("#successCard { background: white; border-radius: 8px; }"
                                        " QLabel { color: black; font-size: 16px; background: transparent; }"));
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(20, 10, 20, 10);
    column->setSpacing(0);
    auto* check = new CheckMark(card_);
    column->addWidget(check, 0, Qt::AlignHCenter);
    text_ = overlay::plainLabel({}, card_);
    text_->setObjectName(QStringLiteral("overlayText"));
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignCenter);
    column->addWidget(text_);
    column->addSpacing(15);
    show();
    raise();
  }

  void setMessage(const QString& message) override {
    text_->setText(message);
    place();
  }

 protected:
  void place() override {
    const QRect area = parentWidget()->rect();
    setGeometry(area);
    const int most = std::max(0, area.width() - 60);
    card_->setMaximumWidth(most);
    text_->setMaximumWidth(std::max(0, most - 40));
    card_->adjustSize();
    card_->move((area.width() - card_->width()) / 2, (area.height() - card_->height()) / 2);
    raise();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), kDim);
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

 private:
  // The green check mark, 60 on a side.
  class CheckMark final : public QWidget {
   public:
    explicit CheckMark(QWidget* parent) : QWidget(parent) { setFixedSize(60, 60); }

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      QPen pen(QColor(0x4C, 0xAF, 0x50), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
      painter.setPen(pen);
      painter.drawPolyline(QPolygonF({QPointF(12, 31), QPointF(25, 44), QPointF(48, 18)}));
    }
  };

  QLabel* text_;
};

struct NoticeSlot {
  QString message;
  uint64_t runs = 0;  // counts the calls: a later call takes the notice over
  bool showing = false;
  ToastPostion position = ToastPostion::center;
  QPointer<NoticeEntry> entry;
};

NoticeSlot& toastSlot() {
  static NoticeSlot slot;
  return slot;
}

NoticeSlot& successSlot() {
  static NoticeSlot slot;
  return slot;
}

template <typename Entry>
QCoro::Task<void> runNotice(NoticeSlot& slot, QWidget* anchor, QString message, ToastPostion position,
                            std::chrono::milliseconds showTime) {
  auto& clock = Clock::instance();
  slot.message = std::move(message);
  const uint64_t run = ++slot.runs;
  slot.showing = true;
  slot.position = position;
  if (!slot.entry) {
    QWidget* window = overlay::windowFor(anchor);
    if (!window) co_return;
    slot.entry = new Entry(window);
  }
  slot.entry->setMessage(slot.message);
  slot.entry->setPosition(slot.position);
  slot.entry->setShowing(true);

  // A timer may fire a little early, so the wait is told apart by the call, not by the
  // time gone: a notice whose timer came early would otherwise never be hidden.
  co_await sleepFor(showTime);
  if (slot.runs != run) co_return;  // a later call hides it
  slot.showing = false;
  if (slot.entry) slot.entry->setShowing(false);
  co_await sleepFor(kFadeOut);
  if (slot.showing || slot.runs != run) co_return;  // restarted during the fade
  if (slot.entry) slot.entry->remove();
  slot.entry = nullptr;
}

}  // namespace toast_notice

using namespace toast_notice;

QCoro::Task<void> Toast::toast(QWidget* anchor, const QString& message, ToastPostion position) {
  return runNotice<ToastEntry>(toastSlot(), anchor, message, position, kShowTime);
}

bool Toast::isShowing() { return toastSlot().entry && !toastSlot().entry->isHidden(); }

QCoro::Task<void> CustomeToast::success(QWidget* anchor, const QString& message) {
  return runNotice<SuccessEntry>(successSlot(), anchor, message, ToastPostion::center, kShowTime);
}

bool CustomeToast::isShowing() { return successSlot().entry && !successSlot().entry->isHidden(); }

}  // namespace core
