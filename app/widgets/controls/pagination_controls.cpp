/*
 * Builds a row of two arrows around a page text, all from values fixed at build time. Pages count
 * from 0 in the arguments and the callback, from 1 in the text. A click only reports the target
 * page; nothing here updates the text or the arrows, so the caller builds a new row to show
 * another page.
 */
#include "widgets/controls/pagination_controls.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "widgets/device_list/views/view_assets.h"

namespace widgets {

namespace pagination_controls {

constexpr int kIconSize = 18;

// A chevron pointing back or forward, in the primary colour while enabled, grey when not.
class ArrowButton final : public QAbstractButton {
 public:
  ArrowButton(bool forward, QColor enabled, QWidget* parent)
      : QAbstractButton(parent), forward_(forward), enabled_(std::move(enabled)) {
    // The clickable square is 28 pixels wide, 10 more than the nominal icon size.
    setFixedSize(kIconSize + 10, kIconSize + 10);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(isEnabled() ? enabled_ : QColor(Qt::gray), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF centre = QRectF(rect()).center();
    const double half = kIconSize / 4.0;
    // The sign alone mirrors the chevron. With half = 4.5 the forward tip lies 2.25 right of the
    // centre and both ends 2.25 left of it; back swaps the sides.
    const double tip = forward_ ? half / 2 : -half / 2;
    painter.drawPolyline(QPolygonF({centre + QPointF(-tip, -half), centre + QPointF(tip, 0), centre + QPointF(-tip, half)}));
  }

 private:
  bool forward_;
  QColor enabled_;
};

}  // namespace pagination_controls

QWidget* buildPaginationControls(int pageCount, int currentPage, int layoutIndex, const shell::AppThemeData& theme,
                                 std::function<void(int, int)> onPage, QWidget* parent) {
  using pagination_controls::ArrowButton;
  auto* box = new QWidget(parent);
  box->setObjectName("paginationControls");
  box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  const QColor primary = colourOf(theme.primary);
  const auto arrow = [&](bool forward, int page, bool enabled, const char* name) {
    auto* button = new ArrowButton(forward, primary, box);
    button->setObjectName(name);
    // The enabled state is the only range check: a disabled button emits no click, so page -1 or a
    // page past the last is not requested.
    button->setEnabled(enabled);
    // With the row as context the connection ends when the row is destroyed; the target page is
    // captured by value at build time.
    QObject::connect(button, &QAbstractButton::clicked, box, [onPage, page, layoutIndex] {
      if (onPage) onPage(page, layoutIndex);
    });
    return button;
  };
  row->addWidget(arrow(false, currentPage - 1, currentPage > 0, "pageBack"));
  auto* label = new QLabel(QString::number(currentPage + 1) + " / " + QString::number(pageCount), box);
  label->setObjectName("pageText");
  QFont font = label->font();
  font.setPointSize(14);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colourOf(theme.onSurface));
  label->setPalette(palette);
  row->addWidget(label);
  // With a single page, 0 < 0 is false and both arrows are disabled.
  row->addWidget(arrow(true, currentPage + 1, currentPage < pageCount - 1, "pageForward"));
  return box;
}

}  // namespace widgets
