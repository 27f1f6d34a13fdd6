#include "pages/app_loca_play/local_device_list/local_file_list_slide_panel.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/language_follower.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_device_list/local_replay_timeline_file_panel_adapter.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "pages/common/replay_device_list_rules.h"
#include "pages/home/tab_icons.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/file_panel/replay_timeline_file_list_panel.h"

namespace pages {

LocalPanelDimming::LocalPanelDimming(AppLocalPlayLogic& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("localFilePanelDimming"));
  refresh();
}

void LocalPanelDimming::refresh() {
  const double span = parentWidget() ? parentWidget()->width() : width();
  opacity_ = controller_.showFileListPanel.value()
                 ? replay_list::panelDimmingOpacity(controller_.panelRight.value(), span)
                 : 0;
  setVisible(controller_.showFileListPanel.value());
  setAttribute(Qt::WA_TransparentForMouseEvents, opacity_ <= 0.001);
  update();
}

void LocalPanelDimming::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, int(std::round(opacity_ * 255))));
}

void LocalPanelDimming::mouseReleaseEvent(QMouseEvent*) {
  if (opacity_ > 0.001) controller_.closeFileListPanel(width());
}

LocalFileListSlidePanel::LocalFileListSlidePanel(AppLocalPlayLogic& controller, QWidget* parent)
    : QWidget(parent), controller_(controller), layout_(new QVBoxLayout(this)), header_(new QWidget(this)),
      title_(new QLabel(header_)), collapse_(new QToolButton(header_)) {
  setObjectName(QStringLiteral("localFileListPanel"));
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(24);
  shadow->setOffset(-2, 0);
  shadow->setColor(QColor(0, 0, 0, 110));
  setGraphicsEffect(shadow);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);

  header_->setObjectName(QStringLiteral("localFileListTitleLine"));
  header_->setFixedHeight(35);
  header_->installEventFilter(this);
  auto* line = new QHBoxLayout(header_);
  line->setContentsMargins(10, 0, 4, 0);
  line->setSpacing(6);
  auto* icon = new QLabel(header_);
  {
    QPixmap pixmap(36, 36);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawTabIcon(painter, TabIcon::videoCollection, QRectF(0, 0, 18, 18),
                widgets::colourOf(widgets::currentTheme().primary));
    icon->setPixmap(pixmap);
  }
  line->addWidget(icon);
  title_->setObjectName(QStringLiteral("localFileListTitle"));
  QFont font = title_->font();
  font.setPixelSize(14);
  font.setWeight(QFont::DemiBold);
  title_->setFont(font);
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  line->addWidget(title_, 1);
  collapse_->setObjectName(QStringLiteral("localFileListCollapse"));
  collapse_->setAutoRaise(true);
  collapse_->setFixedSize(28, 28);
  collapse_->setIcon(rowIcon(RowIcon::chevronRight, widgets::colourOf(widgets::currentTheme().onSurface), 18));
  connect(collapse_, &QToolButton::clicked, this, [this] { controller_.closeFileListPanel(paneWidth()); });
  line->addWidget(collapse_);
  layout_->addWidget(header_);

  const auto again = [this](auto&&...) { place(); };
  controller_.showFileListPanel.listen(this, again);
  controller_.panelDevice.listen(this, again);
  controller_.panelRight.listen(this, again);
  controller_.state().selectDateTime.listen(this, [this](auto&&) { refreshContent(false); });
  core::followLanguage(this, [this] {
    collapse_->setToolTip(shell::trKey("收起"));
    refreshContent(false);
  });
  place();
}

double LocalFileListSlidePanel::paneWidth() const { return parentWidget() ? parentWidget()->width() : width(); }

void LocalFileListSlidePanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), widgets::colourOf(widgets::currentTheme().cardColor));
}

