#include "pages/chrome/ai_command_title_bar_status_icon.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

#include "ai_command/ai_command_service.h"
#include "core/coro.h"
#include "pages/chrome/ai_command_brief_toast.h"
#include "pages/chrome/ai_command_labels.h"
#include "pages/chrome/ai_command_records_dialog.h"
#include "pages/chrome/theme_access.h"
#include "pages/common/record_glyphs.h"
#include "shell/brand/app_global.h"
#include "translations/tr.h"

namespace pages {
namespace {

using ai_command::AiCommandReceivedRecord;
using shell::trKey;

constexpr int kIconGlyph = 14;
constexpr int kIconBadgeHeight = 14;
constexpr int kIconBadgeRadius = 7;
constexpr int kToastIconGap = 4;
constexpr int kToastOverlayMargin = 8;
constexpr int kToastFallbackRight = 18;
constexpr int kToastFallbackTop = 66;

QEasingCurve pulseCurve() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
  return curve;
}

// Within [low, high]; `low` when the range is empty (an overlay too small for the bubble).
int clampToToastRange(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

AiCommandTitleBarStatusIcon::AiCommandTitleBarStatusIcon(ai_command::AiCommandService* service,
                                                         QColor backgroundColor, QWidget* parent)
    : QWidget(parent),
      service_(service),
      backgroundColor_(backgroundColor),
      enabled_(shell::AppGlobal::brandConfig().enableAiCommand) {
  setObjectName(QStringLiteral("aiCommandTitleBarStatusIcon"));
  if (!enabled_) {
    setFixedSize(0, 0);
    return;
  }
  setFixedWidth(kAreaWidth);
  setMinimumHeight(kBox);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  startPulseLeg();
  if (service_) {
    service_->serviceRunning.listen(this, [this](const bool&) { refresh(); });
    service_->commandHandling.listen(this, [this](const bool&) { refresh(); });
    service_->receivedRecords.listen(this, [this](const std::vector<AiCommandReceivedRecord>& records) {
      refresh();
      _onReceivedRecordsChanged(records);
    });
  }
  refresh();
}

AiCommandTitleBarStatusIcon::~AiCommandTitleBarStatusIcon() {
  controller_.stop();
  toastRemoveTimer_.cancel();
  if (toastEntry_) delete toastEntry_.data();
}

AiCommandBriefToastBubble* AiCommandTitleBarStatusIcon::currentToast() const { return toastEntry_.data(); }

bool AiCommandTitleBarStatusIcon::running() const { return service_ && service_->serviceRunning.value(); }

bool AiCommandTitleBarStatusIcon::handling() const { return running() && service_->commandHandling.value(); }

size_t AiCommandTitleBarStatusIcon::recordCount() const { return service_ ? service_->receivedRecords.size() : 0; }

QColor AiCommandTitleBarStatusIcon::colour() const {
  if (!running()) return QColor::fromRgba(kIdleColor);
  if (handling()) return QColor::fromRgba(kHandlingColor);
  return colourOf(currentTheme().primary);
}

QString AiCommandTitleBarStatusIcon::badgeTextFor(size_t count) {
  if (count == 0) return {};
  return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

QString AiCommandTitleBarStatusIcon::badgeText() const { return badgeTextFor(recordCount()); }

QString AiCommandTitleBarStatusIcon::tooltipText() const {
  QStringList lines;
  if (handling())
    lines << trKey("正在处理 AI 指令");
  else if (running())
    lines << trKey("外部 AI 控制已开启");
  else
    lines << trKey("外部 AI 控制未开启");
  const size_t count = recordCount();
  if (count == 0) {
    lines << trKey("尚未接收指令");
  } else {
    const AiCommandReceivedRecord& latest = service_->receivedRecords[0];
    lines << trKey("已接收指令") + QStringLiteral(": ") + QString::number(count);
    lines << trKey("最新指令") + QStringLiteral(": ") + QString::fromStdString(latest.action) + QStringLiteral(" (") +
                 AiCommandLabels::_statusLabel(latest.status) + QStringLiteral(")");
  }
  lines << trKey("点击查看指令记录");
  return lines.join(QLatin1Char('\n'));
}

AiCommandIconLook AiCommandTitleBarStatusIcon::lookAt(bool running, bool handling, double t) {
  if (!running) return {0.0, 23.0, 1.0, 0.45};
  if (!handling) return {0.08 + 0.10 * t, 23.0 + 3.0 * t, 0.96 + 0.08 * t, 0.55};
  return {0.22 + 0.28 * t, 27.0 + 4.0 * t, 1.02 + 0.16 * t, 0.85};
}

double AiCommandTitleBarStatusIcon::pulseValue() const {
  return running() ? pulseCurve().valueForProgress(std::clamp(pulse_, 0.0, 1.0)) : 0.0;
}

void AiCommandTitleBarStatusIcon::startPulseLeg() {
  controller_.start(
      this, kPulse, QEasingCurve::Linear,
      [this](double progress) {
        pulse_ = pulseForward_ ? progress : 1.0 - progress;
        update();
      },
      [this] {
        pulseForward_ = !pulseForward_;
        startPulseLeg();
      });
}

void AiCommandTitleBarStatusIcon::refresh() {
  setToolTip(tooltipText());
  update();
}

void AiCommandTitleBarStatusIcon::paintEvent(QPaintEvent*) {
  if (!enabled_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool isRunning = running();
  const bool isHandling = handling();
  const QColor tone = colour();
  const AiCommandIconLook look = lookAt(isRunning, isHandling, pulseValue());
  const QPointF centre(width() / 2.0, height() / 2.0);
  const QRectF box(centre.x() - kBox / 2.0, centre.y() - kBox / 2.0, kBox, kBox);

  if (look.haloOpacity > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colourAtOpacity(tone, look.haloOpacity));
    painter.drawEllipse(centre, look.haloDiameter / 2.0, look.haloDiameter / 2.0);
  }

  painter.save();
  painter.translate(centre);
  painter.scale(look.coreScale, look.coreScale);
  painter.setBrush(backgroundColor_);
  painter.setPen(QPen(colourAtOpacity(tone, look.coreBorderOpacity), 1));
  painter.drawEllipse(QPointF(0, 0), kCore / 2.0 - 0.5, kCore / 2.0 - 0.5);
  painter.drawPixmap(QPointF(-kIconGlyph / 2.0, -kIconGlyph / 2.0),
                     recordGlyphPixmap(RecordGlyph::sparkle, tone, kIconGlyph));
  painter.restore();

  const QString badge = badgeText();
  if (!badge.isEmpty()) {
    QFont font = painter.font();
    font.setPixelSize(8);
    font.setBold(true);
    painter.setFont(font);
    const int textWidth = QFontMetrics(font).horizontalAdvance(badge);
    const double badgeWidth = std::max<double>(kIconBadgeHeight, textWidth + 8);
    const QRectF badgeRect(box.right() - badgeWidth, box.top(), badgeWidth, kIconBadgeHeight);
    painter.setBrush(isHandling ? QColor::fromRgba(kHandlingColor) : colourOf(currentTheme().primary));
    painter.setPen(QPen(backgroundColor_, 1));
    painter.drawRoundedRect(badgeRect.adjusted(0.5, 0.5, -0.5, -0.5), kIconBadgeRadius, kIconBadgeRadius);
    painter.setPen(Qt::white);
    painter.drawText(badgeRect, Qt::AlignCenter, badge);
  }
}

// The icon keeps every press, move and double click: the title bar under it neither
// moves the window nor toggles maximise from here.
void AiCommandTitleBarStatusIcon::mousePressEvent(QMouseEvent* event) {
  event->accept();
  pressed_ = event->button() == Qt::LeftButton;
}

void AiCommandTitleBarStatusIcon::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void AiCommandTitleBarStatusIcon::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click) _showCommandRecordsDialog();
}

void AiCommandTitleBarStatusIcon::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

bool AiCommandTitleBarStatusIcon::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && enabled_) setToolTip(tooltipText());
  return QWidget::event(event);
}

