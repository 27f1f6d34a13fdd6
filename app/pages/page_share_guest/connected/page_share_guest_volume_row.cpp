/*
 * Keeps a row of controls in step with the remote audio volume and the device being listened to.
 * User input goes one way, from the slider through sliderMoved to the media service; what is
 * displayed comes back the other way, through refresh, which the constructor runs once and the
 * listeners run again on changes. The slider is therefore both source and display, and refresh has
 * to avoid answering its own input: it leaves a held thumb alone and blocks the slider's signals
 * when setting its value.
 */
#include "pages/page_share_guest/connected/page_share_guest_volume_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <cmath>

#include "pages/page_share_guest/connected/page_share_guest_connected_glyphs.h"
#include "services/page_share_guest/page_share_guest_media_service.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "translations/tr.h"
#include "widgets/page_share_dialogs/page_share_dialog_parts.h"

namespace pages {
namespace {

// The label has no parent until a layout takes it. Plain text format keeps any markup in the text
// from being interpreted.
QLabel* plainLabel(const QString& text, const QColor& colour, int pixelSize) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

}  // namespace

QString listeningVolumePercent(double volume) {
  return QString::number(std::lround(volume * 100.0)) + QLatin1Char('%');
}

PageShareGuestVolumeRow::PageShareGuestVolumeRow(services::PageShareGuestService& service,
                                                 services::PageShareGuestMediaService& media, QWidget* parent)
    : QWidget(parent), service_(service), media_(media) {
  setObjectName(QStringLiteral("listeningVolumeRow"));
  const widgets::DialogPalette palette = widgets::dialogPalette();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(10);
  icon_ = new QLabel;
  icon_->setObjectName(QStringLiteral("listeningVolumeIcon"));
  icon_->setFixedSize(20, 20);
  row->addWidget(icon_);
  row->addWidget(plainLabel(shell::trKey("监听音量"), palette.text, 14));
  // An empty placeholder that holds the position in the row; refresh puts a label with the real
  // title in its place.
  device_ = widgets::elidedLabel(QString(), 13, false, palette.secondaryText, QStringLiteral("listeningDevice"));
  device_->setMaximumWidth(220);
  row->addWidget(device_, 1);
  slider_ = new QSlider(Qt::Horizontal);
  slider_->setObjectName(QStringLiteral("listeningVolumeSlider"));
  slider_->setRange(0, kListeningVolumeSteps);
  slider_->setSingleStep(1);
  slider_->setPageStep(2);
  slider_->setMinimumWidth(160);
  row->addWidget(slider_, 2);
  percent_ = plainLabel(QString(), palette.text, 14);
  percent_->setObjectName(QStringLiteral("listeningVolumePercent"));
  percent_->setMinimumWidth(44);
  percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(percent_);

  connect(slider_, &QSlider::valueChanged, this, &PageShareGuestVolumeRow::sliderMoved);
  // The drag has already sent its values with false as the second argument, and letting go does
  // not change the value, so valueChanged would not report the end. The release sends the last
  // value once more, with true.
  connect(slider_, &QSlider::sliderReleased, this,
          [this] { media_.setRemoteAudioVolume(slider_->value() * kListeningVolumeStep, true); });

  services::PageShareGuestState& state = service_.state();
  state.activeListeningTargetId.listen(this, [this](const auto&) { refresh(); });
  state.deviceTargets.listen(this, [this](const auto&) { refresh(); });
  media_.remoteAudioVolume.listen(this, [this](const auto&) { refresh(); });
  refresh();
}

void PageShareGuestVolumeRow::sliderMoved(int step) {
  // While the thumb is held the change goes on; a step by key or wheel is a whole change.
  media_.setRemoteAudioVolume(step * kListeningVolumeStep, !slider_->isSliderDown());
}

void PageShareGuestVolumeRow::refresh() {
  const auto& listening = service_.state().activeListeningTargetId();
  setVisible(listening.has_value());
  if (!listening) return;
  // Stays empty when no known target has the listened id; the device label is then hidden while
  // the rest of the row remains usable.
  QString title;
  for (const auto& target : service_.state().deviceTargets()) {
    if (target.targetId() == *listening) title = QString::fromStdString(target.title);
  }
  // The elided label keeps the text it was made with: a new one for a new device.
  if (device_->toolTip() != title || title.isEmpty() != device_->isHidden()) {
    auto* replacement = widgets::elidedLabel(title, 13, false, widgets::dialogPalette().secondaryText,
                                             QStringLiteral("listeningDevice"));
    replacement->setToolTip(title);
    replacement->setMaximumWidth(220);
    replacement->setVisible(!title.isEmpty());
    auto* row = static_cast<QHBoxLayout*>(layout());
    // replaceWidget hands back the layout item of the old label, which the caller must delete; the
    // label itself is not deleted with it and goes on the next line.
    delete row->replaceWidget(device_, replacement);
    delete device_;
    device_ = replacement;
  }

  const double volume = media_.remoteAudioVolume();
  muted_ = volume == 0.0;
  icon_->setPixmap(connectedGlyphIcon(muted_ ? ConnectedGlyph::volumeOff : ConnectedGlyph::volume,
                                      widgets::dialogPalette().text, 20)
                       .pixmap(20, 20));
  const QString percent = listeningVolumePercent(volume);
  percent_->setText(percent);
  slider_->setToolTip(percent);
  slider_->setAccessibleName(percent);
  if (!slider_->isSliderDown()) {
    // Without the blocker, setValue would run sliderMoved and write the rounded step back as a
    // finished change: a volume of 0.72 gives step 14, which would come back as 0.70.
    const QSignalBlocker quiet(slider_);
    // Rounded instead of cut off, because a quotient can land just under the whole step it stands
    // for; 0.75 gives step 15.
    slider_->setValue(int(std::lround(volume / kListeningVolumeStep)));
  }
}

}  // namespace pages
