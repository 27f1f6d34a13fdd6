/*
 * Shows the media service's latest statistics as a card. Changes of the diagnostics or of the
 * media state both lead to refresh, which rereads the two values and rewrites the labels, so no
 * copy of a sample is kept here. pageShareDiagnosticLines turns the record into label and value
 * pairs, and refresh joins them into one wrapping text. The card's background is painted
 * separately, beneath the child labels.
 */
#include "pages/page_share_guest/connected/page_share_guest_diagnostics_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "pages/page_share_guest/connected/page_share_guest_connected_glyphs.h"
#include "pages/page_share_guest/connected/page_share_guest_diagnostics_format.h"
#include "services/page_share_guest/page_share_guest_media_service.h"
#include "translations/tr.h"
#include "widgets/page_share_dialogs/page_share_dialog_parts.h"

namespace pages {
namespace {

using shell::trKey;

// The two kinds of space work together: this one glues a value to its label and unit, while the
// ordinary spaces of the gap are where the text may wrap.
const QChar kNoBreak(0x00A0);
const QString kValueGap = QStringLiteral("    ");

QLabel* textLabel(int pixelSize, bool bold, const QString& name) {
  auto* label = new QLabel;
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  label->setFont(font);
  return label;
}

// Changes the text colour alone; the rest of the label's palette stays as it was.
void colour(QLabel* label, const QColor& c) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, c);
  label->setPalette(palette);
}

}  // namespace

// The two state texts are shown as the service gives them, while the numbers go through the
// formatters, so a missing number still keeps its place in the list as "--".
std::vector<DiagnosticLine> pageShareDiagnosticLines(const services::PageShareGuestMediaDiagnostics& d) {
  return {
      {trKey("连接"), QString::fromStdString(d.connectionState)},
      {QStringLiteral("ICE"), QString::fromStdString(d.iceState)},
      {trKey("收包"), formatDiagnosticInt(d.packetsReceived)},
      {trKey("丢包"), formatDiagnosticInt(d.packetsLost)},
      {trKey("收帧"), formatDiagnosticInt(d.framesReceived)},
      {trKey("数据"), formatDiagnosticBytes(d.bytesReceived)},
      {trKey("抖动"), formatDiagnosticDouble(d.jitterMs, QStringLiteral("ms"))},
      {trKey("码率"), formatDiagnosticDouble(d.bitrateKbps, QStringLiteral("kbps"))},
      {trKey("解码帧"), formatDiagnosticInt(d.framesDecoded)},
      {trKey("解码帧率"), formatDiagnosticDouble(d.decodeFps, QStringLiteral("fps"))},
      {trKey("丢弃帧"), formatDiagnosticInt(d.framesDropped)},
      {trKey("关键帧"), formatDiagnosticInt(d.keyFramesDecoded)},
  };
}

PageShareGuestDiagnosticsPanel::PageShareGuestDiagnosticsPanel(services::PageShareGuestMediaService& media,
                                                               QWidget* parent)
    : QWidget(parent), media_(media) {
  setObjectName(QStringLiteral("mediaDiagnostics"));
  const widgets::DialogPalette palette = widgets::dialogPalette();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 10, 14, 10);
  column->setSpacing(8);

  auto* heading = new QHBoxLayout;
  heading->setSpacing(8);
  icon_ = new QLabel;
  icon_->setFixedSize(18, 18);
  heading->addWidget(icon_);
  auto* title = textLabel(14, true, QStringLiteral("mediaDiagnosticsTitle"));
  title->setText(trKey("媒体状态"));
  colour(title, palette.text);
  heading->addWidget(title);
  health_ = textLabel(13, false, QStringLiteral("mediaHealth"));
  heading->addWidget(health_);
  heading->addStretch(1);
  time_ = textLabel(13, false, QStringLiteral("mediaSampleTime"));
  colour(time_, palette.secondaryText);
  heading->addWidget(time_);
  column->addLayout(heading);

  // One wrapped text: each value is held together by non-breaking spaces, so lines
  // break only between values.
  values_ = textLabel(12, false, QStringLiteral("mediaDiagnosticValues"));
  values_->setWordWrap(true);
  colour(values_, palette.secondaryText);
  column->addWidget(values_);

  error_ = textLabel(12, false, QStringLiteral("mediaStatsError"));
  error_->setWordWrap(true);
  colour(error_, palette.error);
  // At most two lines.
  error_->setMaximumHeight(error_->fontMetrics().lineSpacing() * 2);
  column->addWidget(error_);

  // The health text depends on both values, so listening to one of them would leave it stale when
  // the other changes.
  media_.diagnostics.listen(this, [this](const auto&) { refresh(); });
  media_.state.listen(this, [this](const auto&) { refresh(); });
  refresh();
}

// Can be called at any time and in any order of events, since everything is derived anew from the
// service's current values.
void PageShareGuestDiagnosticsPanel::refresh() {
  const services::PageShareGuestMediaDiagnostics& d = media_.diagnostics();
  const widgets::DialogPalette palette = widgets::dialogPalette();
  // A stall outranks available statistics. The colour follows the statistics but the text below
  // follows the media state, so connected media without a sample yet reads as normal in the
  // secondary colour.
  const QColor mark = d.mediaStalled ? palette.error : d.statsAvailable ? palette.primary : palette.secondaryText;
  icon_->setPixmap(connectedGlyphIcon(ConnectedGlyph::heartMonitor, mark, 18).pixmap(18, 18));
  if (d.mediaStalled) {
    health_->setText(trKey("媒体帧停滞"));
  } else if (media_.state() == services::PageShareGuestMediaState::connected) {
    health_->setText(trKey("媒体流正常"));
  } else {
    health_->setText(trKey("等待媒体统计"));
  }
  colour(health_, mark);
  time_->setText(formatDiagnosticTime(d.sampleTime));

  QStringList items;
  for (const DiagnosticLine& line : pageShareDiagnosticLines(d)) {
    // The replacement runs over the whole "label: value" string, so a value such as "12.3 ms" and
    // the space after the colon both stay on one line.
    items.push_back(QString(line.label + QStringLiteral(": ") + line.value).replace(QLatin1Char(' '), kNoBreak));
  }
  values_->setText(items.join(kValueGap));
  // Without an error the label is hidden and takes no room in the column; its old text may remain,
  // as it is rewritten before the label next carries an error.
  error_->setVisible(d.error.has_value());
  if (d.error) {
    const QString text = trKey("统计异常：") + QString::fromStdString(*d.error);
    error_->setText(text);
    // The label is cut at two lines, so the tooltip carries the full message.
    error_->setToolTip(text);
  }
}

void PageShareGuestDiagnosticsPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const widgets::DialogPalette palette = widgets::dialogPalette();
  p.setPen(QPen(palette.divider, 1));
  p.setBrush(palette.card);
  // A one pixel pen is centred on its path, so the half pixel inset keeps the whole stroke inside
  // the widget: at width 300 the path runs from 0.5 to 299.5.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

}  // namespace pages