void LocalFileListSlidePanel::place() {
  const bool shown = controller_.showFileListPanel.value();
  const auto& device = controller_.panelDevice.value();
  if (!shown && !device) {
    hide();
    wasShown_ = false;
    slide_.stop();
    shownRight_ = -1;
    return;
  }
  QWidget* pane = parentWidget();
  if (!pane) return;
  const double width = pane->width();
  const bool opened = shown && !wasShown_;
  wasShown_ = shown;
  if (opened || device != shownDevice_) refreshContent(true);
  const double target = std::clamp(controller_.panelRight.value(), 0.0, width);
  resize(pane->width(), pane->height());
  show();
  raise();
  if (shownRight_ < 0 || controller_.panelDragging.value()) {
    slide_.stop();
    shownRight_ = target;
    move(int(target), 0);
    return;
  }
  slideTo(target);
}

void LocalFileListSlidePanel::slideTo(double target) {
  if (std::abs(target - shownRight_) < 0.5 && !slide_.isRunning()) return;
  const double from = pos().x();
  shownRight_ = target;
  slide_.start(this, kSlide, QEasingCurve::OutCubic, [this, from, target](double eased) {
    move(int(std::round(from + (target - from) * eased)), 0);
  });
}

QString LocalFileListSlidePanel::titleText() const {
  const auto& device = controller_.panelDevice.value();
  if (!device) return {};
  const QDateTime day = controller_.state().selectDateTime.value().value_or(core::Clock::instance().now());
  return replay_list::panelTitleText(day, controller_.appDeviceLogic.getNvrCompatibleInfo(*device).deviceName);
}

void LocalFileListSlidePanel::refreshContent(bool rebuildFiles) {
  const auto device = controller_.panelDevice.value();
  shownDevice_ = device;
  const QString text = titleText();
  title_->setText(title_->fontMetrics().elidedText(text, Qt::ElideRight, std::max(40, title_->width())));
  title_->setToolTip(text);
  if (!device || !rebuildFiles) return;
  if (files_) {
    layout_->removeWidget(files_);
    files_->deleteLater();
  }
  const int height = std::max(0, (parentWidget() ? parentWidget()->height() : this->height()) - 52);
  auto adapter = std::make_shared<LocalReplayTimelineFilePanelAdapter>(controller_, controller_.appDeviceLogic,
                                                                       controller_.state());
  files_ = new widgets::ReplayTimelineFileListPanel({device}, height, std::move(adapter), this);
  files_->setObjectName(QStringLiteral("localReplayFileListPanel"));
  files_->enablePlayback = true;
  files_->enableBatchActions = true;
  files_->enableItemActions = true;
  layout_->addWidget(files_, 1);
}

bool LocalFileListSlidePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched != header_) return QWidget::eventFilter(watched, event);
  auto* mouse = dynamic_cast<QMouseEvent*>(event);
  if (!mouse) return QWidget::eventFilter(watched, event);
  const double x = mouse->globalPosition().x();
  const int64_t now = core::Clock::instance().monotonicMs();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (mouse->button() != Qt::LeftButton) break;
      controller_.panelDragging.set(true);
      dragLastX_ = x;
      dragLastMs_ = now;
      dragSpeed_ = 0;
      return true;
    case QEvent::MouseMove: {
      if (!controller_.panelDragging.value()) break;
      const double width = paneWidth();
      const double dx = x - dragLastX_;
      const int64_t dt = std::max<int64_t>(1, now - dragLastMs_);
      dragSpeed_ = dx * 1000.0 / double(dt);
      dragLastX_ = x;
      dragLastMs_ = now;
      controller_.panelRight.set(std::clamp(controller_.panelRight.value() + dx, 0.0, width));
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (!controller_.panelDragging.value()) break;
      controller_.panelDragging.set(false);
      // A pointer that rested before letting go flings nothing.
      const double speed = now - dragLastMs_ > 100 ? 0.0 : dragSpeed_;
      const double width = paneWidth();
      if (replay_list::panelDragCloses(controller_.panelRight.value(), width, speed))
        controller_.closeFileListPanel(width);
      else
        controller_.panelRight.set(0.0);
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pages