void AiCommandTitleBarStatusIcon::_showCommandRecordsDialog() {
  if (!enabled_) return;
  core::launch(showCommandRecordsDialog(this, service_), "AI command records dialog");
}

void AiCommandTitleBarStatusIcon::_onReceivedRecordsChanged(const std::vector<AiCommandReceivedRecord>& records) {
  if (records.empty()) {
    notifiedRecordKeys_.clear();
    return;
  }
  for (const AiCommandReceivedRecord& record : records) {
    if (record.status == "received") continue;
    std::string key = AiCommandLabels::recordKey(record);
    if (notifiedRecordKeys_.count(key) != 0) continue;
    notifiedRecordKeys_.insert(std::move(key));
    _showBriefCommandToast(record);
    return;
  }
}

QWidget* AiCommandTitleBarStatusIcon::overlay() const {
  QWidget* top = window();
  return top == this ? nullptr : top;
}

void AiCommandTitleBarStatusIcon::_showBriefCommandToast(const AiCommandReceivedRecord& record) {
  QWidget* root = overlay();
  if (!root) return;
  toastRemoveTimer_.cancel();
  if (toastEntry_) {
    AiCommandBriefToastBubble* old = toastEntry_.data();
    toastEntry_ = nullptr;
    old->hide();
    old->deleteLater();
  }
  const QPoint at = _resolveBriefToastOffset(root);
  QPointer<AiCommandTitleBarStatusIcon> self(this);
  // Only the current bubble is on screen, so a tap is on the current one.
  auto onTap = [self] {
    if (!self) return;
    self->_removeBriefCommandToast(self->toastEntry_.data());
    self->_showCommandRecordsDialog();
  };
  auto* bubble = new AiCommandBriefToastBubble(record, AiCommandLabels::_operationLabel(record.action),
                                               AiCommandLabels::_statusLabel(record.status),
                                               AiCommandLabels::_statusColor(record.status), onTap, root);
  QPointer<AiCommandBriefToastBubble> entry(bubble);
  bubble->move(at);
  bubble->show();
  bubble->raise();
  toastEntry_ = bubble;
  toastRemoveTimer_ = core::Clock::instance().singleShot(kToastLife, this, [this, entry] {
    _removeBriefCommandToast(entry.data());
  });
}

