#include "pages/app_device_setting/nvr_channel_strip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/coro.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/app_device_setting_state.h"
#include "pages/app_device_setting/nvr_channel_list_logic.h"
#include "pages/app_device_setting/nvr_channel_pictures.h"
#include "pages/app_device_setting/setting_cell_view.h"
#include "translations/tr.h"
#include "video_grid/marquee_widget.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {

namespace {

using widgets::colourOf;
using widgets::currentTheme;
namespace pictures = nvr_channel_pictures;

constexpr int kPicture = 44;
constexpr int kCardGap = 6;
constexpr int kStripHeight = 92;

QLabel* smallText(const QString& text, const QColor& colour) {
  auto* label = new QLabel(text);
  QFont font = label->font();
  font.setPixelSize(12);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

// A card of the strip: translucent grey with a thin bottom line.
class ChannelCard final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = currentTheme().isDark();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, QColor(0x80, 0x80, 0x80, 0x24));
    painter.setClipPath(shape);
    painter.fillRect(QRect(0, height() - 2, width(), 2), dark ? QColor(0x55, 0x55, 0x55) : QColor(0xDD, 0xDD, 0xDD));
  }
};

class CountBox final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(widgets::withOpacity(colourOf(currentTheme().onSurface), 0.05));
    painter.drawRoundedRect(rect(), std::min(30, height() / 2), std::min(30, height() / 2));
  }
};

}  // namespace

