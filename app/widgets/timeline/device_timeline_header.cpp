/*
 * Builds the line above the rows and keeps its zoom group current. Title, legend and device count
 * are read from the parameters once, in the constructor; new values arrive with a new header when
 * the timeline rebuilds. The zoom buttons change the viewport that all rows share and then call
 * the timeline's refresh, which comes back to refresh here for the percentage and the buttons'
 * enabled states.
 */
#include "widgets/timeline/device_timeline_header.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <cmath>

#include "translations/tr.h"

namespace widgets {

namespace device_timeline_header {

QToolButton* zoomButton(const QString& glyph, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(glyph);
  button->setAutoRaise(true);
  button->setFixedSize(24, 24);
  button->setStyleSheet("QToolButton { color: white; font-size: 14px; } QToolButton:disabled { color: #666666; }");
  return button;
}

}  // namespace device_timeline_header

using namespace device_timeline_header;

DeviceTimelineHeader::DeviceTimelineHeader(DeviceTimeline& timeline, QWidget* parent)
    : QWidget(parent), timeline_(timeline) {
  const DeviceTimelineParams& params = timeline.parameters();
  setFixedHeight(32);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);

  const QString day =
      params.currentDate ? params.currentDate->toString("yyyy-MM-dd") : shell::trKey("今天");
  title_ = new QLabel(shell::trKey("设备时间轴") + " (" + day + ")", this);
  title_->setStyleSheet("color: white; font-weight: bold; font-size: 14px;");
  title_->setMinimumWidth(60);
  // The text's own width is ignored, so a long title is cut down to 60 pixels at the least instead
  // of pushing the zoom group and the count out of the header.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(title_, 1);

  zoomText_ = new QLabel(this);
  zoomText_->setStyleSheet("color: white; font-size: 12px;");
  QFont zoomFont = zoomText_->font();
  zoomFont.setPixelSize(12);
  // Reserves room for a four-digit percentage plus 4 pixels, so the buttons do not move when the
  // text goes from "90%" to "100%". The pixel size is set on a font of its own to match the 12px
  // of the style sheet.
  zoomText_->setMinimumWidth(
      QFontMetrics(zoomFont).horizontalAdvance(shell::trKey("缩放") + QStringLiteral(": 1000%")) + 4);
  zoomOut_ = zoomButton(QStringLiteral("−"), this);
  zoomIn_ = zoomButton(QStringLiteral("+"), this);
  reset_ = zoomButton(QStringLiteral("⟲"), this);
  reset_->setToolTip(shell::trKey("重置缩放"));
  row->addWidget(zoomText_);
  row->addWidget(zoomOut_);
  row->addWidget(zoomIn_);
  row->addWidget(reset_);
  connect(zoomOut_, &QToolButton::clicked, this, [this] {
    timeline_.state().viewport.zoomBy(-kTimelineZoomStep);
    timeline_.refresh();
  });
  connect(zoomIn_, &QToolButton::clicked, this, [this] {
    timeline_.state().viewport.zoomBy(kTimelineZoomStep);
    timeline_.refresh();
  });
  connect(reset_, &QToolButton::clicked, this, [this] {
    timeline_.state().viewport.reset();
    timeline_.refresh();
  });

  // Both the builder and its result may be missing. The header becomes the legend's parent, so the
  // legend is deleted with it and the builder is called again for the next header.
  if (params.legendBuilder)
    if (QWidget* legend = params.legendBuilder()) {
      legend->setParent(this);
      row->addWidget(legend);
    }
  count_ = new QLabel(
      shell::trParams("已选择 @count 台设备", {{"count", QString::number(params.selectedDevices.size())}}), this);
  count_->setStyleSheet("color: rgba(255, 255, 255, 179); font-size: 12px;");
  row->addWidget(count_);
  // Last, because it writes to the zoom label and both zoom buttons.
  refresh();
}

void DeviceTimelineHeader::refresh() {
  const double zoom = timeline_.state().viewport.zoom();
  // A zoom of 1.5 reads "150%"; rounding keeps a step such as 1.0999 from showing as 109%.
  zoomText_->setText(shell::trKey("缩放") + ": " + QString::number(std::lround(zoom * 100)) + "%");
  // At either limit the button that would go past it is turned off.
  zoomOut_->setEnabled(zoom > kMinTimelineZoom);
  zoomIn_->setEnabled(zoom < kMaxTimelineZoom);
}

}  // namespace widgets