void AiCommandTitleBarStatusIcon::_removeBriefCommandToast(AiCommandBriefToastBubble* entry) {
  if (!entry || entry != toastEntry_.data()) return;
  toastRemoveTimer_.cancel();
  toastEntry_ = nullptr;
  entry->hide();
  entry->deleteLater();
}

QPoint AiCommandTitleBarStatusIcon::_resolveBriefToastOffset(const QWidget* root) const {
  const int bubbleWidth = AiCommandBriefToastBubble::kWidth;
  const int bubbleHeight = AiCommandBriefToastBubble::kHeight;
  const QSize area = root ? root->size() : QSize();
  const bool overlaySized = root && area.width() > 0 && area.height() > 0;
  if (overlaySized && width() > 0 && height() > 0 && root->isAncestorOf(this)) {
    const QPoint corner = mapTo(root, QPoint(0, 0));
    const int left = clampToToastRange(corner.x() - bubbleWidth - kToastIconGap, kToastOverlayMargin,
                                  area.width() - bubbleWidth - kToastOverlayMargin);
    const int top = clampToToastRange(corner.y() + (height() - bubbleHeight) / 2, kToastOverlayMargin,
                                 area.height() - bubbleHeight - kToastOverlayMargin);
    return {left, top};
  }
  if (overlaySized) return {area.width() - bubbleWidth - kToastFallbackRight, kToastFallbackTop};
  return {kToastFallbackRight, kToastFallbackTop};
}

}  // namespace pages