NvrChannelStrip::NvrChannelStrip(NvrChannelListLogic& logic, AppDeviceSettingState& state)
    : logic_(logic), state_(state) {
  setObjectName(QStringLiteral("chnModelList"));
  widgets::followTheme(this);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(12, 10, 12, 10);
  row_->setSpacing(0);
  setMinimumHeight(kStripHeight + 20);
  if (state_.cnlModelList.empty()) logic_.getCnlModelList();
  state_.cnlModelList.listen(this, [this](const auto&) { rebuild(); });
  _dragging.listen(this, [this](bool dragging) {
    if (scroll_) scroll_->viewport()->setCursor(dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
  });
  rebuild();
}

void NvrChannelStrip::rebuild() {
  auto shown = shownChannels(state_.cnlModelList.value());
  if (built_ && shown == shown_) return;
  built_ = true;
  shown_ = std::move(shown);
  while (QLayoutItem* item = row_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->setParent(nullptr);  // gone from the tree now, deleted once its events are done
      widget->deleteLater();
    }
    delete item;
  }
  scroll_ = nullptr;
  pressed_ = false;
  _dragging.set(false);
  const auto& entries = state_.cnlModelList.value();
  if (entries.empty()) {
    row_->addStretch(1);
    row_->addWidget(addTile());
    row_->addSpacing(15);
    row_->addWidget(countBox(), 0, Qt::AlignVCenter);
    row_->addStretch(1);
    return;
  }
  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("channelStrip"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setFixedHeight(kStripHeight);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->viewport()->setCursor(Qt::OpenHandCursor);
  scroll_->viewport()->installEventFilter(this);
  auto* cards = new QWidget;
  cards->setAutoFillBackground(false);
  cards->setStyleSheet(QStringLiteral("background: transparent;"));
  auto* line = new QHBoxLayout(cards);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(kCardGap);
  cardWidth_ = wantedCardWidth();
  const int cardWidth = cardWidth_;
  for (const auto& entry : entries)
    if (entry) line->addWidget(channelCard(entry, cardWidth));
  line->addWidget(addTile());
  line->addStretch(1);
  scroll_->setWidget(cards);
  row_->addWidget(scroll_, 1);
  row_->addSpacing(15);
  row_->addWidget(countBox(), 0, Qt::AlignVCenter);
}

QWidget* NvrChannelStrip::channelCard(const std::shared_ptr<model::DeviceModel>& entry, int width) const {
  const bool dark = currentTheme().isDark();
  auto* card = new ChannelCard;
  card->setObjectName(QStringLiteral("channelCard"));
  card->setFixedSize(width, kStripHeight);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(4, 8, 4, 8);
  column->setSpacing(6);
  auto* picture = new QLabel;
  picture->setPixmap(pictures::channelPicture(entry->backgroundImage.value(), kPicture, dark));
  picture->setFixedSize(kPicture, kPicture);
  column->addWidget(picture, 0, Qt::AlignHCenter);
  auto* name = smallText(QString::fromStdString(entry->name.value()), colourOf(currentTheme().onSurface));
  name->setObjectName(QStringLiteral("channelName"));
  auto* marquee = new video_grid::MarqueeWidget(name, {});
  const auto fit = [name, marquee, width] {
    marquee->setFixedSize(std::min(width - 8, name->sizeHint().width()), name->sizeHint().height());
  };
  fit();
  // The NVR reports its cameras' names after the list is shown.
  entry->name.listen(name, [name, fit](const std::string& text) {
    name->setText(QString::fromStdString(text));
    name->adjustSize();
    fit();
  });
  column->addWidget(marquee, 0, Qt::AlignHCenter);
  return card;
}

QWidget* NvrChannelStrip::addTile() {
  auto* tile = new app_device_setting::TapArea([this] { core::launch(logic_.goAddChild(this), "add a camera to the NVR"); });
  tile->setObjectName(QStringLiteral("addChildTile"));
  tile->setCursor(Qt::PointingHandCursor);
  tile->setMaximumWidth(100);
  tile->setFixedHeight(kStripHeight);
  auto* column = new QVBoxLayout(tile);
  column->setContentsMargins(4, 8, 4, 8);
  column->setSpacing(6);
  auto* plus = new QLabel;
  plus->setPixmap(pictures::plusMark(kPicture, currentTheme().isDark()));
  plus->setFixedSize(kPicture, kPicture);
  column->addWidget(plus, 0, Qt::AlignHCenter);
  column->addWidget(smallText(shell::trKey("添加子设备"), colourOf(currentTheme().onSurface)), 0, Qt::AlignHCenter);
  return tile;
}

QWidget* NvrChannelStrip::countBox() const {
  auto* box = new CountBox;
  box->setObjectName(QStringLiteral("channelCount"));
  auto* line = new QHBoxLayout(box);
  line->setContentsMargins(12, 6, 14, 6);
  line->setSpacing(6);
  const QColor primary = colourOf(currentTheme().primary);
  auto* icon = new QLabel;
  icon->setPixmap(widgets::panelIcon(widgets::PanelIcon::devices, primary, 18));
  icon->setFixedSize(18, 18);
  line->addWidget(icon);
  auto* text = smallText(shell::trKey("设备") + QStringLiteral("%1/%2")
                                                    .arg(state_.cnlModelList.size())
                                                    .arg(logic_.cachedChannelCount()),
                         colourOf(currentTheme().onSurface));
  text->setObjectName(QStringLiteral("channelCountText"));
  QFont font = text->font();
  font.setPixelSize(14);
  text->setFont(font);
  line->addWidget(text);
  return box;
}

int NvrChannelStrip::wantedCardWidth() const { return std::max(kPicture + 12, (window()->width() - 30) / 16); }

void NvrChannelStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Cards are a sixteenth of the window: built again once the window's width is known.
  if (scroll_ && wantedCardWidth() != cardWidth_) {
    built_ = false;
    rebuild();
  }
}

bool NvrChannelStrip::eventFilter(QObject* watched, QEvent* event) {
  if (!scroll_ || watched != scroll_->viewport()) return QWidget::eventFilter(watched, event);
  QScrollBar* bar = scroll_->horizontalScrollBar();
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() != Qt::LeftButton) break;
      pressed_ = true;
      pressX_ = int(press->position().x());
      pressScroll_ = bar->value();
      break;
    }
    case QEvent::MouseMove: {
      if (!pressed_) break;
      const int moved = int(static_cast<QMouseEvent*>(event)->position().x()) - pressX_;
      if (!_dragging.value() && std::abs(moved) < 4) break;
      _dragging.set(true);
      bar->setValue(std::clamp(pressScroll_ - moved, bar->minimum(), bar->maximum()));
      return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::Leave:
      pressed_ = false;
      if (_dragging.value()) {
        _dragging.set(false);
        return event->type() == QEvent::MouseButtonRelease;  // a drag is no tap
      }
      break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

void NvrChannelStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(currentTheme().isDark() ? QColor(0x3A, 0x3A, 0x3A) : QColor(0xF2, 0xF2, 0xF2));
  painter.drawRoundedRect(rect(), 8, 8);
}

}  // namespace pages
