// The loading indicator: one card for the process, over the window of its anchor. A
// status keeps it until dismiss() or the next call; a toast starts its own time on the
// clock and removes it then, unless a later call replaced it meanwhile.
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/overlay_messages.h"
#include "overlay_parts.h"

namespace core {

namespace loading_indicator {

constexpr std::chrono::milliseconds kSpinStep{50};

// The spinner (an arc turning once a second), the progress ring, or the toast's mark.
class MarkView final : public QWidget {
 public:
  explicit MarkView(QWidget* parent) : QWidget(parent) { setFixedSize(40, 40); }

  void showSpinner() {
    kind_ = Kind::spinner;
    spin_ = Clock::instance().repeating(kSpinStep, this, [this] {
      angle_ = (angle_ + 18) % 360;
      update();
    });
    update();
  }
  void showProgress(double progress) {
    spin_.cancel();
    kind_ = Kind::progress;
    progress_ = std::clamp(progress, 0.0, 1.0);
    update();
  }
  void showMark(LoadingIndicator::Mark mark) {
    spin_.cancel();
    kind_ = Kind::mark;
    mark_ = mark;
    setVisible(mark != LoadingIndicator::Mark::none);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    QPen pen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    switch (kind_) {
      case Kind::spinner:
        painter.drawArc(box, -angle_ * 16, 270 * 16);
        break;
      case Kind::progress: {
        QPen track = pen;
        track.setColor(QColor(255, 255, 255, 60));
        painter.setPen(track);
        painter.drawEllipse(box);
        painter.setPen(pen);
        painter.drawArc(box, 90 * 16, -static_cast<int>(std::lround(progress_ * 360 * 16)));
        break;
      }
      case Kind::mark:
        drawMark(painter);
        break;
    }
  }

 private:
  enum class Kind { spinner, progress, mark };

  void drawMark(QPainter& painter) {
    const double w = width();
    switch (mark_) {
      case LoadingIndicator::Mark::success:
        painter.drawPolyline(QPolygonF({QPointF(w * 0.2, w * 0.52), QPointF(w * 0.42, w * 0.72), QPointF(w * 0.8, w * 0.3)}));
        break;
      case LoadingIndicator::Mark::error:
        painter.drawLine(QPointF(w * 0.25, w * 0.25), QPointF(w * 0.75, w * 0.75));
        painter.drawLine(QPointF(w * 0.75, w * 0.25), QPointF(w * 0.25, w * 0.75));
        break;
      case LoadingIndicator::Mark::info:
        painter.drawEllipse(QRectF(4, 4, w - 8, w - 8));
        painter.drawLine(QPointF(w / 2, w * 0.45), QPointF(w / 2, w * 0.72));
        painter.drawPoint(QPointF(w / 2, w * 0.3));
        break;
      case LoadingIndicator::Mark::none:
        break;
    }
  }

  Kind kind_ = Kind::spinner;
  int angle_ = 0;
  double progress_ = 0;
  LoadingIndicator::Mark mark_ = LoadingIndicator::Mark::none;
  TimerHandle spin_;
};

// The card in the middle of its host; while a status shows, the whole host is its
// area and takes the clicks.
class LoadingEntry final : public overlay::HostedFrame {
 public:
  explicit LoadingEntry(QWidget* host) : HostedFrame(host, "loadingIndicator") {
    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("loadingCard"));
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(QStringLiteral("#loadingCard { background: rgba(0, 0, 0, 204); border-radius: 5px; }"
                                        " QLabel { color: white; font-size: 15px; background: transparent; }"));
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(20, 15, 20, 15);
    column->setSpacing(10);
    markView_ = new MarkView(card_);
    column->addWidget(markView_, 0, Qt::AlignHCenter);
    text_ = overlay::plainLabel({}, card_);
    text_->setObjectName(QStringLiteral("loadingText"));
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignCenter);
    column->addWidget(text_);
    show();
    raise();
  }

  void setStatus(const QString& status, std::optional<double> progress) {
    blocking_ = true;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (progress)
      markView_->showProgress(*progress);
    else if (!spinning_)
      markView_->showSpinner();
    spinning_ = !progress;
    markView_->show();
    setText(status);
  }
  void setToast(const QString& message, LoadingIndicator::Mark mark) {
    blocking_ = false;
    spinning_ = false;
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    markView_->showMark(mark);
    setText(message);
  }
  const QString& message() const { return message_; }

 protected:
  void place() override {
    const QRect area = parentWidget()->rect();
    text_->setMaximumWidth(std::max(100, area.width() - 140));
    card_->adjustSize();
    const QSize size = card_->sizeHint().expandedTo(QSize(120, 0));
    card_->resize(size);
    if (blocking_) {
      setGeometry(area);
      card_->move((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
    } else {
      setGeometry((area.width() - size.width()) / 2, (area.height() - size.height()) / 2, size.width(), size.height());
      card_->move(0, 0);
    }
    raise();
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

 private:
  void setText(const QString& text) {
    message_ = text;
    text_->setText(text);
    text_->setVisible(!text.isEmpty());
    place();
  }

  QFrame* card_;
  MarkView* markView_;
  QLabel* text_;
  QString message_;
  bool blocking_ = false;
  bool spinning_ = false;
};

struct IndicatorSlot {
  QPointer<LoadingEntry> entry;
  std::optional<LoadingIndicator::Mark> mark;  // none while a status shows
  TimerHandle toastEnd;
};

IndicatorSlot& slot() {
  static IndicatorSlot indicator;
  return indicator;
}

LoadingEntry* entryFor(QWidget* anchor) {
  IndicatorSlot& indicator = slot();
  QWidget* window = overlay::windowFor(anchor);
  if (indicator.entry && indicator.entry->parentWidget() != window) {
    indicator.entry->deleteLater();
    indicator.entry = nullptr;
  }
  if (!indicator.entry && window) indicator.entry = new LoadingEntry(window);
  return indicator.entry;
}

}  // namespace loading_indicator

using namespace loading_indicator;

void LoadingIndicator::showStatus(const QString& status, std::optional<double> progress, QWidget* anchor) {
  IndicatorSlot& indicator = slot();
  indicator.toastEnd.cancel();
  LoadingEntry* entry = entryFor(anchor);
  if (!entry) return;
  indicator.mark.reset();
  entry->setStatus(status, progress);
}

void LoadingIndicator::showToast(const QString& message, Mark mark, QWidget* anchor) {
  IndicatorSlot& indicator = slot();
  indicator.toastEnd.cancel();
  LoadingEntry* entry = entryFor(anchor);
  if (!entry) return;
  indicator.mark = mark;
  entry->setToast(message, mark);
  indicator.toastEnd = Clock::instance().singleShot(kToastTime, entry, [] { dismiss(); });
}

void LoadingIndicator::dismiss() {
  IndicatorSlot& indicator = slot();
  indicator.toastEnd.cancel();
  indicator.mark.reset();
  if (indicator.entry) {
    indicator.entry->hide();
    indicator.entry->deleteLater();
  }
  indicator.entry = nullptr;
}

bool LoadingIndicator::isShowing() { return slot().entry && !slot().entry->isHidden(); }

std::optional<QString> LoadingIndicator::text() {
  if (!isShowing()) return std::nullopt;
  return slot().entry->message();
}

std::optional<LoadingIndicator::Mark> LoadingIndicator::mark() {
  if (!isShowing()) return std::nullopt;
  return slot().mark;
}

}  // namespace core
