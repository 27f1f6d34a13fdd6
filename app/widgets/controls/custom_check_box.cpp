/*
 * Paints its own box, tick and label from two observables, isChecked and waitLoading. Listeners on
 * both end in rebuild(), which sets the spinner and the cursor and asks for a repaint, so outside
 * code changes the look just by setting a value. The callback runs for a click only, not when
 * isChecked is set from outside.
 */
#include "widgets/controls/custom_check_box.h"

#include <QMouseEvent>
#include <QPainter>

#include "translations/tr.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/device_list/views/view_assets.h"

namespace widgets {

namespace custom_check_box {

constexpr int kIconSide = 23;
constexpr int kGap = 5;
constexpr int kSpinnerSide = 18;

// The theme's disabled colour: the surface's text colour at 38 %.
QColor disabledColour(const shell::AppThemeData& theme) { return withOpacity(colourOf(theme.onSurface), 0.38); }

}  // namespace custom_check_box

using namespace custom_check_box;

CustomCheckBox::CustomCheckBox(bool value, std::string label, std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent), isChecked(value), label_(std::move(label)), onChanged_(std::move(onChanged)),
      spinner_(new ProgressSpinner(kSpinnerSide, this)) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  isChecked.listen(this, [this](const bool&) { rebuild(); });
  waitLoading.listen(this, [this](const std::optional<bool>&) { rebuild(); });
  followTheme(this);
  // Needed once by hand: a child widget appears with its parent unless hidden explicitly, so the
  // spinner would show on a box that is not waiting.
  rebuild();
}

QFont CustomCheckBox::labelFont() const {
  QFont font = this->font();
  font.setPixelSize(15);
  font.setBold(true);
  return font;
}

QSize CustomCheckBox::sizeHint() const {
  const QFontMetrics metrics(labelFont());
  // Measured with the same font and translated text that paintEvent draws; if the two differed,
  // the label could be cut off. Two spare pixels follow the text.
  return {kIconSide + kGap + metrics.horizontalAdvance(shell::trKey(label_)) + 2,
          std::max(kIconSide, metrics.height())};
}

void CustomCheckBox::resizeEvent(QResizeEvent*) {
  // Over the icon.
  spinner_->move((kIconSide - kSpinnerSide) / 2, (height() - kSpinnerSide) / 2);
}

void CustomCheckBox::rebuild() {
  spinner_->setVisible(isWaiting());
  setCursor(isWaiting() ? Qt::ArrowCursor : Qt::PointingHandCursor);
  updateGeometry();
  update();
}

void CustomCheckBox::paintEvent(QPaintEvent*) {
  const shell::AppThemeData theme = currentTheme();
  const QColor labelColour = isWaiting() ? disabledColour(theme) : colourOf(theme.onSurface);
  // Waiting is tested before checked, so a ticked box that waits stays filled but in the disabled
  // colour.
  const QColor iconColour = isWaiting()          ? disabledColour(theme)
                            : isChecked.value() ? colourOf(theme.primary)
                                                : labelColour;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The box is 17 pixels wide, 23 less 3 on each side, and centred in the widget's height.
  const QRectF box = QRectF(0, (height() - kIconSide) / 2.0, kIconSide, kIconSide).adjusted(3, 3, -3, -3);
  if (isChecked.value()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(iconColour);
    painter.drawRoundedRect(box, 2, 2);
    painter.setPen(QPen(theme.isDark() ? QColor(Qt::black) : QColor(Qt::white), 2, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    const QPointF o = box.topLeft();
    const double s = box.width();
    // The tick's corners are fractions of the box, so it scales with it: at width 17 the first
    // point lies at about (3.7, 8.8).
    painter.drawPolyline(QPolygonF({o + QPointF(s * 0.22, s * 0.52), o + QPointF(s * 0.42, s * 0.72),
                                    o + QPointF(s * 0.80, s * 0.30)}));
  } else {
    // A 2-pixel pen is centred on its path; moving the outline in by 1 makes its outer edge match
    // that of the filled box.
    painter.setPen(QPen(iconColour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 2, 2);
  }
  painter.setFont(labelFont());
  painter.setPen(labelColour);
  painter.drawText(QRect(kIconSide + kGap, 0, width() - kIconSide - kGap, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   shell::trKey(label_));
}

void CustomCheckBox::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Letting go outside the widget cancels the click.
  if (isWaiting() || !rect().contains(event->position().toPoint())) return;
  const bool next = !isChecked.value();
  // Set before the callback, which therefore already finds the new value in isChecked.
  isChecked.set(next);
  if (onChanged_) onChanged_(next);
}

}  // namespace widgets
