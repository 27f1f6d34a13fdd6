// The loading indicator's layer: the mask, the ring stepped by the clock, the status.
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "core/clock.h"
#include "core/overlay_messages.h"
#include "overlay_parts.h"

namespace core {
namespace loading_indicator {
namespace {

constexpr const char* kLayerName = "loadingIndicator";
constexpr int kRing = 40;
constexpr int kRingWidth = 4;
constexpr int kCard = 96;
constexpr int kStatusGap = 12;
constexpr int kSpinDegrees = 30;

class LoadingLayer final : public overlay::HostedFrame {
 public:
  LoadingLayer(QWidget* host, const QString& status) : HostedFrame(host, kLayerName) {
    setAttribute(Qt::WA_NoSystemBackground);
    status_ = overlay::plainLabel(status, this);
    status_->setObjectName(QStringLiteral("loadingStatus"));
    status_->setAlignment(Qt::AlignCenter);
    status_->setStyleSheet(QStringLiteral("color: white; font-size: 14px; background: transparent;"));
    spin_ = Clock::instance().repeating(LoadingIndicator::kSpinStep, this, [this] {
      angle_ = (angle_ + kSpinDegrees) % 360;
      update();
    });
    setStatus(status);
    place();
    show();
    raise();
  }
  ~LoadingLayer() override { spin_.cancel(); }

  void setStatus(const QString& status) {
    status_->setText(status);
    status_->setVisible(!status.isEmpty());
    place();
  }

 protected:
  void place() override {
    if (auto* host = parentWidget()) setGeometry(host->rect());
    const QRect ring = ringRect();
    status_->setGeometry(0, ring.bottom() + kStatusGap, width(), status_->sizeHint().height());
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor::fromRgba(LoadingIndicator::kMask));
    const QRect ring = ringRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 160));
    painter.drawRoundedRect(ring.adjusted(-(kCard - kRing) / 2, -(kCard - kRing) / 2, (kCard - kRing) / 2,
                                          (kCard - kRing) / 2),
                            12, 12);
    painter.setPen(QPen(QColor(255, 255, 255, 70), kRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);
    painter.setPen(QPen(Qt::white, kRingWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, -angle_ * 16, 90 * 16);
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    LoadingIndicator::dismiss();
  }

 private:
  QRect ringRect() const {
    const int top = (height() - kRing) / 2 - (status_->isVisible() ? kStatusGap : 0);
    return QRect((width() - kRing) / 2, top, kRing, kRing);
  }

  QLabel* status_;
  TimerHandle spin_;
  int angle_ = 0;
};

QPointer<LoadingLayer>& current() {
  static QPointer<LoadingLayer> layer;
  return layer;
}

}  // namespace
}  // namespace loading_indicator

using namespace loading_indicator;

void LoadingIndicator::show(const QString& status, QWidget* window) {
  if (!window) window = overlay::windowFor(nullptr);
  QPointer<LoadingLayer>& layer = current();
  if (layer && layer->parentWidget() == window) {
    layer->setStatus(status);
    layer->raise();
    return;
  }
  dismiss();
  if (!window) return;
  layer = new LoadingLayer(window, status);
}

void LoadingIndicator::dismiss() {
  if (QPointer<LoadingLayer>& layer = current()) {
    layer->hide();
    layer->deleteLater();
    layer = nullptr;
  }
}

bool LoadingIndicator::isShowing() { return !current().isNull(); }

}  // namespace core
